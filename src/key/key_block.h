// BEGIN KEY ... END KEY: each line of the block is one row of the key (its
// first word starts the row) and may carry options of the whole key; at the
// END the rows are drawn with key_draw.
#ifndef VUX_KEY_KEY_BLOCK_H
#define VUX_KEY_KEY_BLOCK_H

#include <cstdint>
#include <string>

#include "key/key.h"
#include "language/tokenizer.h"

// The options of one key block.
struct key_options {
  double offx = 0, offy = 0;  // OFFSET; both 0: placed by the position code
  std::string pos;            // POSITION, POS, JUSTIFY; at most 33 characters
  double hei = 0;             // HEI; 0: the current text height
  bool nobox = false;         // NOBOX
};

// What the block reader reuses from one block to the next.
struct key_block_state {
  std::string buffer;       // the text of the line being read
  token_list tokens;        // its tokens
  key_entry refused;        // takes the sub-commands of a row the full table refused
  bool in_refused = false;  // the last row begun was refused
};

extern key_block_state key_reader;

// Empty buffers (start of the program; tests).
void key_block_reset();

// Reads the words of one block line from the first: options into options,
// entry sub-commands into the last entry of the key table; a first word that
// is not an option starts a new entry. h0 is the text height at BEGIN KEY
// (for MSCALE). False when an entry sub-command came before any entry: the
// key is then not drawn.
bool key_read_line(const token_list& tokens, double h0, key_options& options);

// The reader of BEGIN KEY: line is the BEGIN line, p its p-code and cp the
// position after the block type. Frees the entries of the previous key,
// reads the block's lines, draws the key and leaves line on the END KEY
// line (on the last line of the program when the block has no END).
void key_block(int& line, const int32_t* p, int cp);

#endif
