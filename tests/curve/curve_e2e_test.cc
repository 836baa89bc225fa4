// CURVE through the real binary: the PostScript text of its Bezier segments,
// the rendered page, and the limit of 28 vectors.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

e2e_result run_script(const std::string& text) {
  return run_vux(
      {.args = {"fig"}, .files = {{"fig.vux", "size 10 12\n" + text}}, .stdin_closed = true});
}

// The whole console text of a run without complaints, so comparing r.out with it also checks that
// no message was printed.
const std::string writing = "\n Writing output to file (fig.ps) \n";

// What the page holds after the pen set-up of SIZE.
std::string drawing(const std::string& ps) {
  const std::string setup = "0 0 0 setrgbcolor \n0 0 m \n";
  size_t at = ps.find(setup);
  size_t end = ps.find("showpage \n");
  // Both marks must be found before the offsets are used. The failure comes back as text, so a
  // comparison that fails shows the whole PostScript.
  if (at == std::string::npos || end == std::string::npos) return "(no page) " + ps;
  return ps.substr(at + setup.size(), end - at - setup.size());
}

// A count of 0 gives the bare word "curve". The text ends in a newline, which the limit test takes
// off again to match the echoed line.
std::string vectors(int count, const char* vector = " 1 0") {
  std::string text = "curve";
  for (int i = 0; i < count; ++i) text += vector;
  return text + "\n";
}

TEST(CurveText, FourEqualVectorsDrawTwoStraightSegments) {
  e2e_result r = run_script("amove 2 2\n" + vectors(4) + "rline 0 1\n");
  EXPECT_EQ(r.out, writing);
  // Through (2, 2), (3, 2) and (4, 2); the line after it starts at (4, 2).
  EXPECT_EQ(drawing(r.file("fig.ps")),
            "2 2 m \n"
            "2 2 moveto 2.5 2 2.5 2 3 2 curveto \nstroke \n"
            "3 2 moveto 3.5 2 3.5 2 4 2 curveto \n4 3 l \nstroke \n");
}

TEST(CurveText, TheFirstAndLastVectorsSetTheDirections) {
  e2e_result r = run_script("amove 1 1\ncurve 0 1 1 0 0 -1\n");
  // Each control point lies a quarter of the sum of the two adjoining vectors from its end. At the
  // start that is (1, 1) + ((0, 1) + (1, 0)) / 4 = (1.25, 1.25).
  EXPECT_EQ(drawing(r.file("fig.ps")),
            "1 1 m \n1 1 moveto 1.25 1.25 1.75 1.25 2 1 curveto \nstroke \n");
}

TEST(CurveText, TwoVectorsOrFewerDrawNothing) {
  e2e_result plain = run_script("amove 3 3\nrline 0 1\n");
  for (int n = 0; n <= 2; ++n) {
    e2e_result r = run_script("amove 3 3\n" + vectors(n) + "rline 0 1\n");
    EXPECT_EQ(r.out, writing);
    // Comparing whole files shows that the current point stayed put as well: the rline after the
    // curve starts at (3, 3) in both scripts.
    EXPECT_EQ(r.file("fig.ps"), plain.file("fig.ps")) << n;
  }
}

TEST(CurveLimit, PastTwentyEightVectorsTheRestIsRefusedOnce) {
  for (int n : {29, 30}) {
    std::string line = vectors(n);
    e2e_result r = run_script("amove 1 1\n" + line + "rline 0 1\n");
    EXPECT_EQ(r.status, 0);
    // The echo is compared without the line's own newline, because the expected text adds one
    // after it.
    line.pop_back();
    EXPECT_EQ(r.out, writing + "=== " + line + "\n3: Too many param in curve\n");
    std::string ps = drawing(r.file("fig.ps"));
    // The first 28 vectors: 26 segments, from (1, 1) to (27, 1).
    EXPECT_EQ(count_of(ps, "curveto"), 26u) << n;
    // The 28th vector still sets the end direction of the last segment, and the rline goes on from
    // (27, 1).
    EXPECT_NE(ps.find("26 1 moveto 26.5 1 26.5 1 27 1 curveto \n27 2 l \n"), std::string::npos)
        << ps;
  }
}

TEST(CurveLimit, TwentyEightVectorsAreTakenWhole) {
  e2e_result r = run_script("amove 1 1\n" + vectors(28) + "rline 0 1\n");
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(count_of(drawing(r.file("fig.ps")), "curveto"), 26u);
}

TEST(CurvePage, InkLiesAlongTheCurve) {
  // One segment from (2, 5) to (6, 5) with control points (3, 6) and (5, 6):
  // its middle is at (4, 5.75), above the chord.
  e2e_result r = run_script("set lwidth 0.05\namove 2 5\ncurve 0 4 4 0 0 -4\n");
  EXPECT_NE(drawing(r.file("fig.ps")).find("2 5 moveto 3 6 5 6 6 5 curveto \n"), std::string::npos)
      << r.file("fig.ps");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // At t = 0.15 the curve is at about (2.51, 5.38), and t = 0.85 mirrors it about x = 4.
  for (auto [x, y] : {std::pair{2.0, 5.0}, {4.0, 5.75}, {6.0, 5.0}, {2.5, 5.38}, {5.5, 5.38}})
    EXPECT_TRUE(user_ink_near(page, x, y)) << x << " " << y;
  // The first point is the middle of the chord: ink there would mean a straight line was drawn.
  // The next lies above the control points, which the curve cannot reach.
  for (auto [x, y] : {std::pair{4.0, 5.0}, {4.0, 6.5}, {2.0, 6.0}, {6.0, 4.0}, {7.0, 5.0}})
    EXPECT_FALSE(user_ink_near(page, x, y)) << x << " " << y;
}

TEST(CurvePage, StraightSegmentsInkTheAxisBetweenTheirEnds) {
  e2e_result r = run_script("set lwidth 0.05\namove 2 2\n" + vectors(4));
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  for (double x : {2.2, 2.5, 3.0, 3.5, 3.8}) EXPECT_TRUE(user_ink_near(page, x, 2, 1)) << x;
  // Ink here would mean that the first or last vector was drawn as a step instead of just giving a
  // direction.
  for (double x : {1.5, 4.5}) EXPECT_FALSE(user_ink_near(page, x, 2)) << x;
  EXPECT_FALSE(user_ink_near(page, 3, 2.5));
}

}  // namespace
