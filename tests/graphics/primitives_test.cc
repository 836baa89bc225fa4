/*
 * Draws with the line, arc, box and path calls on an open page and compares the exact PostScript
 * written, the current point and the accumulated bounds. Much turns on two modes. In immediate
 * mode lines gather into a pending path, flagged by g.xinline, which is stroked when something
 * else needs it finished; in path mode the pieces stay one path that the caller strokes, fills or
 * clips. The last part checks the justify codes on plain numbers, without a page.
 */
#include "graphics/primitives.h"

#include <gtest/gtest.h>

#include "graphics/gstate.h"
#include "graphics/page_fixture.h"

namespace {

using Primitives = page_test;

struct bounds {
  double x1, y1, x2, y2;
  bool operator==(const bounds&) const = default;
};

// Found by GoogleTest through the argument's type, so a failed comparison shows the corners rather
// than raw bytes.
void PrintTo(const bounds& b, std::ostream* os) {
  *os << "(" << b.x1 << ", " << b.y1 << ")-(" << b.x2 << ", " << b.y2 << ")";
}

bounds current_bounds() {
  bounds b;
  g_get_bounds(b.x1, b.y1, b.x2, b.y2);
  return b;
}

TEST_F(Primitives, TwoLinesAfterAMoveAreOnePathStrokedOnce) {
  open_page();
  g_move(1, 1);
  g_line(2, 1);
  g_line(2, 2);
  EXPECT_EQ(g.xinline, 1);
  // A new width must not reach lines already drawn, so the pending path is stroked before the
  // width is written.
  g_set_line_width(0.1);
  // The point appears twice: once from the move, once from the first line, which starts the path.
  // The second line just continues it.
  EXPECT_EQ(since_mark(), "1 1 m \n1 1 m \n2 1 l \n2 2 l \nstroke \n0.1 setlinewidth \n");
  EXPECT_EQ(g.xinline, 0);
}

TEST_F(Primitives, RelativeMovesAndLines) {
  open_page();
  g_move(1, 1);
  g_rmove(1, 2);
  // From (1, 1) the move leads to (2, 3), and the line on to (2 - 0.5, 3 + 0.25).
  g_rline(-0.5, 0.25);
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 1.5);
  EXPECT_EQ(y, 3.25);
  EXPECT_EQ(since_mark(), "1 1 m \n2 3 m \n2 3 m \n1.5 3.25 l \n");
}

TEST_F(Primitives, ClosepathInImmediateModeDrawsTheLastSideAndStrokes) {
  open_page();
  g_line(1, 0);
  g_line(1, 1);
  g_closepath();
  // The closing side is an ordinary line back to where the path began, here the origin, as nothing
  // moved the point after the page was opened.
  EXPECT_EQ(since_mark(), "0 0 m \n1 0 l \n1 1 l \n0 0 l \nstroke \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 0);
  EXPECT_EQ(g.xinline, 0);
}

TEST_F(Primitives, ClosepathInPathModeClosesTheSubpath) {
  open_page();
  g_set_path(1);
  g_move(2, 2);
  g_line(3, 2);
  g_line(3, 3);
  g_closepath();
  // In path mode moves are spelled moveto, the real closepath operator is written, and no stroke
  // follows.
  EXPECT_EQ(since_mark(), "2 2 moveto \n2 2 moveto \n3 2 l \n3 3 l \nclosepath \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 2);
}

TEST_F(Primitives, CirclesExtendTheBoundsButBoxesAndArcsDoNot) {
  open_page();
  g_init_bounds();
  g_move(2, 3);
  g_box_stroke(0, 0, 8, 8);
  g_box_fill(0, 0, 8, 8);
  g_arc(5, 0, 360, 2, 3);
  g_arcto(9, 9, 9, -9, 1);
  // Empty bounds are inside out, low at 1e30 and high at -1e30, so the first point that counts
  // sets both ends.
  EXPECT_EQ(current_bounds(), (bounds{1e30, 1e30, -1e30, -1e30}));
  g_move(2, 3);
  g_circle_stroke(0.5);
  EXPECT_EQ(current_bounds(), (bounds{1.5, 2.5, 2.5, 3.5}));
  g_circle_fill(1);
  // Centre (2, 3) with radius 1 reaches from (1, 2) to (3, 4) and swallows the smaller circle's
  // bounds.
  EXPECT_EQ(current_bounds(), (bounds{1, 2, 3, 4}));
}

TEST_F(Primitives, LinesAndCurvesExtendTheBounds) {
  open_page();
  g_init_bounds();
  g_move(1, 1);
  g_line(2, 3);
  EXPECT_EQ(current_bounds(), (bounds{1, 1, 2, 3}));
  g_move(-1, 0);
  // Only the end (0, 4) widens the earlier (1, 1)-(2, 3). Counting the control points would have
  // pushed the right edge to 6.
  g_bezier(5, 5, 6, 6, 0, 4);
  // Control points do not count; in immediate mode the start does not either.
  EXPECT_EQ(current_bounds(), (bounds{0, 1, 2, 4}));
  g_set_path(1);
  g_move(-2, 0);
  g_bezier(5, 5, 6, 6, 0, 5);
  EXPECT_EQ(current_bounds(), (bounds{-2, 0, 2, 5}));
}

TEST_F(Primitives, BoxInPathModeAddsAClosedSubpathAndMovesBack) {
  open_page();
  g_set_path(1);
  g_move(1, 1);
  mark();
  g_box_stroke(2, 2, 3, 4);
  // The move back to (1, 1) is part of the output, since closepath leaves PostScript's own point
  // at the box's corner.
  EXPECT_EQ(since_mark(), " 2 2 moveto 3 2 l 3 4 l 2 4 l closepath \n1 1 moveto \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

TEST_F(Primitives, SetPathTwiceChangesNothingTheSecondTime) {
  open_page();
  g_line(1, 1);
  // Entering path mode strokes the pending line first, or it would become part of the new path.
  g_set_path(1);
  EXPECT_EQ(since_mark(), "0 0 m \n1 1 l \nstroke \n");
  mark();
  g_line(2, 2);
  // Were this second call to act like the first, it would stroke the unfinished path; the flag
  // staying 1 shows that it does not.
  g_set_path(1);
  EXPECT_EQ(g.xinline, 1);
  g_set_path(0);
  int mode;
  g_get_path(mode);
  EXPECT_EQ(mode, 0);
  EXPECT_EQ(g.xinline, 0);
  // Leaving path mode strokes nothing.
  EXPECT_EQ(since_mark(), "1 1 moveto \n2 2 l \n");
}

TEST_F(Primitives, ArcInPathModeMakesNoMoves) {
  open_page();
  g_set_path(1);
  g_move(4, 4);
  mark();
  g_arc(1, 0, 90, 2, 2);
  g_narc(1, 90, 0, 2, 2);
  // Neither arc is preceded by a move, so PostScript joins it to the path by a straight line.
  EXPECT_EQ(since_mark(), "2 2 1 0 90 arc \n2 2 1 90 0 arcn \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(g.xinline, 1);
}

TEST_F(Primitives, ArcInImmediateModeEndsAtTheCentreWithALinePending) {
  open_page();
  g_move(2, 2);
  mark();
  g_arc(1, 90, 180, 2, 2);
  g_line(3, 2);
  g_flush();
  // The arc of radius 1 about (2, 2) starts at 90 degrees, hence the move to (2, 3). The move to
  // the centre after the stroke already begins the next path, so the line adds no second one.
  EXPECT_EQ(since_mark(), "2 3 m \n2 2 1 90 180 arc \nstroke \n2 2 m \n3 2 l \nstroke \n");
}

TEST_F(Primitives, ArctoRoundsTheCornerAndEndsAtTheSecondPoint) {
  open_page();
  // ARCTO 1 0 0 1 0.2 from (0, 0): the corner (1, 0), then on to (1, 1).
  g_arcto(1, 0, 1, 1, 0.2);
  g_line(0, 1);
  g_flush();
  EXPECT_EQ(since_mark(), "0 0 m \n1 0 1 1 0.2 arcto 1 1 l \n0 1 l \nstroke \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 0);
  EXPECT_EQ(y, 1);
}

// Points that differ only where PostScript cannot see it (below its smallest
// real, or past the six digits written) are one point to arcto: the corner
// is degenerate and drawn as its two lines.
TEST_F(Primitives, ArctoOnPointsEqualAsWrittenDrawsItsLines) {
  open_page();
  // 1e-320 is written as 0, which puts the corner on the starting point (0, 0).
  g_arcto(1e-320, 0, 5, 1, 1);
  g_move(1, 1);
  // In six digits 1.0000001 is 1, again the starting point.
  g_arcto(1.0000001, 1, 4, 4, 0.5);
  g_flush();
  EXPECT_EQ(since_mark(),
            "0 0 m \n0 0 l \n5 1 l \nstroke \n1 1 m \n1 1 m \n1 1 l \n4 4 l \nstroke \n");
}

TEST_F(Primitives, StrokeFillAndClipKeepThePath) {
  open_page();
  g_set_fill(0x0100FF00);
  g_stroke();
  g_fill();
  g_clip();
  // PostScript's stroke and fill use up the path, so each is wrapped in gsave and grestore. clip
  // leaves the path alone and needs no wrapping; inside a gsave its effect would be lost.
  EXPECT_EQ(since_mark(),
            "gsave \nstroke \ngrestore \ngsave \n0 1 0 setrgbcolor \nfill \n0 0 0 setrgbcolor "
            "\ngrestore \n"
            "clip \n");
}

TEST_F(Primitives, CharactersDoNotMoveTheCurrentPoint) {
  open_page();
  g_move(1, 2);
  g_char(1, 'a');
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
}

TEST_F(Primitives, BoxJustifiedAtItsCentre) {
  open_page();
  g_move(1, 1);
  // BOX 2 1 JUSTIFY CC at (1, 1).
  double x1 = 1, y1 = 1, x2 = 3, y2 = 2;
  // The box is 2 by 1, so centring shifts it left by 1 and down by 0.5, to (0, 0.5)-(2, 1.5).
  g_dojust(x1, y1, x2, y2, 0x11);
  g_box_stroke(x1, y1, x2, y2);
  EXPECT_EQ(since_mark(),
            "1 1 m \n newpath  0 0.5 moveto 2 0.5 l 2 1.5 l 0 1.5 l closepath \nstroke \n1 1 m \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
}

struct just_case {
  int just;
  bounds expected;
};

void PrintTo(const just_case& c, std::ostream* os) { *os << std::hex << "0x" << c.just; }

class Justify : public testing::TestWithParam<just_case> {};

TEST_P(Justify, ShiftsTheRectangle) {
  // The box of width 2 and height 1 at (1, 1).
  bounds b{1, 1, 3, 2};
  g_dojust(b.x1, b.y1, b.x2, b.y2, GetParam().just);
  EXPECT_EQ(b, GetParam().expected);
}

// The last hex digit shifts down and the one before it shifts left: 0 not at all, 1 by half the
// size, 2 by all of it. 0x10 moves x by 1 and 0x02 moves y by 1. A third digit changes nothing, so
// 0x121 acts as 0x21 and shifts by 2 and 0.5.
INSTANTIATE_TEST_SUITE_P(
    Codes, Justify,
    testing::Values(just_case{0x00, {1, 1, 3, 2}}, just_case{0x11, {0, 0.5, 2, 1.5}},
                    just_case{0x22, {-1, 0, 1, 1}}, just_case{0x10, {0, 1, 2, 2}},
                    just_case{0x02, {1, 0, 3, 1}}, just_case{0x100, {1, 1, 3, 2}},
                    just_case{0x121, {-1, 0.5, 1, 1.5}}));

}  // namespace
