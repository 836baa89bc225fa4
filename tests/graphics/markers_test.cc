// Markers drawn on a page with the real font data: the exact text of a font
// marker, centring at first use, redefinition, subroutine markers through the
// evaluator's hook, the MARKER operands, and bad numbers.
#include "graphics/markers.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/marker_texts.h"
#include "graphics/primitives.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "language/subroutines.h"
#include "text/font_table.h"
#include "text/font_wiring.h"

namespace {

// One call as the fake received it: the slot passed in, then the two arguments in the order they
// were pushed, size before value.
struct sub_call_record {
  int slot = 0;
  std::vector<double> arguments;
};
std::vector<sub_call_record> sub_calls;

// Stands in for the interpreter's sub_call: takes two arguments, draws a
// line away from the marker point and pushes a result.
void fake_sub_call(int slot, eval_stack& stack, int& type) {
  // The stack pointer indexes the top entry itself, so the first argument lies at sp - 1 and the
  // second at sp. Both are read before the pop below.
  sub_calls.push_back({slot,
                       {stack.numbers[static_cast<size_t>(stack.sp) - 1],
                        stack.numbers[static_cast<size_t>(stack.sp)]}});
  stack.sp -= 2;
  // Leaves the current point one unit up and to the right, so a later check that the point is
  // unchanged proves that drawing the marker put it back.
  g_rline(1, 1);
  // Two arguments popped and one result pushed leave the stack one lower than at the call. The
  // result is there for the marker code to take off again.
  stack.push_number(0);
  type = 1;
}

class Markers : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    // Subroutines and markers live in tables that outlast a test. Both are emptied and the
    // built-ins set up anew, so the first marker a test defines gets the number after the 41
    // built-ins.
    sub_clear();
    marker_table_reset();
    marker_table_keep_builtins();
    // The list is a global, so records of an earlier test would otherwise be counted in this one.
    sub_calls.clear();
  }
  void TearDown() override {
    font_page_test::TearDown();
    marker_table_reset();
    sub_clear();
  }
  // Compares exactly, without a tolerance: a marker has to restore the saved point, not arrive
  // near it by moving back.
  static void expect_point(double x, double y) {
    double cx, cy;
    g_get_xy(cx, cy);
    EXPECT_EQ(cx, x);
    EXPECT_EQ(cy, y);
  }
};

TEST_F(Markers, FcircleAtSizePointThreeIsVuxmarkFourAtPointTwoOneOffsetByHalf) {
  // Runs the same drawing twice on separate pages, first with markers as page procedures, then
  // with the glyphs written inline.
  for (bool written_inline : {false, true}) {
    settings.debug_flags = written_inline ? debug_inline_glyphs : 0;
    open_page();
    g_set_hei(0.5);
    g_move(2, 3);
    mark();
    g_marker(cvtmarker("FCIRCLE"), 0.3);
    EXPECT_EQ(since_mark(), written_inline ? fcircle_at_2_3_inline : fcircle_at_2_3);
    double hei;
    g_get_hei(hei);
    EXPECT_EQ(hei, 0.5);
    expect_point(2, 3);
    // The second marker on the page costs just a call in procedure form, as the definition is
    // already there. Inline, the whole text is written again.
    mark();
    g_marker(cvtmarker("FCIRCLE"), 0.3);
    EXPECT_EQ(since_mark(), written_inline ? fcircle_at_2_3_inline : fcircle_call)
        << "the procedures are written once a page";
    close_page();
  }
}

TEST_F(Markers, EveryBuiltInLeavesThePointAndTheHeightAndReportsNothing) {
  open_page();
  g_set_hei(0.7);
  g_move(4, 5);
  std::string shown = capture_stdout([] {
    for (int n = 1; n <= 41; ++n) g_marker(n, 0.4);
  });
  EXPECT_EQ(shown, "");
  double hei;
  g_get_hei(hei);
  EXPECT_EQ(hei, 0.7);
  expect_point(4, 5);
  // Marker numbers start at 1 and the table at 0, hence n - 1. A font above 0 shows that drawing
  // has looked the font up.
  for (int n = 1; n <= 41; ++n) EXPECT_GT(markers.fonts[static_cast<size_t>(n - 1)].font, 0) << n;
}

TEST_F(Markers, AZapfDingbatsMarkerIsCentredByItsBoxOnceAndForAll) {
  open_page();
  int plane = cvtmarker("PLANE");
  // A reference, not a copy: the font is -1 before the first use, and the checks below read what
  // drawing has filled in.
  const font_marker& m = markers.fonts[static_cast<size_t>(plane - 1)];
  ASSERT_EQ(m.font, -1);
  g_move(5, 5);
  mark();
  g_marker(plane, 2);
  std::string first = since_mark();
  double x1, y1, x2, y2;
  // Character 40 is octal 50, the \50 in the expected text.
  font_char_bbox(cvtfont("PSZD"), 40, x1, y1, x2, y2);
  EXPECT_EQ(m.font, cvtfont("PSZD"));
  // The offset is minus the middle of the character's box at size 1. The procedure multiplies it
  // by the marker size, so one stored pair serves every size.
  EXPECT_DOUBLE_EQ(m.dx, -(x1 + x2) / 2);
  EXPECT_DOUBLE_EQ(m.dy, -(y1 + y2) / 2);
  // A procedure that shows the character from the offset point and begins a
  // new path at the marker's point, as a move there does.
  char expected[192];
  // With 2 on the stack, currentpoint and the roll leave x, y, 2. Each offset is then multiplied
  // by a copy of the 2 for rmoveto, which leaves x and y at the bottom for the move back.
  std::snprintf(expected, sizeof expected,
                "/M1 {currentpoint 3 -1 roll dup %g mul 1 index %g mul rmoveto "
                "/ZapfDingbats f (\\50) s m} bind def \n2 M1 \n",
                m.dx, m.dy);
  EXPECT_EQ(first, expected);
  mark();
  g_marker(plane, 2);
  EXPECT_EQ(since_mark(), "2 M1 \n") << "the procedure is written once, the offsets kept";
  expect_point(5, 5);
  // Written inline the character is shown from the offset point, its font
  // selected once.
  settings.debug_flags = debug_inline_glyphs;
  g_set_hei(1);
  mark();
  g_marker(plane, 2);
  std::snprintf(expected, sizeof expected, "%g %g m \n(\\50) s 5 5 m \n", 5 + 2 * m.dx,
                5 + 2 * m.dy);
  EXPECT_EQ(since_mark(), expected) << "the marker's procedure selected the font";
  g_move(4, 4);
  mark();
  // DOT at size 2 is drawn with its font at 6, three times the size, and its offsets grow alike:
  // the start is 4 - 0.75 = 3.25 across and 4 - 0.261 = 3.739 up.
  g_marker(cvtmarker("DOT"), 2);
  std::snprintf(expected, sizeof expected, "%g %g m \n 6.000000 /Times-Roman f (\\56) s 4 4 m \n",
                4 - 0.125 * 6, 4 - 0.0435 * 6);
  EXPECT_EQ(since_mark(), expected);
}

TEST_F(Markers, ADefinitionWithABuiltInNameWinsAndIsCentred) {
  g_defmarker("FCIRCLE", "RM", 'A', 0, 0, 1, true);
  int n = cvtmarker("FCIRCLE");
  // 42 is the first number after the built-ins, so the lookup prefers the new definition to the
  // built-in of the same name.
  EXPECT_EQ(n, 42);
  open_page();
  g_move(1, 1);
  mark();
  g_marker(n, 1);
  double x1, y1, x2, y2;
  font_char_bbox(1, 'A', x1, y1, x2, y2);
  char expected[160];
  std::snprintf(expected, sizeof expected,
                "/M1 {currentpoint 3 -1 roll dup %g mul 1 index %g mul rmoveto "
                "/Times-Roman f (A) s m} bind def \n1 M1 \n",
                -(x1 + x2) / 2, -(y1 + y2) / 2);
  EXPECT_EQ(since_mark(), expected);
  settings.debug_flags = debug_inline_glyphs;
  mark();
  g_marker(n, 2);
  // At size 2 the halves cancel: 1 + 2 * -(x1 + x2) / 2 is 1 - (x1 + x2).
  std::snprintf(expected, sizeof expected, "%g %g m \n 2.000000 /Times-Roman f (A) s 1 1 m \n",
                1 - (x1 + x2), 1 - (y1 + y2));
  EXPECT_EQ(since_mark(), expected);
}

TEST_F(Markers, ASubroutineMarkerCallsItsSubroutineWithSizeAndValue) {
  language_hooks.sub_call = fake_sub_call;
  g_defmarker_sub("BLOB", "DRAWBLOB");
  open_page();
  g_move(2, 2);
  // Subroutine markers are numbered downwards from -1. The subroutine is looked up when the marker
  // is drawn, so the complaint comes here, and defining it later is enough to make the same marker
  // work.
  std::string shown = capture_stdout([] { g_marker_value(-1, 0.5, 7); });
  EXPECT_EQ(shown, "0: You MUST define the sub before defining the marker\n");
  EXPECT_TRUE(sub_calls.empty());
  // Another subroutine goes first, so the slot check does not rest on DRAWBLOB being the first one
  // defined.
  sub_define("OTHER");
  int slot = sub_define("DRAWBLOB");
  int sp = value_stack.sp;
  shown = capture_stdout([] {
    g_marker_value(-1, 0.5, 7);
    g_marker(-1, 0.25);
  });
  EXPECT_EQ(shown, "");
  ASSERT_EQ(sub_calls.size(), 2u);
  EXPECT_EQ(sub_calls[0].slot, slot);
  EXPECT_EQ(sub_calls[0].arguments, (std::vector<double>{0.5, 7}));
  // Without a value of its own, a marker passes 1.
  EXPECT_EQ(sub_calls[1].arguments, (std::vector<double>{0.25, 1}));
  // The result pushed by the fake has been taken off again.
  EXPECT_EQ(value_stack.sp, sp);
  expect_point(2, 2);
}

TEST_F(Markers, WithoutTheRunTimeCallASubroutineMarkerDrawsNothing) {
  language_hooks.sub_call = language_hook_defaults.sub_call;
  g_defmarker_sub("BLOB", "DRAWBLOB");
  sub_define("DRAWBLOB");
  open_page();
  g_move(2, 2);
  mark();
  EXPECT_EQ(capture_stdout([] { g_marker(-1, 1); }), "");
  // What remains is the move back to the marker's point.
  EXPECT_EQ(since_mark(), "2 2 m \n");
}

TEST_F(Markers, AMarkerOfSizeZeroDrawsNothing) {
  open_page();
  g_set_hei(0.5);
  g_move(2, 3);
  mark();
  std::string shown = capture_stdout([] { g_marker(cvtmarker("FCIRCLE"), 0); });
  EXPECT_EQ(shown, "0: ========================************ HEIGHT SET TO ZERO\n");
  EXPECT_EQ(since_mark(), "");
  double hei;
  g_get_hei(hei);
  EXPECT_EQ(hei, 0.5);
  expect_point(2, 3);
}

TEST_F(Markers, NumbersOfNoMarkerAreReported) {
  g_defmarker_sub("BLOB", "DRAWBLOB");
  open_page();
  mark();
  std::string shown = capture_stdout([] {
    // With 41 built-ins and one subroutine marker, 42 and -2 are the nearest numbers out of range
    // on either side. 0 belongs to neither kind.
    for (int n : {0, 42, -2, 70000}) g_marker(n, 1);
  });
  EXPECT_EQ(
      shown,
      "0: Invalid marker number 0 \n0: Invalid marker number 42 \n0: Invalid marker number -2 \n"
      "0: Invalid marker number 70000 \n");
  EXPECT_EQ(since_mark(), "");
}

}  // namespace
