/*
 * Drives the drawing state of a page and checks it through the getters, through the structures g
 * and gcore, and through the PostScript text written since a mark. Apart from the grey levels, the
 * tests open a page first, which sets the defaults and the starting matrix. The save and restore
 * tests compare both the restored values and the text that brings PostScript back in line with
 * them.
 */
#include "graphics/gstate.h"

#include <gtest/gtest.h>

#include <cmath>

#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/hooks.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"

namespace {

using GraphicsState = page_test;

constexpr double cm = 72 * 0.393701;  // device points per user unit after the set-up

TEST_F(GraphicsState, ClearSetsTheDefaults) {
  open_page();
  EXPECT_EQ(g.fontn, 1);
  EXPECT_EQ(g.hei, 1.0);
  EXPECT_EQ(g.color, color_black);
  EXPECT_EQ(g.fill, color_black);
  EXPECT_EQ(g.lwidth, 0);
  EXPECT_EQ(g.dashlen, 0.04);
  EXPECT_EQ(g.just, 0x100);
  EXPECT_EQ(g.xinline, 0);
  EXPECT_EQ(g.inpath, 0);
  EXPECT_STREQ(g.lstyle, "1");
  EXPECT_EQ(gcore.font_width, -1.0);
  EXPECT_FALSE(gcore.identity);
  double x, y;
  g_dev(0, 0, x, y);
  EXPECT_NEAR(x, 1.5 * cm, 1e-9);
  EXPECT_NEAR(y, 1.01 * cm, 1e-9);
}

TEST_F(GraphicsState, OpenWithZeroSizeUsesTenByTen) {
  // One zero dimension replaces both, so the height 7.9 is dropped too; the message shows it cut
  // to 7.
  open_page(0, 7.9);
  EXPECT_EQ(open_console.substr(0, 48), "0: G_OPEN, Width or height was zero w=0, h=7\n\n W");
  double w, h;
  g_get_usersize(w, h);
  EXPECT_EQ(w, 10);
  EXPECT_EQ(h, 10);
}

TEST_F(GraphicsState, OpenTwiceDoesNothingTheSecondTime) {
  open_page();
  g_move(3, 3);
  g_open(20, 20);
  EXPECT_EQ(since_mark(), "3 3 m \n");
  double w, h;
  g_get_usersize(w, h);
  EXPECT_EQ(w, 10);
}

TEST_F(GraphicsState, OpenCallsTheFontHooks) {
  // Static because the hook lambdas capture nothing; it is cleared since it outlives a single run
  // of the test.
  static std::vector<std::string> calls;
  calls.clear();
  graphics_hooks.font_free_memory = [] { calls.push_back("free"); };
  graphics_hooks.text_active_reset = [] { calls.push_back("active"); };
  graphics_hooks.font_load = [](int n) { calls.push_back("load " + std::to_string(n)); };
  open_page();
  g_set_font(0);
  g_set_font(7);
  int n;
  g_get_font(n);
  EXPECT_EQ(n, 7);
  // Opening loads default font 1 after the two resets. Setting font 0 adds no call, so load 7
  // follows directly.
  EXPECT_EQ(calls, (std::vector<std::string>{"free", "active", "load 1", "load 7"}));
}

TEST_F(GraphicsState, RotationIsAboutTheCurrentPoint) {
  open_page();
  g_move(2, 3);
  double before_x, before_y;
  g_dev(2, 3, before_x, before_y);
  g_rotate(90);
  double x, y;
  g_dev(2, 3, x, y);
  EXPECT_NEAR(x, before_x, 1e-6);
  EXPECT_NEAR(y, before_y, 1e-6);
  // A line along user x now goes up the page.
  double ex, ey;
  g_dev(3, 3, ex, ey);
  EXPECT_NEAR(ex, before_x, 1e-6);
  EXPECT_NEAR(ey, before_y + cm, 1e-6);
}

TEST_F(GraphicsState, ScaleAfterRotationStretchesAlongTheRotatedAxes) {
  open_page();
  g_move(2, 3);
  g_rotate(30);
  double px, py;
  g_dev(2, 3, px, py);
  g_scale(2, 1);
  EXPECT_NEAR(gcore.base_angle, 30, 1e-6);
  double x, y;
  g_dev(2, 3, x, y);
  EXPECT_NEAR(x, px, 1e-6);
  EXPECT_NEAR(y, py, 1e-6);
  // The images of the user's unit vectors show the order: x is 2 cm long and still at 30 degrees,
  // y keeps 1 cm at 120. Stretching along the page's axes would spoil the right angle between
  // them.
  double ax, ay, bx, by;
  g_rdev(1, 0, ax, ay);
  g_rdev(0, 1, bx, by);
  EXPECT_NEAR(std::hypot(ax, ay), 2 * cm, 1e-5);
  EXPECT_NEAR(std::atan2(ay, ax) * 180 / M_PI, 30, 1e-5);
  EXPECT_NEAR(std::hypot(bx, by), cm, 1e-5);
  EXPECT_NEAR(std::atan2(by, bx) * 180 / M_PI, 120, 1e-5);
}

TEST_F(GraphicsState, ConversionsRoundTrip) {
  open_page();
  g_move(1, 2);
  g_rotate(33);
  g_scale(1.5, 0.5);
  g_translate(-2, 4);
  double dx, dy, x, y;
  g_dev(3.25, -1.5, dx, dy);
  g_undev(dx, dy, x, y);
  EXPECT_NEAR(x, 3.25, 1e-9);
  EXPECT_NEAR(y, -1.5, 1e-9);
  g_rdev(1, 1, dx, dy);
  g_rundev(dx, dy, x, y);
  EXPECT_NEAR(x, 1, 1e-9);
  EXPECT_NEAR(y, 1, 1e-9);
}

TEST_F(GraphicsState, FlatMatrixIsReported) {
  open_page();
  // The first two rows are equal, so the determinant 1*1 - 1*1 is 0 and no inverse exists; the
  // outputs must keep 7 and 8.
  gmatrix flat = {{{1, 1, 0}, {1, 1, 0}, {0, 0, 1}}};
  g_set_matrix(flat);
  double x = 7, y = 8;
  EXPECT_EQ(capture_stdout([&] { g_undev(1, 1, x, y); }),
            "0: Image matrix FLAT, a 1D world, giving up \n");
  EXPECT_EQ(x, 7);
  EXPECT_EQ(y, 8);
}

TEST_F(GraphicsState, TheBoundingBoxSurvivesARotation) {
  open_page();
  g_init_bounds();
  g_move(1, 1);
  g_line(3, 2);
  double x1, y1, x2, y2;
  g_get_bounds(x1, y1, x2, y2);
  EXPECT_EQ(x1, 1);
  EXPECT_EQ(y2, 2);
  g_move(1, 1);
  g_rotate(90);
  // The user point (1, 1) stays put; (3, 2) lies at user (2, -1) now.
  g_get_bounds(x1, y1, x2, y2);
  // Measured from (1, 1), the old corners lie at (0, 0), (2, 0), (0, 1) and (2, 1). The quarter
  // turn makes (x, y) into (y, -x), giving x offsets 0 to 1 and y offsets -2 to 0.
  EXPECT_NEAR(x1, 1, 1e-6);
  EXPECT_NEAR(y1, -1, 1e-6);
  EXPECT_NEAR(x2, 2, 1e-6);
  EXPECT_NEAR(y2, 1, 1e-6);
}

TEST_F(GraphicsState, AnEmptyBoxStaysEmpty) {
  open_page();
  g_init_bounds();
  g_rotate(45);
  double x1, y1, x2, y2;
  g_get_bounds(x1, y1, x2, y2);
  // An empty box is an inverted one, so the first point becomes both its corners. Converting these
  // limits on a rotation would produce a huge box that no longer counts as empty.
  EXPECT_EQ(x1, 1e30);
  EXPECT_EQ(y1, 1e30);
  EXPECT_EQ(x2, -1e30);
  EXPECT_EQ(y2, -1e30);
  g_update_bounds(2, -3);
  g_get_bounds(x1, y1, x2, y2);
  EXPECT_EQ(x1, 2);
  EXPECT_EQ(x2, 2);
  EXPECT_EQ(y1, -3);
  EXPECT_EQ(y2, -3);
}

TEST_F(GraphicsState, IgnoredSettings) {
  open_page();
  g_set_color(0x01FF0000);
  g_set_line_width(0.1);
  g_set_hei(0.7);
  g_set_dash_len(0.2);
  mark();
  std::string shown = capture_stdout([] {
    // Colour 0 means no change, not black, which is 0x01000000. Zero height is the one refusal
    // here that prints a message.
    g_set_color(0);
    g_set_line_width(-1);
    g_set_hei(0);
    g_set_dash_len(0);
  });
  EXPECT_EQ(shown, "0: ========================************ HEIGHT SET TO ZERO\n");
  EXPECT_EQ(since_mark(), "");
  uint32_t c;
  double w, h, d;
  g_get_color(c);
  g_get_line_width(w);
  g_get_hei(h);
  g_get_dash_len(d);
  EXPECT_EQ(c, 0x01FF0000u);
  EXPECT_EQ(w, 0.1);
  EXPECT_EQ(h, 0.7);
  EXPECT_EQ(d, 0.2);
  g_set_hei(-2);
  g_get_hei(h);
  EXPECT_EQ(h, -2);
}

TEST_F(GraphicsState, InvalidCapAndJoinAreReportedAndClamped) {
  open_page();
  std::string shown = capture_stdout([] {
    g_set_line_cap(3);
    g_set_line_join(-1);
  });
  EXPECT_EQ(
      shown,
      "0: Invalid line cap, {3}, valid numbers are \n0: \t0= butt, 1=round, 2=projecting square \n"
      "0: Invalid line join, {-1}, valid numbers are \n0: \t0= mitre, 1=round, 2=bevel \n");
  EXPECT_EQ(since_mark(), "2 setlinecap \n0 setlinejoin \n");
  int cap, join;
  g_get_line_cap(cap);
  g_get_line_join(join);
  EXPECT_EQ(cap, 2);
  EXPECT_EQ(join, 0);
}

TEST_F(GraphicsState, LineStyleKeepsEightCharacters) {
  open_page();
  g_set_line_style("1234567890");
  std::string s;
  g_get_line_style(s);
  EXPECT_EQ(s, "12345678");
  // Each digit is multiplied by the dash length, 0.04 by default: 2 gives 0.08 and 8 gives 0.32.
  EXPECT_EQ(since_mark(), "[0.04 0.08 0.12 0.16 0.2 0.24 0.28 0.32 ] 0 setdash \n");
}

TEST_F(GraphicsState, GreyLevels) {
  EXPECT_EQ(g_grey(0), 0x01000000u);
  EXPECT_EQ(g_grey(1), 0x01FFFFFFu);
  // 0.5 * 255 is 127.5, cut to 127 or 7F.
  EXPECT_EQ(g_grey(0.5), 0x017F7F7Fu);
  EXPECT_EQ(g_grey(1.5), 0x01FFFFFFu);
  EXPECT_EQ(g_grey(-1), 0x01000000u);
}

TEST_F(GraphicsState, TheSameMatrixIsWrittenOnlyOnce) {
  open_page();
  gmatrix m = g.image;
  m[0][2] += 10;
  g_set_matrix(m);
  g_set_matrix(m);
  g_translate(0, 0);
  // Three calls, one umatrix: 42.5197 + 10 is 52.5197, and the repeat and the zero move write
  // nothing.
  EXPECT_EQ(since_mark(), " [28.3465 0 0 28.3465 52.5197 28.6299] umatrix \n ");
}

TEST_F(GraphicsState, NinetyNineSavesRefuseTheLastAndRestoreTheNinetyEighth) {
  open_page();
  std::string shown = capture_stdout([] {
    for (int i = 1; i <= 99; ++i) {
      g_set_hei(i);
      g_gsave();
    }
  });
  EXPECT_EQ(shown, "0: Over 99 GSAVE's, probably a loop in your code\n");
  // Save 99 is refused, leaving the entry with height 98 on top. The two restores return 98 and 97
  // and bring the depth to 96.
  EXPECT_EQ(gcore.depth, 98);
  EXPECT_EQ(since_mark(), "");
  g_set_hei(500);
  g_grestore();
  EXPECT_EQ(g.hei, 98);
  g_grestore();
  EXPECT_EQ(g.hei, 97);
  EXPECT_EQ(gcore.depth, 96);
}

TEST_F(GraphicsState, RestoreAtTheTopIsRefused) {
  open_page();
  g_set_hei(3);
  EXPECT_EQ(capture_stdout([] { g_grestore(); }), "0: Attempt to GRESTORE at top of stack\n");
  EXPECT_EQ(g.hei, 3);
  EXPECT_EQ(since_mark(), "");
}

TEST_F(GraphicsState, RestoreWritesTheDrawingStateAgain) {
  open_page();
  g_gsave();
  g_set_line_cap(1);
  g_set_color(0x01FF0000);
  g_set_line_width(0.5);
  g_set_line_style("2");
  g_move(1, 1);
  g_line(2, 2);
  mark();
  // The pending line is stroked before the old state returns, as PostScript paints a path with the
  // colour and width current at the stroke.
  g_grestore();
  // The restored butt cap is written too: PostScript still holds the round one.
  EXPECT_EQ(since_mark(),
            "stroke \n0 0 0 setrgbcolor \n0.02 setlinewidth \n[] 0 setdash \n0 setlinecap \n");
  int cap;
  g_get_line_cap(cap);
  EXPECT_EQ(cap, 0);
  // This time no line is pending and the cap has not changed, so neither is written; the matrix
  // is, since the translation changed it.
  g_gsave();
  g_translate(1, 1);
  mark();
  g_grestore();
  EXPECT_EQ(
      since_mark(),
      " [28.3465 0 0 28.3465 42.5197 28.6299] umatrix \n 0 0 0 setrgbcolor \n0.02 setlinewidth \n"
      "[] 0 setdash \n");
}

TEST_F(GraphicsState, CloseStrokesThePendingLineAndClosesTheFile) {
  open_page();
  // The line starts at the origin, where the set-up left the point. Without the stroke before
  // showpage it would never be painted.
  g_line(1, 1);
  std::string text = close_page();
  EXPECT_FALSE(gcore.opened);
  const std::string end = "0 0 m \n1 1 l \nstroke \nshowpage \ngrestore \n%%Trailer \n\x04 \n";
  ASSERT_GE(text.size(), end.size());
  EXPECT_EQ(text.substr(text.size() - end.size()), end);
}

}  // namespace
