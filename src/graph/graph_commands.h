// The sub-commands of a graph block and their option lists. Each takes the
// tokens of one line (token 1 the sub-command word), updates the graph record
// and reports what it does not understand; none stops the block.
#ifndef VUX_GRAPH_GRAPH_COMMANDS_H
#define VUX_GRAPH_GRAPH_COMMANDS_H

#include <cstdint>
#include <string>
#include <string_view>

#include "language/block_lines.h"
#include "language/tokenizer.h"

// ---- Token routines shared by the sub-commands ----

// The index moves one further while it stands on a single blank inside the line.
void skip_blank(const token_list& tokens, int& ct);

// Moves to the next token (past a blank) and evaluates it as an expression
// (block_tok_expr); ct is left on that token. A value that is not a finite
// number is reported and gives 0.
double tok_expr(const token_list& tokens, int& ct);
// The same into v; false, with a message and v unchanged, when the value is
// not a finite number (tok_expr then gives 0).
bool tok_finite_expr(const token_list& tokens, int& ct, double& v);
// Moves to the next token (past a blank) and returns it as written.
std::string tok_word(const token_list& tokens, int& ct);
// The same with surrounding double quotes removed.
std::string tok_text(const token_list& tokens, int& ct);
// The next token as a colour, a font and a marker.
uint32_t tok_color(const token_list& tokens, int& ct);
int tok_font(const token_list& tokens, int& ct);
int tok_marker(const token_list& tokens, int& ct);

// text without one pair of surrounding double quotes.
std::string unquote(std::string_view text);

// The whole number text starts with (blanks, a sign, digits), as atoi reads
// it, held to the range of int; 0 when there is none.
int leading_int(std::string_view text);
// The number of the decimal digits text starts with; 0 when there are none.
int leading_digits(std::string_view text);
// The integer after the first character (D5 gives 5, C3 gives 3); 0 for "".
int int_after_letter(std::string_view text);

// Copies at most 8 characters of text into a short field.
void copy_short(char (&field)[9], std::string_view text);

// ---- Sub-commands ----

void graph_size(const token_list& tokens);
void graph_hscale(const token_list& tokens);
void graph_vscale(const token_list& tokens);
void graph_fullsize();
void graph_nobox();
// Keeps a copy of the whole line; the 20th LET line is refused. An
// expression followed by more than its range (blanks inside it) is reported.
void graph_let(const token_list& tokens, const std::string& text);
void graph_title(const token_list& tokens);
void graph_axis_title(const token_list& tokens);
void graph_names(const token_list& tokens);
void graph_places(const token_list& tokens);
void graph_key(const token_list& tokens);
void graph_bar(const token_list& tokens);
void graph_fill(const token_list& tokens);
void graph_dataset_options(const token_list& tokens);

// The kinds of axis command, by the word the first token contains.
enum axis_kind : int {
  axis_kind_none = -1,
  axis_kind_axis,
  axis_kind_labels,
  axis_kind_side,
  axis_kind_subticks,
  axis_kind_ticks
};

// The kind a first token names: it contains AXIS, LABELS, SIDE, SUBTICKS or
// TICKS, tested in that order; axis_kind_none otherwise.
axis_kind axis_kind_of(std::string_view word);

// An axis command: pass one on the axis the first token names with error
// reports on; for X and Y pass two repeats the tokens on X2 and Y2 silently.
void graph_axis_command(const token_list& tokens, axis_kind kind);

#endif
