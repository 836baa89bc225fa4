// Command p-code run through do_pcode on an open page with the real fonts.
#include "interpreter/executor.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/marker_texts.h"
#include "graphics/primitives.h"
#include "language/marker_table.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "text/font_wiring.h"

namespace {

class Executor : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    marker_table_keep_builtins();
    open_page(10, 12);
    run_mark_page_open();
  }
  void TearDown() override { font_page_test::TearDown(); }
  // Runs one line's words (plen of them); the end position it reports.
  static int run_line(const std::vector<int32_t>& words, int plen) {
    int line = 1, end = -1;
    do_pcode(line, words.data(), plen, end);
    return end;
  }
};

// MARKER p-code: the marker operand, then a zero word or a scale expression.
std::vector<int32_t> marker_line(int n, const char* scale) {
  std::vector<int32_t> words = {cmd_marker, pcode_constant, n};
  if (!scale) {
    words.push_back(0);
    return words;
  }
  int position = static_cast<int>(words.size());
  int type = 0;
  polish(scale, words, position, type);
  words.resize(static_cast<size_t>(position));
  return words;
}

TEST_F(Executor, MarkerScalesTheTextHeight) {
  g_move(2, 3);
  // The first marker of the page defines its procedures.
  std::string expected = fcircle_at_2_3;
  for (const char* scale : {static_cast<const char*>(nullptr), "2"}) {
    g_set_hei(scale ? 0.15 : 0.3);
    std::vector<int32_t> words = marker_line(3, scale);
    mark();
    EXPECT_EQ(run_line(words, static_cast<int>(words.size())), static_cast<int>(words.size()))
        << (scale ? scale : "no scale");
    EXPECT_EQ(since_mark(), expected) << (scale ? scale : "no scale");
    expected = fcircle_call;
  }
  // P-code cut short after the marker: scale 1, nothing read beyond the end.
  std::vector<int32_t> words = {cmd_marker, pcode_constant, 3};
  g_set_hei(0.3);
  mark();
  EXPECT_EQ(run_line(words, 3), 3);
  EXPECT_EQ(since_mark(), fcircle_call);
  settings.debug_flags = debug_inline_glyphs;
  mark();
  EXPECT_EQ(run_line(words, 3), 3);
  EXPECT_EQ(since_mark(), fcircle_at_2_3_inline);
}

// With a budget of two lines, the third line is passed over and ends nowhere.
TEST_F(Executor, ASpentLineBudgetPassesOverLines) {
  std::vector<int32_t> words = {cmd_amove, pcode_constant, 1, pcode_constant, 2};
  run_set_line_budget(2);
  EXPECT_EQ(run_line(words, static_cast<int>(words.size())), static_cast<int>(words.size()));
  EXPECT_EQ(run_line(words, static_cast<int>(words.size())), static_cast<int>(words.size()));
  EXPECT_EQ(run_line(words, static_cast<int>(words.size())), -1);
  executor_reset();
  EXPECT_EQ(run.lines_left, -1);
}

}  // namespace
