// The blocks whose lines the text engine reads itself: BEGIN TEXT, whose
// lines form one text set at the current point (a paragraph when a width is
// given), and BEGIN TABLE, whose cells are placed in columns at their
// character positions in the source, in units of the width of an "o".
#ifndef VUX_TEXT_TEXT_BLOCKS_H
#define VUX_TEXT_TEXT_BLOCKS_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

// The lines of a TEXT block, joined with line ends, fill a buffer of this
// many bytes with its terminator; what does not fit is cut with a message.
constexpr size_t text_block_buffer = 2000;
// The generated text of a TABLE block fills a buffer of this many bytes with
// its terminator; no cell is added once more than table_fill_max are filled.
constexpr size_t table_buffer = 5000;
constexpr size_t table_fill_max = 3000;
// Tab stops of table lines, in characters.
constexpr int table_tab = 8;

struct text_blocks_state {
  std::string text;   // the TEXT block's lines
  std::string table;  // the TABLE block's generated text
  std::string cell;   // the cell being laid out
};

extern text_blocks_state text_blocks;

// Empties the buffers (tests, start of the program).
void text_blocks_reset();

// BEGIN TEXT: line is the BEGIN line; the block's lines up to its END are set
// with g_text at width (0: each line stays a line) and line is left on the
// END line (on the last line when the block has no END).
void text_block_reader(int& line, const int32_t* pcode, int position, double width);

// BEGIN TABLE: as text_block_reader, each source line becoming one line of
// the table, its cells at their columns.
void table_block_reader(int& line, const int32_t* pcode, int position);

// Appends the table text of one source line to out, with the column unit cw;
// false when out was already too full and the line was dropped (reported).
bool table_layout_line(std::string_view line, double cw, std::string& out);

#endif
