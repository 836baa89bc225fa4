// The TEXT and TABLE block readers: the text a table line becomes, the
// buffers' limits, and where the readers leave the line number.
#include "text/text_blocks.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"
#include "language/hooks.h"
#include "language/pcode.h"
#include "language/program_fixture.h"
#include "text/font_wiring.h"
#include "text/text_draw.h"
#include "text/text_engine.h"

namespace {

// Builds a source line inside a block. The tests of both readers use it, so TEXT blocks here are
// also made of block_table lines.
std::vector<int32_t> text_line(const std::string& text) {
  return program_fixture::text_line(block_table, text);
}

const std::vector<int32_t> begin_line = {cmd_begin, block_table, 0};
// The end of a block is cmd_begin as well, with 0 in the word where begin_line has the block's
// kind.
const std::vector<int32_t> end_line = {cmd_begin, 0};

// The layouts are compared as strings, so the number is printed with %g to match the table text
// digit for digit.
std::string move_text(double dx) {
  char buf[64];
  std::snprintf(buf, sizeof buf, "\\movexy{%g}{0}", dx);
  return buf;
}

// Fixture with an open page and a program that each test fills through program_fixture::lines.
// Columns are measured in cw, the advance of "o" taken at the end of SetUp, so a test that changed
// the font or height later would compare against a stale width.
class TextBlocks : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    text_engine_reset();
    text_blocks_reset();
    program_fixture::install();
    open_page();
    double dy;
    text_width("o", cw, dy);
  }
  void TearDown() override {
    program_fixture::remove();
    text_blocks_reset();
    text_engine_reset();
    font_page_test::TearDown();
  }
  double advance(const std::string& text) {
    double dx, dy;
    text_width(text, dx, dy);
    return dx;
  }
  // The table text of one source line.
  std::string layout(const std::string& line) {
    // A refused line fails the test here, but the text gathered so far is still returned for the
    // comparison.
    std::string out;
    EXPECT_TRUE(table_layout_line(line, cw, out));
    return out;
  }
  // What cell text becomes at column c0.
  std::string cell(const std::string& text, int c0) {
    // A cell moves right to its column, sets its text, then moves back by its own advance plus the
    // column offset. The net advance is zero, so the next cell can again be given from the left
    // edge: cell("b", 8) starts at 8 * cw whatever stood before it.
    return move_text(c0 * cw) + text + move_text(-advance(text) - c0 * cw);
  }
  double cw = 0;
};

TEST_F(TextBlocks, ATabPutsTheNextCellAtTheNextStopOfEightColumns) {
  EXPECT_GT(cw, 0);
  EXPECT_EQ(layout("a\tb"), cell("a", 0) + cell("b", 8) + "\n");
  // Ten letters end at column 10, past the stop at 8, so the tab goes on to 16.
  EXPECT_EQ(layout("abcdefghij\tb"), cell("abcdefghij", 0) + cell("b", 16) + "\n");
  EXPECT_EQ(layout("  a"), cell("a", 2) + "\n");
}

TEST_F(TextBlocks, ASingleBlankStaysInACellAndTwoEndIt) {
  EXPECT_EQ(layout("a b"), cell("a b", 0) + "\n");
  // "a" fills column 0 and the blanks columns 1 and 2, which puts "b" at column 3 without any tab
  // stop.
  EXPECT_EQ(layout("a  b"), cell("a", 0) + cell("b", 3) + "\n");
  // A single blank before a tab belongs to neither cell; the tab still leads to column 8.
  EXPECT_EQ(layout("a \tb"), cell("a", 0) + cell("b", 8) + "\n");
}

TEST_F(TextBlocks, MarkupCharactersAreEscapedAndBackslashesCountLess) {
  EXPECT_EQ(layout("x_1 {y}^2"), cell("x\\_1 \\{y\\}\\^2", 0) + "\n");
  // "\alpha" counts 6 - 2 columns, so the tab after it still goes to 8.
  std::string after = layout("\\alpha\tb");
  EXPECT_NE(after.find(move_text(8 * cw) + "b"), std::string::npos) << after;
}

TEST_F(TextBlocks, AnEmptyLineIsAnEmptyLineOfTheTable) {
  EXPECT_EQ(layout(""), "\\movexy{0}{0}\n");
  // A line of blanks and tabs has no cell, so it gets the same zero move as an empty one.
  EXPECT_EQ(layout(" \t "), "\\movexy{0}{0}\n");
}

TEST_F(TextBlocks, AFullTableDropsTheRestOfEachLineWithAMessage) {
  msg.line = 4;
  // One character more than the 3000 that still take a cell below.
  std::string out(3001, 'x');
  std::string before = out;
  std::string printed = capture_stdout([&] {
    EXPECT_FALSE(table_layout_line("a\tb", cw, out));
    EXPECT_FALSE(table_layout_line("c", cw, out));
    // The empty line is accepted even in a full table, and its text is all that gets added to out.
    EXPECT_TRUE(table_layout_line("", cw, out));
  });
  EXPECT_EQ(
      printed,
      "=== \n4: Too much tabbing text in one section.\n4: Too much tabbing text in one section.\n");
  EXPECT_EQ(out, before + "\\movexy{0}{0}\n");
  std::string at_limit(3000, 'x');
  EXPECT_TRUE(table_layout_line("a", cw, at_limit));
}

TEST_F(TextBlocks, TheTableReaderLeavesTheLineOnItsEnd) {
  program_fixture::lines = {begin_line, text_line("a\tb"), text_line(""), end_line, {cmd_amove}};
  int line = 1;
  mark();
  table_block_reader(line, program_fixture::lines[0].data(), 2);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(text_blocks.table, cell("a", 0) + cell("b", 8) + "\n\\movexy{0}{0}\n");
  std::string drawn = since_mark();
  EXPECT_NE(drawn.find("(a) s"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find("(b) s"), std::string::npos) << drawn;
}

TEST_F(TextBlocks, TheTextReaderJoinsTheLinesAndLeavesTheLineOnItsEnd) {
  program_fixture::lines = {begin_line, text_line("ab"), text_line("cd"), end_line, {cmd_amove}};
  int line = 1;
  g_move(2, 5);
  mark();
  text_block_reader(line, program_fixture::lines[0].data(), 2, 0);
  EXPECT_EQ(line, 4);
  EXPECT_EQ(text_blocks.text, "ab\ncd\n");
  std::string drawn = since_mark();
  // The last letter of each source line is looked for with its baseline: 5, where g_move put the
  // point, and 4 for the second line.
  EXPECT_NE(drawn.find(" 5 m \n(b) s"), std::string::npos) << drawn;
  EXPECT_NE(drawn.find(" 4 m \n(d) s"), std::string::npos) << drawn;
}

TEST_F(TextBlocks, ABlockWithoutAnEndEndsOnTheLastLine) {
  program_fixture::lines = {begin_line, text_line("ab"), text_line("cd")};
  int line = 1;
  text_block_reader(line, program_fixture::lines[0].data(), 2, 0);
  EXPECT_EQ(line, 3);
  // The reader advanced line through its reference, so it is set back before the second reader
  // runs.
  line = 1;
  table_block_reader(line, program_fixture::lines[0].data(), 2);
  EXPECT_EQ(line, 3);
}

TEST_F(TextBlocks, ATextBlockIsCutAtItsBufferWithAMessage) {
  msg.line = 2;
  // Blanks: the text compiles to a few items however long it is.
  std::string long_line(1500, ' ');
  program_fixture::lines = {begin_line, text_line(long_line), text_line(long_line), text_line("b"),
                            end_line};
  int line = 1;
  std::string printed =
      capture_stdout([&] { text_block_reader(line, program_fixture::lines[0].data(), 2, 0); });
  // The reader goes on to the end of the block after the cut, so the rest isn't taken for
  // commands.
  EXPECT_EQ(line, 5);
  EXPECT_EQ(text_blocks.text.size(), text_block_buffer - 1);
  // The first line and its newline take 1501 of the 1999 characters, which leaves 498 blanks of
  // the second line and nothing of "b".
  EXPECT_EQ(text_blocks.text, long_line + "\n" + std::string(text_block_buffer - 1 - 1501, ' '));
  EXPECT_EQ(printed, "=== \n2: TEXT block too long, cut to 1999 characters \n");
}

}  // namespace
