/*
 * Gives each graph test its own working folder and runs block text as a script would: each line is
 * numbered, split into tokens and handed to graph_line. SetUp and then begin must come before
 * lines, which needs an open graph.
 */
#include "graph/graph_fixture.h"

#include <fstream>
#include <sstream>

#include "base/messages.h"
#include "graph/graph_block.h"
#include "graph/graph_state.h"
#include "language/tokenizer.h"

void graph_test::SetUp() {
  page_test::SetUp();
  previous_ = std::filesystem::current_path();
  std::filesystem::current_path(dir);
}

void graph_test::TearDown() {
  // The old folder comes back first, so that the base class does not tear down from inside dir.
  std::filesystem::current_path(previous_);
  page_test::TearDown();
}

void graph_test::write(const std::string& name, const std::string& text) {
  std::ofstream(dir / name, std::ios::binary) << text;
}

void graph_test::begin() {
  open_page(10, 10);
  console_of([] { graph_begin(); });
}

std::string graph_test::lines(const std::string& text) {
  std::string printed = console_of([&] {
    std::istringstream in(text);
    std::string line;
    token_list tokens;
    int number = 0;
    while (std::getline(in, line)) {
      msg_line(++number);
      token_split(line, tokens);
      graph_line(tokens, line);
      // Set again after each line, so that a line that turns it off affects no later one.
      graph.errors_on = true;
    }
  });
  return without_echo(printed);
}

std::string without_echo(const std::string& printed) {
  std::string kept;
  std::istringstream out(printed);
  std::string line;
  while (std::getline(out, line))
    if (line.rfind("=== ", 0) != 0) kept += line + "\n";
  return kept;
}
