/*
 * Cuts lines into tokens numbered from 1, using byte-indexed tables that mark the separators.
 * token_split works with the table the last mode call selected, a setting shared by all callers,
 * so the mode must be right before each split; it finds a token's end, claims a list entry, copies
 * the text and finally tidies the end of the list. token_data_split ignores the mode and takes its
 * pieces from token_data_next, which has a fixed table.
 */
#include "language/tokenizer.h"

#include <array>

#include "base/messages.h"
#include "base/upper_case.h"

namespace {

using separator_table = std::array<bool, 256>;

constexpr separator_table make_table(const char* separators) {
  separator_table table{};
  // The loop stops at the terminator of separators, so the zero byte has to be marked by hand.
  table[0] = true;
  for (const char* c = separators; *c; ++c) table[static_cast<unsigned char>(*c)] = true;
  return table;
}

constexpr separator_table command_separators = make_table(" \t!");
constexpr separator_table expression_separators = make_table(" \t,-+*)(<>=/!^@");
constexpr separator_table data_separators = make_table(" ,=\t\n\f\r");

const separator_table* current = &command_separators;

bool is_blank(char c) { return c == ' ' || c == '\t'; }

// Position one past the token that starts at pos; pos itself when the token
// would be empty (a blank, a tab or the line's end).
size_t token_end(const std::string& line, size_t pos) {
  const separator_table& table = *current;
  size_t i = pos;
  while (i < line.size()) {
    char c = line[i];
    // A quoted stretch is passed over whole, so "a, b" stays in one token in either mode; an
    // unclosed quote runs to the end of the line.
    if (c == '"') {
      size_t close = line.find('"', i + 1);
      i = close == std::string::npos ? line.size() : close + 1;
      continue;
    }
    if (table[static_cast<unsigned char>(c)]) break;
    ++i;
  }
  if (i > pos) return i;
  if (i >= line.size() || is_blank(line[i])) return pos;
  return pos + 1;  // an operator character is a token by itself
}

void copy_token(const std::string& line, size_t from, size_t to, std::string& out) {
  out.clear();
  bool in_quotes = false;
  for (size_t i = from; i < to; ++i) {
    char c = line[i];
    // The quotes stay in the token: ab"cd"e becomes AB"cd"E.
    if (c == '"') in_quotes = !in_quotes;
    out.push_back(in_quotes || c == '"' ? c : upper_char(c));
  }
}

// Counts a new token; false when the list has no entry left for it.
bool add_token(token_list& list) {
  // Entry 0 is unused, so a capacity of 500 holds 499 tokens.
  if (list.count + 1 >= list.capacity()) return false;
  ++list.count;
  if (list.count > token_report_limit)
    msg_printf("Subscript out of range in tokenizer (use shorter lines) \n");
  return true;
}

bool is_line_end(char c) { return c == '\n'; }

// A newline is no separator in either mode: after a blank it forms a token of its own, which is
// dropped, while one glued to the last word is cut off that word.
void clean_list_end(token_list& list) {
  if (list.count == 0) return;
  std::string* last = &list.tokens[static_cast<size_t>(list.count)];
  if (!last->empty() && is_line_end((*last)[0])) --list.count;
  if (list.count == 0) return;
  last = &list.tokens[static_cast<size_t>(list.count)];
  if (*last == " ") --list.count;
  if (list.count == 0) return;
  last = &list.tokens[static_cast<size_t>(list.count)];
  if (!last->empty() && is_line_end(last->back())) last->pop_back();
}

}  // namespace

void token_mode_command() { current = &command_separators; }
void token_mode_expression() { current = &expression_separators; }
bool token_mode_is_expression() { return current == &expression_separators; }

void token_split(std::string& line, token_list& list) {
  list.count = 0;
  size_t pos = 0;
  while (pos < line.size() && is_blank(line[pos])) ++pos;
  while (pos < line.size() && line[pos] != '\0') {
    if (is_blank(line[pos])) {
      line[pos] = ' ';
      while (pos < line.size() && is_blank(line[pos])) ++pos;
      if (pos >= line.size()) break;
    }
    // Both mode tables also stop a token at "!", so AB!C stores AB and then ends here.
    if (line[pos] == '!') break;
    size_t end = token_end(line, pos);
    if (end == pos) break;
    if (!add_token(list)) break;
    copy_token(line, pos, end, list.tokens[static_cast<size_t>(list.count)]);
    pos = end;
  }
  clean_list_end(list);
}

const std::array<bool, 256> token_data_separators = data_separators;

void token_data_split(const std::string& line, token_list& list) {
  list.count = 0;
  const char* p = line.data();
  const char* const end = p + line.size();
  std::string_view piece;
  while (token_data_next(p, end, piece)) {
    // Grown before out is bound, since adding an entry may move the strings.
    if (list.count + 1 >= list.capacity()) list.tokens.emplace_back();
    ++list.count;
    // Copied and upper-cased in one pass into the token's own storage.
    std::string& out = list.tokens[static_cast<size_t>(list.count)];
    out.resize(piece.size());
    char* o = out.data();
    for (size_t k = 0; k < piece.size(); ++k) o[k] = upper_char(piece[k]);
  }
}
