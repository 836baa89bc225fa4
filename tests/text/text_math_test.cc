// Fractions and radicals as the text compiler lays them out: where each
// character and bar of a compiled formula lands, checked against the metrics
// of the fonts.
#include "text/text_math.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

#include "graphics/gstate.h"
#include "text/text_fixture.h"
#include "text/text_compile.h"
#include "text/text_engine.h"
#include "text/text_pcode.h"
#include "text/text_tables.h"

namespace {

constexpr int rm = 1;  // Times metrics
constexpr int texmi = 51;
constexpr int texsy = 52;
constexpr int texex = 53;
constexpr double eps = 1e-5;
// TeX's default rule thickness, of the size around the formula.
constexpr double rule = 0.04;

struct placed_char {
  int font, ch;
  double x, y, size;
  // The character's ink.
  double bottom() const { return y + box(1) * size; }
  double top() const { return y + box(3) * size; }
  double left() const { return x + box(0) * size; }
  double right() const { return x + box(2) * size; }
  double advance() const { return font_char_width(font, ch) * size; }
  double box(int k) const {
    double b[4];
    font_char_bbox(font, ch, b[0], b[1], b[2], b[3]);
    return b[k];
  }
};

struct placed_bar {
  double x, y, width, height;
};

// Where a walk of the p-code puts every character and bar.
struct placement {
  std::vector<placed_char> chars;
  std::vector<placed_bar> bars;
  double end_x = 0, end_y = 0;
  double last_size = 0;

  const placed_char& find(int ch) const {
    for (const placed_char& c : chars)
      if (c.ch == ch) return c;
    static const placed_char none{};
    ADD_FAILURE() << "no character " << ch;
    return none;
  }
  double ink_top() const {
    double t = -1e30;
    for (const placed_char& c : chars) t = std::max(t, c.top());
    for (const placed_bar& b : bars) t = std::max(t, b.y + b.height);
    return t;
  }
  double ink_bottom() const {
    double t = 1e30;
    for (const placed_char& c : chars) t = std::min(t, c.bottom());
    for (const placed_bar& b : bars) t = std::min(t, b.y);
    return t;
  }
};

placement place(const std::vector<int32_t>& p) {
  placement out;
  double x = 0, y = 0, size = 1;
  auto f = [&](size_t i) { return static_cast<double>(text_float(p[i])); };
  for (size_t i = 0; i < p.size(); i += static_cast<size_t>(text_item_words(p[i]))) {
    if (text_item_words(p[i]) == 0) {
      ADD_FAILURE() << "unknown item " << p[i] << " at " << i;
      break;
    }
    switch (p[i]) {
      case titem_char:
        out.chars.push_back({text_code_font(p[i + 1]), text_code_char(p[i + 1]), x, y, size});
        x += f(i + 2);
        break;
      case titem_glue:
      case titem_set_glue: x += f(i + 1); break;
      case titem_move:
        x += f(i + 1);
        y += f(i + 2);
        break;
      case titem_bar: out.bars.push_back({x, y, f(i + 1), f(i + 2)}); break;
      case titem_size: size = f(i + 1); break;
      default: break;
    }
  }
  out.end_x = x;
  out.end_y = y;
  out.last_size = size;
  return out;
}

class TextMath : public text_fixture {
 protected:
  void SetUp() override {
    text_fixture::SetUp();  // no math families
    ASSERT_EQ(init_output, "0: Could not open inittex.ini file \n");
  }
  // The families of the installed definitions that formulas use.
  void define_families() {
    text_define("\\tfont{1}{texmi}{1}\\tfont{2}{texsy}{1}\\tfont{3}{texex}{1}");
    text_define("\\mathchardef{\\alpha}{$10b}");
    text_engine.p_fnt = rm;
    text_engine.p_hei = 1;
    text_engine.math_hei = 1;
  }
  static std::vector<int32_t> compile(const std::string& source) { return compile_pcode(source); }
  static double plus_middle(int font) {
    double x1, y1, x2, y2;
    font_char_bbox(font, '+', x1, y1, x2, y2);
    return (y1 + y2) / 2;
  }
  static double advance(int font, int ch, double size) { return font_char_width(font, ch) * size; }
};

// The bar lies on the math axis (the middle of the font's "+"), one rule
// thick, as wide as the wider part; each part is centred on it at 0.7 of the
// size, at least one rule thickness clear of it, and the fraction keeps an
// equal space on either side.
TEST_F(TextMath, AFractionCentresItsPartsOnABarOnTheMathAxis) {
  placement f = place(compile("\\frac{a}{bb}"));
  ASSERT_EQ(f.bars.size(), 1u);
  ASSERT_EQ(f.chars.size(), 3u);
  const placed_bar& bar = f.bars[0];
  const placed_char& a = f.find('a');
  const placed_char& b = f.chars[2];
  EXPECT_NEAR(a.size, 0.7, eps);
  EXPECT_NEAR(b.size, 0.7, eps);
  EXPECT_NEAR(bar.y + bar.height / 2, plus_middle(rm), eps);
  EXPECT_NEAR(bar.height, rule, eps);
  EXPECT_NEAR(bar.width, 2 * advance(rm, 'b', 0.7), eps);
  EXPECT_NEAR(a.x + a.advance() / 2, bar.x + bar.width / 2, eps);
  EXPECT_NEAR(f.chars[1].x, bar.x, eps);
  EXPECT_GE(a.bottom() - (bar.y + bar.height), rule - eps);
  EXPECT_GE(bar.y - b.top(), rule - eps);
  EXPECT_GT(bar.x, 0);
  EXPECT_NEAR(f.end_x, bar.x + bar.width + bar.x, eps);
  EXPECT_NEAR(f.end_y, 0, eps);
  EXPECT_NEAR(f.last_size, 1, eps);
  EXPECT_EQ(output(), "");
}

// A deep numerator or a tall denominator moves away from the bar rather
// than touch it.
TEST_F(TextMath, TallPartsKeepTheirClearanceFromTheBar) {
  placement f = place(compile("\\frac{y_{y_y}}{H^{H^H}}"));
  ASSERT_EQ(f.bars.size(), 1u);
  const placed_bar& bar = f.bars[0];
  double num_bottom = 1e30, den_top = -1e30;
  for (const placed_char& c : f.chars)
    if (c.ch == 'y')
      num_bottom = std::min(num_bottom, c.bottom());
    else
      den_top = std::max(den_top, c.top());
  EXPECT_NEAR(num_bottom - (bar.y + bar.height), rule, eps);
  EXPECT_NEAR(bar.y - den_top, rule, eps);
}

// Fractions nest and sit in scripts: each level at 0.7 of the one around it,
// its bar on that level's axis and one rule of that level thick.
TEST_F(TextMath, FractionsNestAndSitInSuperscripts) {
  placement nested = place(compile("\\frac{\\frac{a}{b}}{c}"));
  ASSERT_EQ(nested.bars.size(), 2u);
  const placed_bar& inner = nested.bars[0];
  const placed_bar& outer = nested.bars[1];
  EXPECT_NEAR(nested.find('a').size, 0.49, eps);
  EXPECT_NEAR(nested.find('b').size, 0.49, eps);
  EXPECT_NEAR(nested.find('c').size, 0.7, eps);
  EXPECT_NEAR(inner.height, rule * 0.7, eps);
  EXPECT_NEAR(outer.y + outer.height / 2, plus_middle(rm), eps);
  EXPECT_NEAR(inner.x + inner.width / 2, outer.x + outer.width / 2, eps);
  EXPECT_GT(outer.width, inner.width);
  EXPECT_GE(nested.find('b').bottom() - (outer.y + outer.height), rule - eps);

  placement raised = place(compile("x^{\\frac{a}{b}}"));
  ASSERT_EQ(raised.bars.size(), 1u);
  const placed_bar& bar = raised.bars[0];
  EXPECT_NEAR(raised.find('a').size, 0.49, eps);
  EXPECT_NEAR(bar.height, rule * 0.7, eps);
  // The superscript's baseline is 0.8 of its size up.
  EXPECT_NEAR(bar.y + bar.height / 2, 0.8 * 0.7 + plus_middle(rm) * 0.7, eps);
  EXPECT_GT(bar.x, raised.find('x').x);
  EXPECT_NEAR(raised.end_y, 0, eps);
  EXPECT_EQ(output(), "");
}

// The sign is the smallest radical that covers the body: the symbol font's
// for a letter, the extension font's for a fraction, the largest of these
// scaled beyond that. It stands before the body, its top continued by a bar
// over the body; the body keeps its size and baseline, clear of the bar.
TEST_F(TextMath, ARadicalSignCoversItsBodyAndTheBarContinuesIt) {
  define_families();
  struct radical_case {
    const char* source;
    int font;
    bool scaled;
  } cases[] = {
      {"\\sqrt{x}", texsy, false},
      {"\\sqrt{\\frac{a}{b}}", texex, false},
      {"\\sqrt{\\sethei{10}x}", texex, true},
  };
  for (const radical_case& c : cases) {
    placement r = place(compile(c.source));
    ASSERT_GE(r.bars.size(), 1u) << c.source;
    const placed_char& sign = r.chars[0];
    EXPECT_EQ(sign.font, c.font) << c.source;
    EXPECT_GE(sign.ch, 0x70) << c.source;
    EXPECT_EQ(sign.size > 1 + eps, c.scaled) << c.source;
    placement body;
    body.chars.assign(r.chars.begin() + 1, r.chars.end());
    body.bars.assign(r.bars.begin() + 1, r.bars.end());
    const placed_bar& bar = r.bars[0];
    EXPECT_NEAR(bar.x, sign.x + sign.advance(), eps) << c.source;
    EXPECT_NEAR(bar.y + bar.height, sign.top(), eps) << c.source;
    EXPECT_NEAR(bar.height, sign.box(3) * sign.size, eps) << c.source;
    EXPECT_GE(body.chars[0].x, bar.x - eps) << c.source;
    EXPECT_GE(bar.y - body.ink_top(), 1.25 * rule - eps) << c.source;
    EXPECT_LE(sign.bottom(), body.ink_bottom() + eps) << c.source;
    EXPECT_NEAR(r.end_x, bar.x + bar.width, eps) << c.source;
    EXPECT_NEAR(r.end_y, 0, eps) << c.source;
  }
  placement x = place(compile("\\sqrt{x}"));
  EXPECT_NEAR(x.chars[1].size, 1, eps);
  EXPECT_NEAR(x.chars[1].y, 0, eps);
  EXPECT_NEAR(x.chars[1].x, x.bars[0].x, eps);
  EXPECT_NEAR(x.bars[0].width, advance(rm, 'x', 1), eps);
  // The sign's room beyond the body is shared: above it by the clearance more.
  double above = x.bars[0].y - x.chars[1].top();
  double below = x.chars[1].bottom() - x.chars[0].bottom();
  EXPECT_NEAR(above - below, 1.25 * rule, eps);
  EXPECT_EQ(output(), "");
}

// The parts of a fraction or radical are groups: a font changed in one is
// back after it. Math characters in them are set at the parts' size too.
TEST_F(TextMath, PartsAreGroupsAndSetTheirMathCharactersSmaller) {
  define_families();
  placement f = place(compile("\\frac{\\alpha\\setfont{ss}a}{2}b"));
  EXPECT_EQ(f.chars[0].font, texmi);
  EXPECT_NEAR(f.chars[0].size, 0.7, eps);
  EXPECT_EQ(f.find('b').font, rm);
  EXPECT_EQ(text_engine.p_fnt, rm);
  EXPECT_NEAR(text_engine.math_hei, 1, eps);
  // In a superscript the parts are smaller again, and their Greek with them.
  placement raised = place(compile("x^{\\frac{\\alpha}{2}}"));
  EXPECT_NEAR(raised.chars[1].size, 0.49, eps);
  placement root = place(compile("x^{\\sqrt{\\alpha}}"));
  EXPECT_NEAR(root.chars[2].size, 0.7, eps);
  EXPECT_EQ(output(), "");
}

// Without the installed definitions the signs come from TEXSY and TEXEX.
TEST_F(TextMath, WithoutMathFamiliesTheRadicalUsesTheTexFonts) {
  placement r = place(compile("\\sqrt{x}"));
  EXPECT_EQ(r.chars[0].font, texsy);
  placement tall = place(compile("\\sqrt{\\frac{a}{b}}"));
  EXPECT_EQ(tall.chars[0].font, texex);
  EXPECT_EQ(output(), "");
}

// A control word is an argument as a whole; the scratch of every depth is
// given back, so a formula compiles alike every time.
TEST_F(TextMath, ControlWordArgumentsAndReusedScratch) {
  define_families();
  placement f = place(compile("\\frac\\alpha2"));
  ASSERT_EQ(f.chars.size(), 2u);
  EXPECT_EQ(f.chars[0].font, texmi);
  EXPECT_EQ(f.chars[1].ch, '2');
  std::vector<int32_t> first = compile("\\sqrt{\\frac{x^2}{\\sqrt{y}}}");
  compile("\\frac{a}{b}");
  EXPECT_EQ(compile("\\sqrt{\\frac{x^2}{\\sqrt{y}}}"), first);
  EXPECT_EQ(text_engine.script_items_depth, 0u);
  EXPECT_EQ(text_engine.script_texts_depth, 0u);
  EXPECT_EQ(output(), "");
}

// The extent of compiled text: its advance and its ink above and below.
TEST_F(TextMath, TheExtentOfATextIsItsAdvanceAndInk) {
  text_extent e = text_pcode_extent(compile("g^{H}"));
  double x1, y1, x2, y2;
  font_char_bbox(rm, 'H', x1, y1, x2, y2);
  EXPECT_NEAR(e.height, 0.56 + y2 * 0.7, eps);
  font_char_bbox(rm, 'g', x1, y1, x2, y2);
  EXPECT_NEAR(e.depth, -y1, eps);
  EXPECT_NEAR(e.advance, advance(rm, 'g', 1) + advance(rm, 'H', 0.7), eps);
  EXPECT_NEAR(e.rise, 0, eps);
  text_extent empty = text_pcode_extent(compile(""));
  EXPECT_EQ(empty.height, 0);
  EXPECT_EQ(empty.depth, 0);
}

}  // namespace
