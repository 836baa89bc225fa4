// Fractions and radicals through the real binary: what TWIDTH, THEIGHT and
// TDEPTH measure of them, and where Ghostscript draws their bars and signs.
#include <gtest/gtest.h>

#include <algorithm>
#include <sstream>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"
#include "text/font_fixture.h"
#include "text/font_table.h"

namespace {

constexpr int rm = 1;
constexpr int texsy = 52;
// TeX's text-style fraction: rule thickness, least numerator and denominator
// shifts and the space either side, of the size.
constexpr double rule = 0.04, num_shift = 0.394, den_shift = 0.345, side = 0.12;

struct box4 {
  double x1, y1, x2, y2;
};

box4 char_box(int font, int c) {
  box4 b{};
  font_char_bbox(font, c, b.x1, b.y1, b.x2, b.y2);
  return b;
}

double plus_middle() {
  box4 p = char_box(rm, '+');
  return (p.y1 + p.y2) / 2;
}

class TextMathScripts : public font_fixture {};

// Each formula at height 1: its ink width, height and depth from the metrics.
TEST_F(TextMathScripts, MeasuringFunctionsSeeFractionsAndRadicals) {
  double axis = plus_middle();
  box4 a = char_box(rm, 'a'), b = char_box(rm, 'b'), one = char_box(rm, '1');
  box4 x = char_box(rm, 'x'), sign = char_box(texsy, 0x70);
  double up = std::max(num_shift, axis + rule / 2 + rule - 0.7 * a.y1);
  double down = std::max(den_shift, 0.7 * b.y2 + rule - (axis - rule / 2));
  // The radical's depth beyond x and its clearance is shared above and below.
  double clearance = 1.25 * rule;
  double raise = x.y2 + clearance + (-sign.y1 - x.y2 - clearance) / 2;
  double sup_up = 0.56 + 0.7 * std::max(num_shift, axis + rule / 2 + rule - 0.7 * one.y1);
  struct formula {
    const char* text;
    double width, height, depth;
  } formulas[] = {
      {"\\frac{a}{b}", 0.7 * std::max(font_char_width(rm, 'a'), font_char_width(rm, 'b')),
       up + 0.7 * a.y2, -down + 0.7 * b.y1},
      {"\\sqrt{x}", font_char_width(texsy, 0x70) + font_char_width(rm, 'x') - sign.x1,
       raise + sign.y2, raise + sign.y1},
      {"x^{\\frac{1}{2}}", 0, sup_up + 0.49 * one.y2, x.y1},
  };
  std::string body = "set hei 1\nfopen \"out.txt\" o write\n";
  for (const formula& f : formulas)
    body += std::string("fwriteln o twidth(\"") + f.text + "\") theight(\"" + f.text +
            "\") tdepth(\"" + f.text + "\")\n";
  e2e_result r = run_body(body + "fclose o\n");
  EXPECT_EQ(messages(r), "");
  std::istringstream out(r.file("out.txt"));
  for (const formula& f : formulas) {
    double w = -1, h = -1, d = -1;
    out >> w >> h >> d;
    if (f.width > 0) {
      EXPECT_NEAR(w, f.width, 1e-4) << f.text;
    }
    EXPECT_NEAR(h, f.height, 1e-4) << f.text;
    EXPECT_NEAR(d, f.depth, 1e-4) << f.text;
  }
}

// At height 2 in red: the fraction's bar on the axis between its digits, clear
// of both, and the radical's sign reaching below the x and up to the bar that
// covers it; bars take the text's colour, a rule the fill colour (black).
TEST_F(TextMathScripts, BarsAndTheRadicalSignAreDrawnWhereTheyBelong) {
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  e2e_result r = run_body(
      "set hei 2 just left color red\namove 2 8\ntext \\frac{1}{2}\namove 2 3\ntext \\sqrt{x}\n"
      "amove 7 8\ntext \\rule{1}{0.5}\n");
  EXPECT_EQ(messages(r), "");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  constexpr double slack = 2.5 * cm_per_pixel;

  // LEFT puts the bar's left end, the first ink, at x = 2.
  double bar_mid = 8 + 2 * plus_middle(), bar_width = 0.7 * 2 * font_char_width(rm, '1');
  ink_box bar = ink_of(page, rgb::red, 1, 4, bar_mid - 0.1, bar_mid + 0.1);
  ASSERT_TRUE(bar.any);
  EXPECT_NEAR(bar.xmin, 2, slack);
  EXPECT_NEAR(bar.width(), bar_width, slack);
  EXPECT_NEAR(bar.mid_y(), bar_mid, slack);
  EXPECT_NEAR(bar.ymax - bar.ymin, 2 * rule, slack);
  ink_box num = ink_of(page, rgb::red, 1, 4, bar_mid + 0.1, 11);
  ink_box den = ink_of(page, rgb::red, 1, 4, 6, bar_mid - 0.1);
  ASSERT_TRUE(num.any && den.any);
  EXPECT_NEAR(num.ymin, 8 + 2 * num_shift, slack);
  EXPECT_GT(num.ymin - bar.ymax, 2 * rule);
  EXPECT_GT(bar.ymin - den.ymax, 2 * rule);
  EXPECT_NEAR(num.mid_x(), bar.mid_x(), slack);
  EXPECT_NEAR(den.mid_x(), bar.mid_x(), slack);

  // The radical: the sign's ink, left of the body, from below the baseline up
  // to the bar, which starts where the sign ends and covers the x.
  box4 sign = char_box(texsy, 0x70);
  double body_x = 2 + 2 * (font_char_width(texsy, 0x70) - sign.x1);
  double x_top = 3 + 2 * char_box(rm, 'x').y2;
  ink_box all = ink_of(page, rgb::red, 1, 6, 1, 6);
  ink_box left = ink_of(page, rgb::red, 1, body_x - 0.1, 1, 6);
  ink_box over = ink_of(page, rgb::red, body_x + 0.1, 6, x_top + 0.05, 6);
  ink_box under = ink_of(page, rgb::red, body_x, 6, 1, x_top + 0.02);
  ASSERT_TRUE(left.any && over.any && under.any);
  EXPECT_NEAR(left.xmin, 2, slack);
  EXPECT_LT(left.ymin, 3 - 0.3);
  // Its stroke rises to meet the bar.
  EXPECT_TRUE(ink_of(page, rgb::red, body_x - 0.15, body_x - 0.03, over.ymin - 0.15, 6).any);
  EXPECT_NEAR(over.ymax, all.ymax, slack);
  EXPECT_NEAR(over.ymax - over.ymin, 2 * sign.y2, slack);
  EXPECT_GT(over.ymin - under.ymax, 2 * rule);
  EXPECT_GE(over.xmax, under.xmax - slack);
  EXPECT_NEAR(under.ymin, 3, slack);

  ink_box rule_ink = ink_of(page, rgb::black, 6.5, 9, 7, 9);
  EXPECT_TRUE(rule_ink.any);
  EXPECT_FALSE(ink_of(page, rgb::red, 6.5, 9, 7, 9).any);
}

}  // namespace
