/*
 * Turns the lines of a graph block into calls that fill the shared graph record, then has the
 * record drawn. Control runs from graph_block, which refuses a nested graph, to graph_parse, which
 * fetches one line at a time as tokens and text, and on to graph_line, which runs the first rule
 * in the dispatch table that fits the first token. The position in the program, line, is passed by
 * reference throughout, because its value on return decides where the run goes on. Beginning the
 * graph record has to come before the first line is dispatched, and drawing after the last.
 */
#include "graph/graph_block.h"

#include <string_view>

#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_commands.h"
#include "graph/graph_data.h"
#include "graph/graph_draw.h"
#include "graph/graph_state.h"
#include "language/block_lines.h"
#include "language/pcode.h"

namespace {

enum class match { equals, contains, begins };

using handler = void (*)(const token_list& tokens, const std::string& text);

struct rule {
  match how;
  std::string_view word;
  // Lambdas without captures convert to this plain function pointer, so the table can be constexpr
  // and commands that need the raw text share one signature with those that don't.
  handler run;
};

void ignore_line(const token_list&, const std::string&) {}

// The first rule whose test the first token passes decides what a line is.
constexpr rule dispatch_table[] = {
    {match::equals, "BAR", [](const token_list& t, const std::string&) { graph_bar(t); }},
    {match::equals, "DATA", [](const token_list& t, const std::string&) { graph_data(t); }},
    {match::equals, "EXTRACT", ignore_line},
    {match::equals, "FILL", [](const token_list& t, const std::string&) { graph_fill(t); }},
    {match::equals, "HSCALE", [](const token_list& t, const std::string&) { graph_hscale(t); }},
    {match::equals, "LET",
     [](const token_list& t, const std::string& text) { graph_let(t, text); }},
    {match::equals, "NOBOX", [](const token_list&, const std::string&) { graph_nobox(); }},
    {match::equals, "NOBORDER", [](const token_list&, const std::string&) { graph_nobox(); }},
    {match::equals, "SIZE", [](const token_list& t, const std::string&) { graph_size(t); }},
    {match::equals, "KEY", [](const token_list& t, const std::string&) { graph_key(t); }},
    {match::equals, "VSCALE", [](const token_list& t, const std::string&) { graph_vscale(t); }},
    {match::equals, "FULLSIZE", [](const token_list&, const std::string&) { graph_fullsize(); }},
    {match::equals, "TITLE", [](const token_list& t, const std::string&) { graph_title(t); }},
    {match::equals, "!", ignore_line},
    {match::contains, "AXIS",
     [](const token_list& t, const std::string&) { graph_axis_command(t, axis_kind_axis); }},
    {match::contains, "LABELS",
     [](const token_list& t, const std::string&) { graph_axis_command(t, axis_kind_labels); }},
    {match::contains, "SIDE",
     [](const token_list& t, const std::string&) { graph_axis_command(t, axis_kind_side); }},
    {match::contains, "SUBTICKS",
     [](const token_list& t, const std::string&) { graph_axis_command(t, axis_kind_subticks); }},
    {match::contains, "TICKS",
     [](const token_list& t, const std::string&) { graph_axis_command(t, axis_kind_ticks); }},
    {match::contains, "NAMES", [](const token_list& t, const std::string&) { graph_names(t); }},
    {match::contains, "PLACES", [](const token_list& t, const std::string&) { graph_places(t); }},
    {match::contains, "TITLE",
     [](const token_list& t, const std::string&) { graph_axis_title(t); }},
    {match::begins, "D", [](const token_list& t, const std::string&) { graph_dataset_options(t); }},
};

// No rule stands twice: the first would hide the second.
constexpr bool rules_unique() {
  // Compares test and word together, so TITLE may stand once under equals and once under contains.
  // Overlaps between different words, such as SUBTICKS and TICKS, pass unnoticed here and depend
  // on table order.
  for (size_t i = 0; i < std::size(dispatch_table); ++i)
    for (size_t j = i + 1; j < std::size(dispatch_table); ++j)
      if (dispatch_table[i].how == dispatch_table[j].how &&
          dispatch_table[i].word == dispatch_table[j].word)
        return false;
  return true;
}
static_assert(rules_unique());

// The tests overlap, so table order matters: XSUBTICKS also contains TICKS and must meet the
// SUBTICKS rule first, and DATA also begins with D and must be met before the dataset rule.
bool matches(const rule& r, std::string_view first) {
  switch (r.how) {
    case match::equals: return first == r.word;
    case match::contains: return first.find(r.word) != std::string_view::npos;
    case match::begins: return first.substr(0, r.word.size()) == r.word;
  }
  return false;
}

void trace_line(const std::string& text, int fetched, const token_list& tokens) {
  msg_printf("Graph   | %s %d \n", text.c_str(), fetched);
  for (int i = 1; i <= tokens.count; ++i) msg_printf("{%s} ", tokens[i].c_str());
  msg_printf("\n");
}

}  // namespace

void graph_line(const token_list& tokens, const std::string& text) {
  if (tokens.count == 0) return;
  const std::string& first = tokens[1];
  for (const rule& r : dispatch_table) {
    if (!matches(r, first)) continue;
    r.run(tokens, text);
    return;
  }
  msg_printf("Unrecognised graph sub command {%s} %d \n ", first.c_str(), 1);
}

void graph_parse(int& line, const int32_t* p, int cp) {
  graph_begin();
  graph_data_begin();
  int plen = 0;
  // A line outside the stored program is given alone: only its empty text is ours to read.
  if (program_line(line, plen) != p) plen = cp + 1;
  // Kept from block to block: a graph in a loop allocates its token table once.
  static token_list tokens(token_driver_capacity, " ");
  // Shared by every call, like the tokens: a nested parse would overwrite the line its caller is
  // still dispatching. graph_block turns nested graphs away before they get here.
  static std::string text;
  while (int fetched = block_next_line(p, plen, cp, line, text, tokens)) {
    msg_line(line - 1);
    if (settings.trace_on) trace_line(text, fetched, tokens);
    graph_line(tokens, text);
    // Set again after each line, so errors switched off during one line don't stay off for the
    // next.
    graph.errors_on = true;
    // By now p and plen describe the line after the one just dispatched, so this looks ahead. The
    // length is tested first because an empty line has no p[0] to read.
    if (plen < 1 || p[0] != cmd_begin) {
      // The line that is not one of the block's is run next.
      msg_line(line);
      msg_printf("Expecting another text in pcode (5) , got %ld \n",
                 plen < 1 ? 0L : static_cast<long>(p[0]));
      --line;
      return;
    }
    // The caller's cp applies to the first fetch; later lines are read from position 2 of their
    // own p-code.
    cp = 2;
  }
  // block_next_line stepped back from the END line: stand on it again.
  int end_len = 0;
  if (program_line(line + 1, end_len) == p) ++line;
  msg_line(line);
}

void graph_block(int& line, const int32_t* p, int cp) {
  if (graph.in_block) {
    msg_printf("Graph block inside another graph block, not drawn \n");
    skip_block_lines(line);
    return;
  }
  // Set before parsing, because expressions on the block's lines may call subroutines, and kept
  // until drawing is done.
  graph.in_block = true;
  graph_parse(line, p, cp);
  graph_draw();
  graph.in_block = false;
}
