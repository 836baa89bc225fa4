// The graph block reader over compiled lines: which lines it reads, where it
// leaves the line number, the line its messages name and the trace echo.
#include "graph/graph_block.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_fixture.h"
#include "graph/graph_state.h"
#include "harness/capture.h"
#include "language/hooks.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/program_fixture.h"
#include "language/tokenizer.h"

namespace {

std::vector<std::vector<int32_t>> script;  // slot n holds line n (slot 0 unused)
std::vector<std::string> sources;

const int32_t* line_of(int line, int& plen) {
  if (line < 1 || line >= static_cast<int>(script.size())) return nullptr;
  plen = static_cast<int>(script[static_cast<size_t>(line)].size());
  return script[static_cast<size_t>(line)].data();
}

std::string source_of(int line) {
  return line >= 1 && line < static_cast<int>(sources.size()) ? sources[static_cast<size_t>(line)]
                                                              : "";
}

class GraphBlock : public graph_test {
 protected:
  void SetUp() override {
    graph_test::SetUp();
    script.assign(1, {});
    sources.assign(1, "");
    language_hooks.line_pcode = line_of;
    base_hooks.echo_source = source_of;
    open_page(10, 10);
  }
  void TearDown() override { graph_test::TearDown(); }

  // Compiles every line of text into the program.
  void compile(const std::string& text) { program_fixture::compile_into(text, script, &sources); }

  // Reads the block that begins on line begin as the executor hands it over,
  // with the position after BEGIN's block type; what it printed.
  std::string parse(int& line) {
    return capture_stdout([&] {
      const std::vector<int32_t>& p = script[static_cast<size_t>(line)];
      EXPECT_EQ(p[0], cmd_begin);
      EXPECT_EQ(p[1], block_graph);
      graph_parse(line, p.data(), 2);
    });
  }
};

TEST_F(GraphBlock, ReadsTheLinesUpToTheEndAndStaysOnIt) {
  write("f.dat", "1 2\n3 4\n");
  compile(
      "amove 1 1\nbegin graph\n  size 6 5\n\n  ! a comment\n  data f.dat\nend graph\namove 1 9\n");
  int line = 2;
  EXPECT_EQ(parse(line), "");
  EXPECT_EQ(line, 7);
  EXPECT_EQ(graph.xsize, 6);
  ASSERT_NE(graph.datasets[1], nullptr);
  EXPECT_EQ(graph.datasets[1]->np, 2);
}

TEST_F(GraphBlock, MessagesNameTheBlockLine) {
  compile("begin graph\n  size 6 5\n  xaxis foo\n  bogus\nend graph\n");
  int line = 1;
  EXPECT_EQ(parse(line),
            "===   xaxis foo\n3: Unrecognised GRAPH %AXIS sub command {FOO} 2\n"
            "===   bogus\n4: Unrecognised graph sub command {BOGUS} 1 \n");
  EXPECT_EQ(line, 5);
}

TEST_F(GraphBlock, AnEmptyBlock) {
  compile("begin graph\nend graph\n");
  int line = 1;
  EXPECT_EQ(parse(line), "");
  EXPECT_EQ(line, 2);
  EXPECT_EQ(graph.ndata, 0);
}

TEST_F(GraphBlock, ABlockWithoutAnEndReadsToTheLastLine) {
  compile("begin graph\n  size 6 5\n");
  int line = 1;
  std::string printed = parse(line);
  EXPECT_EQ(line, 2);
  EXPECT_EQ(graph.xsize, 6);
}

TEST_F(GraphBlock, ALineThatIsNoTextLineEndsTheBlockAndRunsNext) {
  compile("begin graph\n  size 6 5\n  vscale 0.5\nend graph\n");
  // A record the compiler never writes inside a block: an ordinary command.
  script[3] = {cmd_amove, pcode_constant, 1, pcode_constant, 9};
  int line = 1;
  EXPECT_EQ(parse(line), "===   vscale 0.5\n3: Expecting another text in pcode (5) , got 2 \n");
  EXPECT_EQ(line, 2);
  EXPECT_EQ(graph.xsize, 6);
}

TEST_F(GraphBlock, TheTraceEchoesEveryLineAndItsTokens) {
  settings.trace_on = true;
  compile("begin graph\n  xtitle \"a b\" hei 2\nend graph\n");
  int line = 1;
  std::string printed = parse(line);
  EXPECT_EQ(printed,
            "1: Graph   |  1 \n1: \n"
            "2: Graph   |   xtitle \"a b\" hei 2 1 \n2: {XTITLE} {\"a b\"} {HEI} {2} \n");
}

TEST_F(GraphBlock, TheWholeBlockDrawsAndLeavesNothingAllocated) {
  write("f.dat", "1 2 3\n4 5 6\n");
  compile(
      "begin graph\n  data f.dat\n  d1 key \"k\" line\n  xtitle \"x\"\n  let d3 = d1*2\n  bar d1\n"
      "  fill d1,d2\nend graph\n");
  // A first run fills the storage that is kept for reuse (the frames of
  // local scopes); a second must give back all it takes.
  int line = 1;
  capture_stdout([&] { graph_block(line, script[1].data(), 2); });
  long long before = mem_in_use();
  line = 1;
  capture_stdout([&] { graph_block(line, script[1].data(), 2); });
  EXPECT_EQ(line, 8);
  EXPECT_EQ(mem_in_use(), before);
  for (dataset_rec* d : graph.datasets) EXPECT_EQ(d, nullptr);
}

}  // namespace
