// What the pages look like when Ghostscript draws them.
#include <gtest/gtest.h>

#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "harness/render.h"

namespace {

// The base set-up runs first, then a test is skipped, not failed, when Ghostscript is missing: a
// skip inside SetUp also keeps the test body from running.
class Rendered : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  }
  // The page must be closed before it is drawn, because closing is what puts the finished file
  // under its name. So a test does all its drawing first and calls this once. A failed run is
  // recorded with Ghostscript's own output.
  rendered_page render(bool eps_crop = false) {
    close_page();
    rendered_page page = render_postscript(output, eps_crop);
    EXPECT_TRUE(page.ok) << page.gs_output;
    return page;
  }
  // The pixel under a user point of an unturned PostScript page.
  static rgb user(const rendered_page& page, double x, double y) { return user_colour(page, x, y); }
};

TEST_F(Rendered, DefaultPageOutline) {
  open_page();
  g_set_line_width(0.2);
  g_box_stroke(0, 0, 10, 10);
  rendered_page page = render();
  EXPECT_EQ(user(page, 0, 5), rgb::black);
  EXPECT_EQ(user(page, 10, 5), rgb::black);
  EXPECT_EQ(user(page, 5, 0), rgb::black);
  EXPECT_EQ(user(page, 5, 10), rgb::black);
  EXPECT_EQ(user(page, 5, 5), rgb::white);
  // The line is 0.2 wide and reaches 0.1 to each side of the edge, so points 0.3 away from both
  // edges must stay white.
  EXPECT_EQ(user(page, 0.3, 0.3), rgb::white);
  EXPECT_EQ(user(page, 10.3, 10.3), rgb::white);
}

TEST_F(Rendered, RedBoxWithABlackOutline) {
  open_page();
  g_move(2, 2);
  g_set_fill(0x01FF0000);
  g_box_fill(2, 2, 5, 4);
  g_set_line_width(0.1);
  g_box_stroke(2, 2, 5, 4);
  rendered_page page = render();
  EXPECT_EQ(user(page, 3.5, 3), rgb::red);
  EXPECT_EQ(user(page, 2.2, 2.2), rgb::red);
  EXPECT_EQ(user(page, 2, 3), rgb::black);
  EXPECT_EQ(user(page, 5.3, 3), rgb::white);
  EXPECT_EQ(user(page, 3.5, 4.3), rgb::white);
  EXPECT_EQ(user(page, 1.7, 3), rgb::white);
}

TEST_F(Rendered, CircleIsCentredAtTheCurrentPoint) {
  open_page();
  g_move(4, 5);
  g_set_fill(0x010000FF);
  g_circle_fill(1);
  rendered_page page = render();
  EXPECT_EQ(user(page, 4, 5), rgb::blue);
  EXPECT_EQ(user(page, 4.65, 5), rgb::blue);
  EXPECT_EQ(user(page, 3.35, 5), rgb::blue);
  EXPECT_EQ(user(page, 4, 5.65), rgb::blue);
  EXPECT_EQ(user(page, 4, 4.35), rgb::blue);
  EXPECT_EQ(user(page, 5.3, 5), rgb::white);
  // This point is 0.8 off in both directions, about 1.13 from the centre: a square of half side 1
  // would cover it, a circle of radius 1 does not.
  EXPECT_EQ(user(page, 4.8, 5.8), rgb::white);
}

TEST_F(Rendered, RotationTurnsTheAxesAboutTheCurrentPoint) {
  open_page();
  g_move(2, 2);
  g_rotate(90);
  g_set_fill(0x01FF0000);
  // Along the turned x axis, two units long and half a unit wide.
  g_box_fill(2, 2, 4, 2.5);
  rendered_page page = render();
  // A quarter turn about (2, 2) takes (x, y) to (4 - y, x), so the box covers x 1.5 to 2 and y 2
  // to 4. The white points below lie where an unturned or wrongly turned box would be.
  EXPECT_EQ(user(page, 1.75, 3), rgb::red);
  EXPECT_EQ(user(page, 1.75, 2.2), rgb::red);
  EXPECT_EQ(user(page, 3, 2.25), rgb::white);
  EXPECT_EQ(user(page, 2.25, 3), rgb::white);
}

TEST_F(Rendered, ScaleAfterRotationStretchesAlongTheTurnedAxis) {
  open_page();
  g_move(2, 2);
  g_rotate(90);
  // The scale also works about the current point, so the corner (2, 2) stays put while the length
  // 2 becomes 4 and the far end lands at y = 6.
  g_scale(2, 1);
  g_set_fill(0x010000FF);
  g_box_fill(2, 2, 4, 2.5);
  rendered_page page = render();
  // Four units up the page now, still half a unit wide.
  EXPECT_EQ(user(page, 1.75, 5.5), rgb::blue);
  EXPECT_EQ(user(page, 1.75, 6.3), rgb::white);
  EXPECT_EQ(user(page, 2.2, 3), rgb::white);
}

TEST_F(Rendered, ArcToRoundsACorner) {
  open_page();
  g_set_line_width(0.1);
  g_move(1, 1);
  g_arcto(5, 1, 5, 5, 1);
  g_flush();
  rendered_page page = render();
  EXPECT_EQ(user(page, 3, 1), rgb::black);
  // The arc meets the two sides at (4, 1) and (5, 2), so this point is on the straight piece that
  // g_arcto adds up to (5, 5).
  EXPECT_EQ(user(page, 5, 3), rgb::black);
  // The corner itself is cut off by the arc of radius 1.
  EXPECT_EQ(user(page, 5, 1), rgb::white);
}

TEST_F(Rendered, DashedLines) {
  open_page();
  g_set_line_width(0.2);
  g_set_dash_len(0.5);
  // Each digit is multiplied by the dash length: 0.5 drawn, 0.5 left out. The dashes cover x 1 to
  // 1.5 and 2 to 2.5.
  g_set_line_style("11");
  g_move(1, 1);
  g_line(9, 1);
  rendered_page page = render();
  EXPECT_EQ(user(page, 1.25, 1), rgb::black);
  EXPECT_EQ(user(page, 1.75, 1), rgb::white);
  EXPECT_EQ(user(page, 2.25, 1), rgb::black);
}

TEST_F(Rendered, HatchFillDrawsBlackLinesInsideThePath) {
  open_page();
  g_set_fill(0x02040020);
  g_box_fill(2, 2, 6, 6);
  rendered_page page = render();
  int dark = 0, outside = 0;
  // Hatch lines are thin and their exact pixels depend on the drawing program, so dark samples are
  // counted over a fine grid instead of testing fixed points.
  for (double x = 2.05; x < 6; x += 0.05)
    for (double y = 2.05; y < 6; y += 0.5) dark += user(page, x, y) != rgb::white;
  for (double x = 6.2; x < 9; x += 0.05) outside += user(page, x, 4) != rgb::white;
  EXPECT_GT(dark, 20);
  EXPECT_EQ(outside, 0);
}

TEST_F(Rendered, PathModeFillAndStroke) {
  open_page();
  g_set_path(1);
  g_newpath();
  g_move(1, 1);
  g_line(4, 1);
  g_line(4, 4);
  g_closepath();
  g_set_fill(0x01FF0000);
  // In path mode a fill keeps the path, so the stroke that follows still has the same triangle to
  // draw.
  g_fill();
  g_stroke();
  g_set_path(0);
  rendered_page page = render();
  EXPECT_EQ(user(page, 3.5, 1.5), rgb::red);
  EXPECT_EQ(user(page, 1.5, 3.5), rgb::white);
}

TEST_F(Rendered, ClippedDrawing) {
  open_page();
  g_beginclip();
  g_set_path(1);
  g_newpath();
  // In path mode the box only joins the path, which g_clip then turns into the clipping region.
  g_box_stroke(0, 0, 3, 3);
  g_clip();
  g_set_path(0);
  g_set_fill(0x010000FF);
  g_box_fill(1, 1, 6, 6);
  g_endclip();
  g_set_fill(0x01FF0000);
  // This box lies wholly outside the clip region, so it shows only if g_endclip has lifted the
  // clip.
  g_box_fill(7, 7, 8, 8);
  rendered_page page = render();
  EXPECT_EQ(user(page, 2, 2), rgb::blue);
  EXPECT_EQ(user(page, 4, 4), rgb::white);
  EXPECT_EQ(user(page, 7.5, 7.5), rgb::red);
}

TEST_F(Rendered, TextInAPostScriptFont) {
  graphics_hooks.font_get_name = [](int) { return std::string("SS"); };
  open_page();
  g_set_hei(3);
  g_move(1, 1);
  g_char(1, 'H');
  g_char(1, ' ');
  rendered_page page = render();
  int dark = 0;
  for (double x = 1; x < 3; x += 0.1) dark += user(page, x, 1.5) != rgb::white;
  EXPECT_GT(dark, 3);
}

TEST_F(Rendered, LandscapePageIsTurnedOntoThePaper) {
  open_page(12, 8);
  g_set_fill(0x01FF0000);
  g_box_fill(1, 1, 2, 2);
  rendered_page page = render();
  // User (x, y) lies where an unturned page has user (8 - y, x).
  EXPECT_EQ(user(page, 8 - 1.5, 1.5), rgb::red);
  // This is user (1.5, 6.5), a point on the turned page well away from the box.
  EXPECT_EQ(user(page, 8 - 6.5, 1.5), rgb::white);
}

TEST_F(Rendered, EpsFileIsDrawnWithinItsBoundingBox) {
  settings.eps_mode = true;
  open_page(4, 3);
  g_set_fill(0x01FF0000);
  g_box_fill(0, 0, 2, 1.5);
  rendered_page page = render(true);
  // The bounding box runs from -1 to 4 x 28.3465 + 1 = 114.386 across and to 3 x 28.3465 + 1 =
  // 86.04 up, which makes 115.39 by 87.04 points.
  EXPECT_EQ(page.width, 115);
  EXPECT_EQ(page.height, 87);
  EXPECT_EQ(eps_user_colour(page, 1, 0.75), rgb::red);
  EXPECT_EQ(eps_user_colour(page, 3, 0.75), rgb::white);
}

}  // namespace
