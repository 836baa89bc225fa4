// The expression compiler: one expression text to a block of
// reverse-Polish p-code (expr_items.h), names resolved at compile time.
#ifndef VUX_LANGUAGE_POLISH_H
#define VUX_LANGUAGE_POLISH_H

#include <cstdint>
#include <string_view>
#include <vector>

// Limits of the compiler's data model; an overflow is reported and aborts.
constexpr int polish_max_operators = 49;  // pending operators
constexpr int polish_max_argument = 100;  // words of one compiled function argument
constexpr int polish_max_tokens = 499;    // tokens 1..499 of a 500-entry list
constexpr int polish_token_text = 500;    // bytes of token text, a zero per token

// Writes the block from words[position] on (growing words as needed) and
// moves position past it. type: in, the expected type (0 any, 1 number,
// 2 string); out, the expression's type (1, 2, or 0 when nothing set one,
// as for a lone subroutine call in an any-type context). An empty text
// writes the block 1, 0, reports "Zero length expression\n" and leaves type
// as it came. Every error is reported; an aborted compile ("Aborting
// expression parsing. \n") leaves position and the length of words as they
// came (what lay from position on may be overwritten) and gives
// type 0. Blanks between two tokens of the text become one blank token,
// which ends the expression (the rest is not compiled).
void polish(std::string_view text, std::vector<int32_t>& words, int& position, int& type);

#endif
