// The lines of the compiled program as the modules that read blocks
// themselves see them (text, table, graph and key blocks). Inside such a
// block every line was compiled to a text line: the words 5, the block type
// and the line's source text; the END line of the block is the two words 5, 0.
#ifndef VUX_LANGUAGE_BLOCK_LINES_H
#define VUX_LANGUAGE_BLOCK_LINES_H

#include <cstdint>
#include <string>

#include "language/tokenizer.h"

// The p-code of line n of the compiled program and its word count; null
// (plen 0) past the last line.
const int32_t* program_line(int line, int& plen);

// True for the END record of a text block: the words 5, 0.
bool is_block_end(const int32_t* pcode, int plen);

// Fetches the next line of a block. pcode (plen words) and cp stand on the
// text of the current record, after its two header words. When the word
// before cp is not 0, the text at cp goes into buffer, line moves on by one,
// pcode and plen become that line's p-code with cp 0, buffer is split into
// tokens (command mode), and the result is 1. When that word is 0 (the END
// record), line moves back by one and the result is 0. A line past the end
// of the program reads as an END record.
int block_next_line(const int32_t*& pcode, int& plen, int& cp, int& line, std::string& buffer,
                    token_list& tokens);

// Calls take(n, pcode, plen) for each line n after line up to the END record
// of the block that starts there, and leaves line on that END; without an
// END, on the last line of the program.
template <class F>
void for_each_block_line(int& line, F take) {
  for (int next = line + 1;; ++next) {
    int plen = 0;
    const int32_t* p = program_line(next, plen);
    if (!p) {
      line = next - 1;
      return;
    }
    if (is_block_end(p, plen)) {
      line = next;
      return;
    }
    take(next, p, plen);
  }
}

// Passes over the lines of the block that starts at line, as above.
void skip_block_lines(int& line);

// Token i of a block line; a single blank outside 1..count.
const std::string& block_token(const token_list& tokens, int i);

// Moves ct to the next token (one further past a single blank) and evaluates
// it as a number expression; ct is left on that token. Past the last token
// the empty expression is reported ("Zero length expression") and the value
// is 0. With debug bit 0x40 the line's tokens and the one taken are shown.
double block_tok_expr(const token_list& tokens, int& ct);

#endif
