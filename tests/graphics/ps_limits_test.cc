/*
 * Checks the range tests that stand between a script's numbers and the PostScript output. The
 * first tests call the predicates and the arc reduction directly with values on both sides of each
 * limit. The page tests then drive the drawing calls with such values: a refused call writes
 * nothing, leaves the current point and settings as they were, and prints one message for the
 * current script line. That line is set by msg_line, so it has to be called before the drawing
 * whose message is checked.
 */
#include "graphics/ps_limits.h"

#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

TEST(PsLimits, NumbersMustBeFiniteAndWithinSinglePrecision) {
  for (double v : {0.0, -0.0, 1e-300, 1e37, -1e37, 123.456}) EXPECT_TRUE(ps_number_ok(v)) << v;
  // The limit lies between 1e37 and 1.1e37, somewhat below the largest single-precision number, so
  // 1e308 fails though it is a finite double.
  for (double v : {inf, -inf, nan, 1.1e37, -1e39, 1e308}) EXPECT_FALSE(ps_number_ok(v)) << v;
  EXPECT_FALSE(ps_numbers_ok({1, 2, nan}));
  EXPECT_TRUE(ps_numbers_ok({1, 2, 3}));
}

TEST(PsLimits, AMatrixNeedsEverySixEntriesInRange) {
  gmatrix m = {{{28, 0, 42}, {0, 28, 28}, {0, 0, 1}}};
  EXPECT_TRUE(ps_matrix_ok(m));
  // Covers the two upper rows, the six numbers a PostScript matrix holds; the bottom row stays 0 0
  // 1.
  for (size_t row = 0; row < 2; ++row)
    for (size_t col = 0; col < 3; ++col) {
      // A fresh copy each time, so exactly one entry is bad and the failure can be laid to it.
      gmatrix bad = m;
      bad[row][col] = nan;
      EXPECT_FALSE(ps_matrix_ok(bad)) << row << " " << col;
      bad[row][col] = 1e38;
      EXPECT_FALSE(ps_matrix_ok(bad)) << row << " " << col;
    }
}

TEST(PsLimits, PostScriptFontsTakeMatricesStretchingAtMostAThousandTimes) {
  constexpr double turn = 0.6;  // radians: the stretch does not depend on rotation
  // Scales first and rotates after, so the columns have lengths sx and sy whatever the angle. The
  // 5 and 7 are a shift that should not matter.
  auto scaled = [](double sx, double sy, double angle) {
    double c = std::cos(angle), s = std::sin(angle);
    return gmatrix{{{sx * c, -sy * s, 5}, {sx * s, sy * c, 7}, {0, 0, 1}}};
  };
  EXPECT_TRUE(ps_glyphs_in_range(scaled(28.35, 28.35, 0)));
  // The ratio of the two scales counts, not their size: 1e30 by 1e30 is a ratio of 1 and passes.
  EXPECT_TRUE(ps_glyphs_in_range(scaled(1e30, 1e30, turn)));
  EXPECT_TRUE(ps_glyphs_in_range(scaled(1000, 1, turn)));
  // A mirrored axis counts by its length, and 1999 / 2 = 999.5 is just within the limit.
  EXPECT_TRUE(ps_glyphs_in_range(scaled(-2, 1999, 0)));
  EXPECT_FALSE(ps_glyphs_in_range(scaled(1001, 1, turn)));
  EXPECT_FALSE(ps_glyphs_in_range(scaled(928857, 1.41732, 0)));
  EXPECT_FALSE(ps_glyphs_in_range(scaled(28, 2.8e-299, turn)));
  // A zero scale flattens the glyphs to a line and has no finite ratio.
  EXPECT_FALSE(ps_glyphs_in_range(scaled(1, 0, 0)));
  EXPECT_FALSE(ps_glyphs_in_range(scaled(nan, 1, 0)));
}

struct arc_case {
  double a1, a2;
  bool clockwise;
  double want1, want2;
};

class ReduceArc : public testing::TestWithParam<arc_case> {};

TEST_P(ReduceArc, KeepsTheEndAngleAndAtMostOneTurnMore) {
  const arc_case& c = GetParam();
  double a1 = c.a1, a2 = c.a2;
  // Both angles are changed in place, so copies are passed and the case stays intact.
  ps_reduce_arc(a1, a2, c.clockwise);
  EXPECT_EQ(a1, c.want1);
  EXPECT_EQ(a2, c.want2);
}

// Spans of less than two turns stay as they are, such as 700 degrees from -300 to 400. In the
// first long case the span is 2147483377, which leaves 217 after whole turns. One turn more makes
// 577, and -129 + 577 = 448, the same direction as -272. Clockwise from 0 to 1e7, the end is the
// same direction as -80, so a span of 80 is enough.
const arc_case arc_cases[] = {
    // Within range: written exactly as given.
    {0, 90, false, 0, 90},
    {90, 0, false, 90, 0},
    {-300, 400, false, -300, 400},
    {10, -700, true, 10, -700},
    // Spans of many turns: one turn plus the remainder, same end angle.
    {-2147483649.0, -272, false, -129, 448},
    {0, 1e7, false, 0, 640},
    {0, 1e7, true, 0, -80},
    {0, -1e7, true, 0, -640},
    // A span below the start turns forward, as PostScript's arc does.
    {1e5, 0, false, 280, 360},
    // Angles too large for single precision, with no span.
    {1e20, 1e20, false, std::fmod(1e20, 360.0), std::fmod(1e20, 360.0)},
};

INSTANTIATE_TEST_SUITE_P(Angles, ReduceArc, testing::ValuesIn(arc_cases));

using NumberLimits = page_test;

TEST_F(NumberLimits, ArcsBeyondTheDeviceRangeAreRefused) {
  open_page();
  // One user cm is 28.35 points: the range ends near 3527 cm.
  EXPECT_TRUE(ps_arc_in_range(3000, 0, 0));
  // 3527 cm is about 100,000 points: 3000 cm gives 85,050 and passes, 4000 cm gives 113,400. Each
  // of the three arguments is held to it, in either sign.
  EXPECT_FALSE(ps_arc_in_range(4000, 0, 0));
  EXPECT_FALSE(ps_arc_in_range(1, 4000, 0));
  EXPECT_FALSE(ps_arc_in_range(1, 0, -4000));
  close_page();
}

TEST(PsLimits, AStrokeTakesAtMostAMillionDashes) {
  // 1.2e5 / 0.12 is exactly a million and still passes; 1.21e5 / 0.12 is about 1,008,333 and does
  // not.
  EXPECT_TRUE(ps_dashes_ok(1.2e5, 0.12));
  EXPECT_TRUE(ps_dashes_ok(10, 1e-5));
  EXPECT_FALSE(ps_dashes_ok(1.21e5, 0.12));
  EXPECT_FALSE(ps_dashes_ok(1e10, 0.12));
  EXPECT_FALSE(ps_dashes_ok(10, 1e-6));
  EXPECT_FALSE(ps_dashes_ok(nan, 0.12));
  EXPECT_FALSE(ps_dashes_ok(inf, 0.12));
}

// Only a dashed line is refused: a solid line of any finite length is cheap
// to stroke.
TEST_F(NumberLimits, OnlyDashedPrimitivesOfTooManyDashesAreSkipped) {
  open_page();
  g_move(1, 1);
  g_line(1e9, 1);
  g_flush();
  EXPECT_NE(since_mark().find("1e+09 1 l \n"), std::string::npos) << since_mark();
  g_set_line_style("2");
  g_move(1, 1);
  mark();
  std::string out = capture_stdout([] {
    msg_line(6);
    g_line(1e9, 1);
    g_bezier(1, 2, 1e9, 2, 3, 3);
    g_box_stroke(0, 0, 2, 1e9);
    g_arcto(5, 1, 5, 1e9, 0.5);
    // A short dashed line after the refused ones must still be drawn, so a refusal does not stop
    // what follows.
    g_line(2, 2);
  });
  EXPECT_EQ(out, "=== \n6: Dashed line too long for its dash length, not drawn \n");
  EXPECT_EQ(since_mark().find("e+09"), std::string::npos) << since_mark();
  EXPECT_NE(since_mark().find("2 2 l \n"), std::string::npos) << since_mark();
  close_page();
}

TEST_F(NumberLimits, ALineReportsOnceHoweverOftenItIsRun) {
  open_page();
  mark();
  std::string out = capture_stdout([] {
    msg_line(7);
    for (int i = 0; i < 3; ++i) g_line(nan, 1);
    // A new current line makes the next refusal reportable again.
    msg_line(8);
    g_line(1, inf);
  });
  EXPECT_EQ(out,
            "=== \n7: Number {nan} not finite or too large for PostScript, not drawn \n"
            "=== \n8: Number {inf} not finite or too large for PostScript, not drawn \n");
  EXPECT_EQ(since_mark(), "");
  close_page();
}

TEST_F(NumberLimits, SkippedPrimitivesLeaveTheCurrentPoint) {
  open_page();
  g_move(2, 3);
  capture_stdout([] {
    // Each call has its bad number in another place: a coordinate, an end point, a radius. Had any
    // been carried out, the point would no longer be (2, 3).
    g_move(nan, 0);
    g_line(1e39, 0);
    g_bezier(0, 0, 1, 1, inf, 2);
    g_arcto(1, 1, 2, 0, nan);
  });
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  close_page();
}

TEST_F(NumberLimits, AnArcOfManyTurnsIsWrittenWithOneTurnAndTheRemainder) {
  open_page();
  g_move(5, 5);
  mark();
  g_arc(1, -2147483649.0, -272, 5, 5);
  // The pair worked out by the reduction reaches the file through g_arc itself.
  EXPECT_NE(since_mark().find("5 5 1 -129 448 arc \n"), std::string::npos) << since_mark();
  close_page();
}

TEST_F(NumberLimits, ATransformationOutOfRangeIsReportedAndDrawsNothingUntilRestored) {
  open_page();
  // The state saved here still has a usable matrix. Restoring it is what lets drawing resume
  // below.
  g_gsave();
  mark();
  std::string out = capture_stdout([] {
    msg_line(4);
    g_rotate(inf);
    g_move(1, 1);
    g_line(2, 2);
  });
  EXPECT_EQ(out,
            "=== \n4: Transformation not finite or too large, nothing drawn until restored \n");
  EXPECT_EQ(since_mark().find(" l \n"), std::string::npos) << since_mark();
  // A rotation by infinity would turn the matrix into nan, and none of that may reach the file.
  EXPECT_EQ(since_mark().find("nan"), std::string::npos) << since_mark();
  g_grestore();
  g_move(1, 1);
  g_line(2, 2);
  EXPECT_NE(since_mark().find("2 2 l \n"), std::string::npos) << since_mark();
  close_page();
}

TEST_F(NumberLimits, WidthsDashesAndHeightsOutOfRangeAreIgnored) {
  open_page();
  // Ordinary values come first, so the getters at the end can show that the refused ones did not
  // replace them.
  g_set_line_width(0.1);
  g_set_dash_len(0.5);
  g_set_hei(2);
  std::string out = capture_stdout([] {
    msg_line(3);
    g_set_line_width(inf);
    msg_line(4);
    // 1e36 would pass as a plain number, so dash lengths are held to a tighter limit.
    g_set_dash_len(1e36);
    msg_line(5);
    g_set_hei(nan);
  });
  EXPECT_EQ(out,
            "=== \n3: Line width {inf} not finite or too large, ignored \n"
            "=== \n4: Dash length {1e+36} not finite or too large, ignored \n"
            "=== \n5: Text height {nan} not finite or too large, ignored \n");
  double w, d, h;
  g_get_line_width(w);
  g_get_dash_len(d);
  g_get_hei(h);
  EXPECT_EQ(w, 0.1);
  EXPECT_EQ(d, 0.5);
  EXPECT_EQ(h, 2);
  close_page();
}

}  // namespace
