// The graph block: reads the raw text lines between BEGIN GRAPH and END
// GRAPH, dispatches each to its sub-command and draws the graph at the end.
#ifndef VUX_GRAPH_GRAPH_BLOCK_H
#define VUX_GRAPH_GRAPH_BLOCK_H

#include <cstdint>
#include <string>

#include "language/tokenizer.h"

// The block reader of BEGIN GRAPH: line is the BEGIN line, p its p-code and
// cp the position of its (empty) text. Reads and dispatches the block's
// lines, draws the graph and leaves line on the END line, so that the run
// goes on after it. A line that is no text line of the block ends the block
// ("Expecting another text in pcode (5) ...") and is run next. A graph
// block met while another is read (through a subroutine call of one of its
// expressions) is reported and passed over.
void graph_block(int& line, const int32_t* p, int cp);

// graph_block without the drawing: the graph record holds what the lines said.
void graph_parse(int& line, const int32_t* p, int cp);

// One line of a graph block: its tokens and its text as written.
void graph_line(const token_list& tokens, const std::string& text);

#endif
