// curve_command on p-code built here, drawing onto an open page.
#include "curve/curve.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/gstate.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "language/eval.h"
#include "language/pcode.h"
#include "language/polish.h"

namespace {

using Curve = page_test;

// Appends one number item to the p-code. polish starts writing at position and moves it on; the
// resize then keeps exactly the words up to there, so the next item follows directly.
// std::to_string gives six decimals, enough for the values used here.
void put_number(std::vector<int32_t>& words, double value) {
  int position = static_cast<int>(words.size());
  int type = item_type_number;
  polish(std::to_string(value), words, position, type);
  words.resize(static_cast<size_t>(position));
}

// The items of "curve" with these vectors, and the closing word.
std::vector<int32_t> curve_words(const std::vector<std::pair<double, double>>& vectors) {
  std::vector<int32_t> words;
  for (auto [x, y] : vectors) {
    // Each vector is a marker word followed by the items of x and y.
    words.push_back(curve_point);
    put_number(words, x);
    put_number(words, y);
  }
  words.push_back(curve_end);
  return words;
}

TEST_F(Curve, ReadsUpToTheClosingWordAndEndsOnTheLastCurvePoint) {
  open_page();
  g_move(0, 0);
  std::vector<int32_t> words = curve_words({{1, 0}, {1, 0}, {1, 0}, {1, 0}});
  int cp = 0;
  std::string console =
      capture_stdout([&] { curve_command(words.data(), cp, static_cast<int>(words.size())); });
  EXPECT_EQ(console, "");
  // cp is left on the closing word itself, not past it.
  EXPECT_EQ(words[static_cast<size_t>(cp)], curve_end);
  double x, y;
  g_get_xy(x, y);
  // Only the two middle vectors move the point: 0 + 1 + 1 = 2.
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 0);
  // The last segment has no stroke yet, since its path is still open when the text is taken.
  EXPECT_EQ(since_mark(),
            "0 0 m \n0 0 moveto 0.5 0 0.5 0 1 0 curveto \nstroke \n1 0 moveto 1.5 0 1.5 0 2 0 "
            "curveto \n");
}

TEST_F(Curve, TheTwentyNinthVectorIsLeftUnread) {
  open_page();
  g_move(0, 0);
  // Equal vectors make all items the same length, which the check of cp below relies on.
  std::vector<std::pair<double, double>> vectors(40, {0.5, 0.25});
  std::vector<int32_t> words = curve_words(vectors);
  int cp = 0;
  std::string console =
      capture_stdout([&] { curve_command(words.data(), cp, static_cast<int>(words.size())); });
  EXPECT_EQ(console, "0: Too many param in curve\n");
  // Every item is as long as the first: cp stops on the marker of item 29.
  std::vector<int32_t> one = curve_words({{0.5, 0.25}});
  // The closing word is taken off the length of a one-vector line, which leaves the length of one
  // item; 28 of them were read.
  EXPECT_EQ(cp, 28 * static_cast<int>(one.size() - 1));
  EXPECT_EQ(words[static_cast<size_t>(cp)], curve_point);
  double x, y;
  g_get_xy(x, y);
  // Of the 28 vectors read, 26 are steps: 26 * 0.5 = 13 and 26 * 0.25 = 6.5.
  EXPECT_DOUBLE_EQ(x, 13);
  EXPECT_DOUBLE_EQ(y, 6.5);
}

TEST_F(Curve, InAPathTheSegmentsJoinOnePath) {
  open_page();
  g_move(1, 1);
  g_set_path(1);
  // Marking after the path mode is set keeps the opening move out of the text compared below.
  mark();
  std::vector<int32_t> words = curve_words({{0, 1}, {1, 0}, {1, 0}, {0, -1}});
  int cp = 0;
  curve_command(words.data(), cp, static_cast<int>(words.size()));
  // Inside a path there is neither a moveto nor a stroke between segments. At the joint (2, 1) the
  // control points are 1.5 and 2.5 along y = 1, so the curve passes through it smoothly.
  EXPECT_EQ(since_mark(), "1.25 1.25 1.5 1 2 1 curveto \n2.5 1 2.75 1.25 3 1 curveto \n");
}

TEST_F(Curve, AShortLineReadsNoFurtherThanItsEnd) {
  open_page();
  g_move(1, 1);
  std::vector<int32_t> words = curve_words({{1, 0}, {1, 0}, {1, 0}});
  words.pop_back();  // no closing word
  // The words now stop right after a marker, so reading its x and y would run past the end.
  words.push_back(curve_point);
  int cp = 0;
  curve_command(words.data(), cp, static_cast<int>(words.size()));
  // Reading stops exactly at the given length, with no closing word to stop it.
  EXPECT_EQ(cp, static_cast<int>(words.size()));
  // The marker without its operands counts as the vector (0, 0).
  EXPECT_EQ(since_mark(),
            "1 1 m \n1 1 moveto 1.5 1 1.5 1 2 1 curveto \nstroke \n2 1 moveto 2.5 1 2.75 1 3 1 "
            "curveto \n");
}

}  // namespace
