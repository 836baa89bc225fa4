// Walking text p-code: what text_draw writes and measures, the
// justification of a box, and drawing the text last measured. The p-code is
// built by hand; texts compiled from markup are tested end to end.
#include "text/text_draw.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"
#include "text/font_table.h"
#include "text/font_wiring.h"
#include "text/text_engine.h"
#include "text_pcode_builder.h"

namespace {

// Builds p-code by hand or from markup, runs it through the text calls and checks three results:
// the PostScript written since the last mark, the bounds, and the end point. Drawing and measuring
// share one walk, switched by text_engine.measuring, so a test that sets the flag calls
// g_init_bounds first and clears the flag before it draws. The engine's state is global, which is
// why the fixture resets it around each test.
constexpr int rm = 1;

class TextDraw : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    text_engine_reset();
  }
  void TearDown() override {
    text_engine_reset();
    font_page_test::TearDown();
  }
  void draw(const pcode_builder& b) { text_draw(b.words.data(), b.length()); }
  // The ink box of character c of font 1 at size s, placed at x.
  static void ink(int c, double s, double x, double& x1, double& y1, double& x2, double& y2) {
    font_char_bbox(rm, c, x1, y1, x2, y2);
    x1 = x + x1 * s;
    x2 = x + x2 * s;
    y1 *= s;
    y2 *= s;
  }
};

TEST_F(TextDraw, EachCharacterIsMovedToAndShownInItsFontAndSize) {
  open_page();
  // Drawing starts at the current point, so the positions expected below are 2 and 3 plus the
  // advances.
  g_move(2, 3);
  mark();
  pcode_builder b;
  b.size(0.5)
      .ch(rm, 'H', 0.4)
      .glue(0.2, 0.1, 0.1)
      .ch(rm, 'i', 0.15)
      .move(0.1, 0.3)
      .ch(rm, 'x', 0.25);
  draw(b);
  // The font is selected once, before the first character. Only the glue's first value moves the
  // point: 2 + 0.4 + 0.2 = 2.6 for the i, then 2.6 + 0.15 + 0.1 = 2.85 and 3 + 0.3 = 3.3 for the
  // x.
  EXPECT_EQ(since_mark(),
            "2 3 m \n 0.500000 /Times-Roman f (H) s 2.6 3 m \n(i) s 2.85 3.3 m \n(x) s ");
  double x, y;
  text_end_point(x, y);
  EXPECT_NEAR(x, 2 + 0.4 + 0.2 + 0.15 + 0.1 + 0.25, 1e-6);
  EXPECT_NEAR(y, 3.3, 1e-6);
}

TEST_F(TextDraw, MeasuringCollectsTheInkBoxFromTheOriginAndWritesNothing) {
  open_page();
  g_move(2, 3);
  mark();
  pcode_builder b;
  b.size(0.5).ch(rm, 'H', 0.4).glue(0.2, 0.1, 0.1).ch(rm, 'g', 0.3);
  g_init_bounds();
  text_engine.measuring = true;
  draw(b);
  text_engine.measuring = false;
  EXPECT_EQ(since_mark(), "");
  double hx1, hy1, hx2, hy2, gx1, gy1, gx2, gy2;
  ink('H', 0.5, 0, hx1, hy1, hx2, hy2);
  // The g starts at 0.4 + 0.2 = 0.6, counted from the origin although the current point is (2, 3).
  ink('g', 0.5, 0.6, gx1, gy1, gx2, gy2);
  double xmin, ymin, xmax, ymax;
  g_get_bounds(xmin, ymin, xmax, ymax);
  EXPECT_NEAR(xmin, hx1, 1e-6);
  EXPECT_NEAR(xmax, gx2, 1e-6);
  EXPECT_NEAR(ymin, gy1, 1e-6);
  EXPECT_NEAR(ymax, hy2, 1e-6);
  EXPECT_LT(ymin, 0);
  double x, y;
  text_end_point(x, y);
  EXPECT_NEAR(x, 0.9, 1e-6);
  EXPECT_EQ(y, 0);
  // The size set inside the p-code stays in the graphics state, even after a walk that only
  // measures.
  EXPECT_EQ(g.hei, 0.5);
}

TEST_F(TextDraw, ARuleIsFilledWhenDrawnAndOnlyMeasuredWhenMeasuring) {
  open_page();
  g_move(1, 1);
  pcode_builder b;
  b.rule(2, 0.5).ch(rm, 'x', 0.3);
  g_init_bounds();
  text_engine.measuring = true;
  mark();
  draw(b);
  text_engine.measuring = false;
  EXPECT_EQ(since_mark(), "");
  double xmin, ymin, xmax, ymax;
  g_get_bounds(xmin, ymin, xmax, ymax);
  // The bounds are the rule's own, 2 by 0.5 from the origin, so the ink of the x must lie inside
  // them.
  EXPECT_EQ(xmin, 0);
  EXPECT_EQ(ymin, 0);
  EXPECT_EQ(xmax, 2);
  EXPECT_EQ(ymax, 0.5);
  mark();
  draw(b);
  std::string drawn = since_mark();
  EXPECT_NE(drawn.find("1 1 moveto 3 1 l 3 1.5 l 1 1.5 l closepath \n0 0 0 setrgbcolor \nfill"),
            std::string::npos)
      << drawn;
  EXPECT_NE(drawn.find("(x) s"), std::string::npos) << drawn;
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 1);  // the pen did not move for the rule
}

TEST_F(TextDraw, UnknownCodesAreReportedAndZeroWordsPassedOver) {
  open_page();
  msg.line = 5;
  pcode_builder b;
  b.raw(0).code(33).ch(rm, 'x', 0.3);
  std::string out = capture_stdout([&] { draw(b); });
  // The message gives the code and its word index: 33 stands at index 1, after the zero word at
  // index 0, which is skipped without a message.
  EXPECT_EQ(out, "=== \n5: dud3 pcode in text pcode 33 1 \n");
}

struct just_case {
  const char* name;
  // The 0x10 digit picks left, centre or right and the lowest digit bottom, centre or top; 0x100
  // leaves y on the baseline. For 0x11 the box centre (3, 3.5) goes to (10, 20), so the start is
  // (7, 16.5).
  int just;
  double x, y;  // the start point for the box (1, 3)-(5, 4) from (10, 20)
};

TEST_F(TextDraw, JustifyingMovesTheStartPointOverTheBox) {
  const just_case cases[] = {
      {"BL", 0x00, 9, 17},    {"CC", 0x11, 7, 16.5},    {"TR", 0x22, 5, 16},
      {"LEFT", 0x100, 9, 20}, {"CENTER", 0x110, 7, 20}, {"RIGHT", 0x120, 5, 20},
      {"BC", 0x10, 7, 17},    {"CL", 0x01, 9, 16.5},
  };
  for (const just_case& c : cases) {
    double x = 10, y = 20;
    g_textjust(x, y, 1, 5, 4, 3, c.just);
    EXPECT_EQ(x, c.x) << c.name;
    EXPECT_EQ(y, c.y) << c.name;
  }
}

TEST_F(TextDraw, TheTextLastMeasuredIsDrawnJustifiedAndThePointKept) {
  open_page();
  pcode_builder b;
  b.size(1).ch(rm, 'x', 0.5);
  text_engine.pcode = b.words;
  text_engine.box_xmin = 0.1;
  text_engine.box_xmax = 0.5;
  text_engine.box_ymin = 0;
  text_engine.box_ymax = 0.4;
  g_move(4, 4);
  mark();
  text_draw_measured(0x11);
  // The box centre is (0.3, 0.2), so the start is 4 - 0.3 = 3.7 and 4 - 0.2 = 3.8. The last move
  // restores the point.
  EXPECT_EQ(since_mark(), "3.7 3.8 m \n3.7 3.8 m \n 1.000000 /Times-Roman f (x) s 4 4 m \n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 4);
  EXPECT_EQ(y, 4);
}

TEST_F(TextDraw, TheWidthOfATextIsTheAdvanceItsDrawingMakes) {
  open_page();
  // The texts cover kerning, a size change with a superscript, a rule and the empty text.
  for (const char* text : {"AVAWAY fi", "Hg \\sethei{0.5}x^2", "a\\rule{1}{0.2}b", ""}) {
    // A size change inside a text stays after it: each call starts at size 1.
    double dx = -1, dy = -1;
    g_set_hei(1);
    text_width(text, dx, dy);
    double xmin, xmax, ymax, ymin;
    g_set_hei(1);
    text_measure(text, xmin, xmax, ymax, ymin);
    g_set_hei(1);
    g_move(1, 2);
    g_text(text, 0, 0x100);
    double ex, ey;
    text_end_point(ex, ey);
    if (*text == 0) {
      EXPECT_EQ(dx, 0);
      EXPECT_EQ(dy, 0);
      continue;
    }
    // Justification 0x100 puts the left ink edge at x = 1, so the text starts at 1 - xmin, and the
    // advance is counted from there.
    EXPECT_NEAR(ex - (1 - xmin), dx, 1e-9) << text;
    EXPECT_NEAR(ey - 2, dy, 1e-9) << text;
  }
  // Kerning draws A and V closer than their widths.
  double dx, dy;
  text_width("AV", dx, dy);
  EXPECT_LT(dx, font_char_width(rm, 'A') + font_char_width(rm, 'V'));
}

TEST_F(TextDraw, MeasuringLeavesTheBoundsAndTheEndOfTheLastTextAlone) {
  open_page();
  g_move(1, 2);
  g_text("Hi", 0, 0x100);
  double ex, ey, xmin, ymin, xmax, ymax;
  text_end_point(ex, ey);
  g_get_bounds(xmin, ymin, xmax, ymax);
  double a, b, c, d;
  text_measure("Hello world", a, b, c, d);
  text_width("Hello world", a, b);
  double ex2, ey2, xmin2, ymin2, xmax2, ymax2;
  text_end_point(ex2, ey2);
  g_get_bounds(xmin2, ymin2, xmax2, ymax2);
  EXPECT_EQ(ex2, ex);
  EXPECT_EQ(ey2, ey);
  EXPECT_EQ(xmin2, xmin);
  EXPECT_EQ(xmax2, xmax);
  EXPECT_EQ(ymin2, ymin);
  EXPECT_EQ(ymax2, ymax);
  // Makes sure the bounds compared above were those of real ink and not an empty box.
  EXPECT_GT(xmax, xmin);
}

TEST_F(TextDraw, AFontChangeInsideATextStaysAfterIt) {
  open_page();
  g_set_font(1);
  g_text("a\\setfont{ss}b\\sethei{0.4}c", 0, 0x100);
  int font;
  double hei;
  g_get_font(font);
  g_get_hei(hei);
  EXPECT_EQ(font, cvtfont("ss"));
  EXPECT_NEAR(hei, 0.4, 1e-6);
}

}  // namespace
