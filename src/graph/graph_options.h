// Option lists of the graph sub-commands as tables: each option names how
// its operand is read from the tokens after it and where the value goes in
// the record the list fills. One reader serves every list, as the command
// compiler reads its keyword tables.
#ifndef VUX_GRAPH_GRAPH_OPTIONS_H
#define VUX_GRAPH_GRAPH_OPTIONS_H

#include <cstdint>
#include <span>
#include <string>
#include <string_view>

#include "base/messages.h"
#include "graph/graph_commands.h"
#include "language/block_lines.h"
#include "language/tokenizer.h"

// How an option reads its operand.
enum class operand : uint8_t {
  none,         // a flag: nothing follows
  number,       // an expression (tok_expr)
  finite,       // an expression that counts only when finite (tok_finite_expr)
  two_numbers,  // two expressions, one after the other
  count,        // an expression held to an int; the message names the option
  word,         // the next token as written (tok_word)
  text,         // the next token, its quotes removed (tok_text)
  colour,       // tok_color
  font,         // tok_font
  marker,       // tok_marker
  dataset,      // a dataset name Dn; a number out of range is reported
  skip,         // the next token, which another list of the line reads
};

// What an operand read: the fields its kind fills.
struct option_value {
  double number = 0, second = 0;
  bool ok = true;   // finite (finite), or in range (dataset)
  int integer = 0;  // count, font, marker, dataset
  uint32_t colour = 0;
  std::string text;  // word, text
};

// One option of a list filling records of type R: its name, how its operand
// is read, and what puts the value into a record.
template <class R>
struct graph_option {
  std::string_view name;
  operand kind;
  void (*put)(R& record, const option_value& value);
};

// A list: its options, the message for a word it does not know (given the
// word and its token position), and whether a single blank before an option
// is passed over.
template <class R>
struct option_list {
  std::span<const graph_option<R>> options;
  const char* unknown;
  bool skip_blanks;
};

// No name stands twice in a list: the first would hide the second.
template <class R, size_t n>
constexpr bool option_names_unique(const graph_option<R> (&options)[n]) {
  for (size_t i = 0; i < n; ++i)
    for (size_t j = i + 1; j < n; ++j)
      if (options[i].name == options[j].name) return false;
  return true;
}

template <class R>
const graph_option<R>* find_option(std::span<const graph_option<R>> options,
                                   std::string_view word) {
  for (const graph_option<R>& o : options)
    if (o.name == word) return &o;
  return nullptr;
}

// Reads the operand of kind for option name, ct on the option's token; ct is
// left on the operand's last token.
void read_operand(operand kind, std::string_view name, const token_list& tokens, int& ct,
                  option_value& value);

// Reads the options of tokens from position first on and puts each value
// into every record of records; a word the list does not know is reported
// (when report is set) and passed over.
template <class R>
void read_options(const option_list<R>& list, const token_list& tokens, int first,
                  std::span<R* const> records, bool report = true) {
  option_value value;
  for (int ct = first; ct <= tokens.count; ++ct) {
    if (list.skip_blanks) skip_blank(tokens, ct);
    const std::string& word = block_token(tokens, ct);
    const graph_option<R>* option = find_option(list.options, word);
    if (!option) {
      if (report) msg_printf(list.unknown, word.c_str(), ct);
      continue;
    }
    read_operand(option->kind, option->name, tokens, ct, value);
    for (R* record : records) option->put(*record, value);
  }
}

// The same for one record.
template <class R>
void read_options(const option_list<R>& list, const token_list& tokens, int first, R& record,
                  bool report = true) {
  R* one[] = {&record};
  read_options(list, tokens, first, std::span<R* const>(one), report);
}

#endif
