// The tokenizer: cuts a line into tokens, in command mode (blanks and tabs
// separate) or expression mode (every operator is a token of its own).
#ifndef VUX_LANGUAGE_TOKENIZER_H
#define VUX_LANGUAGE_TOKENIZER_H

#include <array>
#include <string>
#include <string_view>
#include <vector>

// Token counts past this are reported (one report per further token).
constexpr int token_report_limit = 280;
// The driver's list; the big-file runner keeps a smaller one.
constexpr int token_driver_capacity = 500;
constexpr int token_bigfile_capacity = 300;

// Tokens 1 to count (entry 0 unused). Entries past count keep what they held,
// so a list filled with blanks reads as blanks beyond its tokens.
struct token_list {
  explicit token_list(int capacity = token_driver_capacity, const char* fill = " ")
      : tokens(static_cast<size_t>(capacity), fill) {}
  const std::string& operator[](int i) const { return tokens[static_cast<size_t>(i)]; }
  int capacity() const { return static_cast<int>(tokens.size()); }

  std::vector<std::string> tokens;
  int count = 0;
};

void token_mode_command();
void token_mode_expression();
bool token_mode_is_expression();

// Splits line into list tokens 1..count. Outside double quotes tokens are
// upper-cased; "!" outside quotes ends the line. Turns tabs it meets into blanks.
void token_split(std::string& line, token_list& list);

// The simple splitter of data files and word lists: pieces between blanks,
// commas, "=", tabs, line feeds, form feeds and returns, upper-cased; a piece
// starting with a double quote, "!" or ";" ends the line. The list grows to
// hold every piece of the line (a data line has as many values as it likes).
void token_data_split(const std::string& line, token_list& list);

// The characters that separate the pieces of a data line (and the zero byte).
extern const std::array<bool, 256> token_data_separators;

// The next piece of the data line p..end as token_data_split cuts it, but as
// written (not upper-cased) and without a copy; p moves past it. False at
// the line's end or at a piece that ends the line.
inline bool token_data_next(const char*& p, const char* end, std::string_view& piece) {
  auto separates = [](char c) { return token_data_separators[static_cast<unsigned char>(c)]; };
  while (p < end && separates(*p)) ++p;
  if (p >= end) return false;
  const char* start = p;
  while (p < end && !separates(*p)) ++p;
  if (*start == '"' || *start == '!' || *start == ';') return false;
  piece = std::string_view(start, static_cast<size_t>(p - start));
  return true;
}

#endif
