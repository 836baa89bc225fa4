// Vector fonts: the vector file of one font held in memory (256 offsets and
// a data block of character p-code), a cache of character p-code copies, the
// decoding of p-code numbers, and the drawing of a character as a path.
#ifndef VUX_TEXT_MYFONT_H
#define VUX_TEXT_MYFONT_H

#include <cstddef>
#include <cstdint>
#include <deque>
#include <map>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "graphics/glyph_shapes.h"

// Character p-code operations.
enum vector_op : unsigned char {
  vop_end = 0,
  vop_move = 1,
  vop_line = 2,
  vop_bezier = 3,
  vop_close = 4,
  vop_fill = 5,
  vop_stroke = 6,
  vop_fill_white = 7,
  vop_line_width = 8,
  vop_end_too = 15,
};
// A number byte of this value is followed by a 16-bit number.
constexpr unsigned char vector_long_number = 127;
constexpr int vector_index_entries = 256;
constexpr size_t vector_index_size = 512;
// The data block is allocated with this much room beyond its length.
constexpr size_t vector_block_slack = 10;
// Character p-code copies kept at once.
constexpr int myfont_cache_size = 79;

struct myfont_slot {
  int font = 0;
  int ch = 0;
  long uses = 0;
  mem_vector<unsigned char> pcode;  // ends with an end operation
};

// A character as it is drawn: its p-code taken into a shape once, the
// length of the p-code, and the unknown operation that ends it (or -1).
struct myfont_glyph {
  glyph_shape shape;
  int length = 1;
  int bad_op = -1;
};

struct myfont_state {
  std::string file;  // vector file in memory, empty when none
  uint16_t index[vector_index_entries] = {};
  mem_vector<unsigned char> block;  // the data block, index[0] bytes (+ slack)
  myfont_slot cache[myfont_cache_size];
  bool busy = false;  // a copy is being taken from the block: it must stay
  // The characters drawn so far: glyphs[glyph_index[font * 256 + ch] - 1],
  // 0 for one not yet drawn; a glyph stays where it is until the reset.
  // Fonts drawn from one vector file share the glyphs of its characters.
  std::vector<int> glyph_index;
  std::deque<myfont_glyph> glyphs;
  std::map<std::pair<std::string, int>, int> glyph_of_file;  // (vector file, ch) to the index
  myfont_glyph empty;  // what a character code or font number outside the tables draws
};

extern myfont_state myfont;

// Frees the block and the cache (tests, start of a run).
void myfont_reset();

// Reads the font's vector file; a missing file is replaced by font 1's, and
// the run ends when that is missing too.
void myfont_load(int font);
// Releases the data block; the next character needing it reads the file again.
void myfont_free();
// Drops the cached copies of a font's characters and their glyphs (its
// vector file changed).
void myfont_forget(int font);

// The p-code of character ch of font, from the cache or the font's file,
// ending with an end operation; its length (end included) in length. Valid
// until the next call. An empty character is a lone end operation; so is
// any character of a font number outside 1 to 99.
const unsigned char* myfont_pcode(int font, int ch, size_t& length);

// Numbers an operation is followed by; -1 for an unknown operation.
int vector_op_numbers(unsigned char op);
// Reads the number at p[pos] (pos moves past it); false when it runs past size.
bool vector_read_number(const unsigned char* p, size_t size, size_t& pos, int& value);
// Length of the p-code at p, its end operation included, stepping over the
// numbers; stops after an unknown operation, and before an operation whose
// numbers run past size.
size_t vector_pcode_length(const unsigned char* p, size_t size);

// P-code numbers are thousandths of the text height.
constexpr double vector_units_per_height = 1000.0;

// The steps of a character's p-code (up to an unknown operation, which
// bad_op receives, or numbers cut short), in a shape.
myfont_glyph myfont_glyph_of_pcode(const unsigned char* p, size_t size);
// Character ch of font as it is drawn, taken from its p-code at the first
// request (or that of a font drawn from the same vector file); the empty
// glyph for a code or font outside the tables.
myfont_glyph& myfont_glyph_of(int font, int ch);
// The shape of that glyph (the vector_shape hook of the graphics core).
glyph_shape* myfont_shape(int font, int ch);

// Draws character ch of font at the current point, scaled by the text
// height, filled or stroked as its p-code says (in path mode it only adds to
// the caller's path, filling nothing): as a call of its procedure where that
// draws the same, otherwise through the path primitives. Colour, fill, line
// width, line join and the current point are as before. Returns the length
// of the character's p-code.
int mychar(int font, int ch);

#endif
