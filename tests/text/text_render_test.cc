// Typeset text as Ghostscript draws it: scripts run by the real binary, the
// ink of the rendered page compared with where the text must land.
#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "text/font_fixture.h"
#include "text/font_table.h"

namespace {

// Ghostscript rounds each edge to a pixel of 72 dpi.
constexpr double pixel_slack = 2.5 * cm_per_pixel;

constexpr rgb black{0, 0, 0};

class TextRender : public font_fixture {
 protected:
  void SetUp() override {
    font_fixture::SetUp();
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  }
  // Runs the script as fig.vux; expects a clean run and renders fig.ps.
  rendered_page run_and_render(const std::string& script) {
    result_ = run_vux({.args = {"fig"}, .files = {{"fig.vux", script}}, .stdin_closed = true});
    EXPECT_EQ(result_.status, 0);
    EXPECT_EQ(result_.out, "\n Writing output to file (fig.ps) \n");
    rendered_page page = render_postscript(result_.dir / "fig.ps");
    EXPECT_TRUE(page.ok) << page.gs_output;
    return page;
  }
  // The ink box of a text of font 1 at size hei (its characters' boxes).
  static ink_box font_ink(const std::string& text, double hei) {
    ink_box box;
    double x = 0;
    for (char ch : text) {
      int c = static_cast<unsigned char>(ch);
      double x1, y1, x2, y2;
      font_char_bbox(1, c, x1, y1, x2, y2);
      box.xmin = std::min(box.xmin, x + x1 * hei);
      box.xmax = std::max(box.xmax, x + x2 * hei);
      box.ymin = std::min(box.ymin, y1 * hei);
      box.ymax = std::max(box.ymax, y2 * hei);
      x += font_char_width(1, c) * hei;
    }
    return box;
  }
  e2e_result result_;
};

TEST_F(TextRender, CentredTextSitsOnTheMarkedPoint) {
  rendered_page page = run_and_render(
      "size 10 10\nset hei 1.5 color red\namove 4.5 5\nrline 1 0\namove 5 4.5\nrline 0 1\n"
      "set color black\namove 5 5\nset just cc\ntext HEH\n");
  ink_box text = ink_of(page, black);
  ASSERT_TRUE(text.any);
  EXPECT_NEAR((text.xmin + text.xmax) / 2, 5, pixel_slack);
  EXPECT_NEAR((text.ymin + text.ymax) / 2, 5, pixel_slack);
  EXPECT_NEAR(text.width(), font_ink("HEH", 1.5).width(), 2 * pixel_slack);
}

TEST_F(TextRender, LeftJustifiedTextKeepsTheBaselineAndStartsAtThePoint) {
  rendered_page page =
      run_and_render("size 10 10\nset hei 1\namove 2 5\nset just left\ntext HEH\n");
  ink_box text = ink_of(page, black);
  ASSERT_TRUE(text.any);
  EXPECT_NEAR(text.ymin, 5, pixel_slack);  // H and E stand on the baseline
  EXPECT_NEAR(text.xmin, 2, pixel_slack);
  EXPECT_NEAR(text.ymax, 5 + font_ink("HEH", 1).ymax, pixel_slack);
}

TEST_F(TextRender, AParagraphOfWidthFiveStaysInsideFiveCentimetres) {
  rendered_page page = run_and_render(
      "size 12 12\nset hei 0.5\namove 1 10\nset just left\nbegin text width 5\n"
      "The quick brown fox jumps over the lazy dog and runs\naway into the wood where nobody\n"
      "can find it again.\nend text\n");
  ink_box text = ink_of(page, black);
  ASSERT_TRUE(text.any);
  EXPECT_GE(text.xmin, 1 - pixel_slack);
  EXPECT_LE(text.xmax, 6 + pixel_slack);
  EXPECT_GT(text.xmax, 5);             // the lines fill most of the width
  EXPECT_LT(text.ymin, 10 - 4 * 0.5);  // at least five lines
}

// The rows of ink of the given columns, top first: one per line of a text
// whose characters of those columns have no descenders.
std::vector<ink_box> ink_rows(const rendered_page& page, double x_from, double x_to) {
  std::vector<ink_box> rows;
  bool in_row = false;
  for (int py = page.height - 1; py >= 0; --py) {
    double y = py * cm_per_pixel - portrait_origin_y_cm;
    ink_box line = ink_of(page, black, x_from, x_to, y, y + cm_per_pixel / 2);
    if (line.any && !in_row) rows.push_back(line);
    if (line.any) {
      rows.back().ymin = std::min(rows.back().ymin, line.ymin);
      rows.back().xmax = std::max(rows.back().xmax, line.xmax);
    }
    in_row = line.any;
  }
  return rows;
}

// A paragraph's last line and a one-line paragraph keep their natural blanks
// (the old layout stretched both to the margin), while the lines before the
// last and a line with \hfill reach the margin at x = 9.
TEST_F(TextRender, ALastLineEndsShortOfTheMarginAndFillReachesIt) {
  rendered_page page = run_and_render(
      "size 12 12\nset hei 0.5\namove 1 7\nset just left\nbegin text width 8\n"
      "A short line of text that the breaker will set on more than one line as we\n"
      "need three of them here: the last one.\n\nLeft \\hfill Right\n\na b c d e f h i k l m n\n"
      "end text\n");
  // Baselines: one skip of 0.5 between lines, 1.25 between paragraphs.
  auto line_ink = [&](double base) { return ink_of(page, black, 0, 12, base + 0.05, base + 0.2); };
  ink_box first = line_ink(7), third = line_ink(6), fill = line_ink(4.75), one = line_ink(3.5);
  ASSERT_TRUE(first.any && third.any && fill.any && one.any);
  EXPECT_NEAR(first.xmax, 9, 0.1);
  EXPECT_LT(third.xmax, 8);
  EXPECT_NEAR(fill.xmax, 9, 0.1);
  EXPECT_NEAR(fill.xmin, 1, pixel_slack);
  // Twelve letters and eleven blanks at their natural width.
  double natural = 11 * font_char_width(1, ' ') * 0.5 + font_ink("abcdefhiklmn", 0.5).xmax;
  EXPECT_NEAR(one.xmax, 1 + natural, 0.15);
}

// One line raised by a superscript comes down to keep its gap; the lines
// after it, and those of the next paragraph, keep one skip (1 cm) between
// them. The columns of the first word hold only x's, whose ink starts at
// their baseline.
TEST_F(TextRender, ASuperscriptedLineSpacesOnlyItself) {
  rendered_page page = run_and_render(
      "size 12 16\nset hei 1\namove 1 14\nset just left\nbegin text width 7\n"
      "xxxxx xxxxx xxxxx x^{x^{x}} xxxxx xxxxx xxxxx xxxxx xxxxx\n\nxxxxx xxxxx xxxxx xxxxx\n"
      "end text\n");
  std::vector<ink_box> rows = ink_rows(page, 0.9, 3.4);
  ASSERT_EQ(rows.size(), 6u);
  std::vector<double> skips;
  for (size_t i = 1; i < rows.size(); ++i) skips.push_back(rows[i - 1].ymin - rows[i].ymin);
  EXPECT_NEAR(rows[0].ymin, 14, pixel_slack);
  EXPECT_GT(skips[0], 1.15);
  EXPECT_NEAR(skips[1], 1, pixel_slack);
  EXPECT_NEAR(skips[2], 1, pixel_slack);
  EXPECT_NEAR(skips[3], 2.5, pixel_slack);
  EXPECT_NEAR(skips[4], 1, pixel_slack);
}

TEST_F(TextRender, ATablesSecondColumnStartsEightOWidthsIn) {
  rendered_page page = run_and_render(
      "size 12 12\nset hei 1\namove 1 5\nset just left\nbegin table\nH\tI\nend table\n");
  double o = font_char_width(1, 'o');
  // LEFT puts the first ink, H's, at the point.
  double h_left = font_ink("H", 1).xmin, i_left = font_ink("I", 1).xmin;
  ink_box second = ink_of(page, black, 1 + 4 * o);
  ASSERT_TRUE(second.any);
  EXPECT_NEAR(second.xmin, 1 - h_left + 8 * o + i_left, pixel_slack);
  EXPECT_NEAR(ink_of(page, black).xmin, 1, pixel_slack);
}

TEST_F(TextRender, SuperscriptsSitAboveAndSubscriptsBelowTheBaseline) {
  rendered_page page = run_and_render(
      "size 12 12\nset hei 1\nset just left\namove 1 7\ntext x^2\namove 1 3\ntext x_2\n");
  // The digits lie right of the x; the two texts in their own bands of y.
  double past_x = 1 + font_char_width(1, 'x') + pixel_slack;
  ink_box high = ink_of(page, black, past_x, 4, 5, 10);
  ink_box low = ink_of(page, black, past_x, 4, 1, 5);
  ASSERT_TRUE(high.any);
  ASSERT_TRUE(low.any);
  // Raised by 0.8 x 0.7 of the size, lowered by 0.3 x 0.7; set at 0.7 of the size.
  EXPECT_NEAR(high.ymin, 7 + 0.56, pixel_slack);
  EXPECT_NEAR(low.ymin, 3 - 0.21, pixel_slack);
  EXPECT_NEAR(high.ymax - high.ymin, font_ink("2", 0.7).ymax, pixel_slack);
}

TEST_F(TextRender, ATexLayoutFontAndAPostScriptFontShareALine) {
  rendered_page page = run_and_render(
      "size 12 12\nset hei 1\nset just left\namove 1 5\ntext HH\\setfont{texcmr}HH\n");
  std::string ps = result_.file("fig.ps");
  EXPECT_EQ(ps.find("/Times-Roman f (H) s") != std::string::npos, true);
  size_t shows = 0;
  for (size_t at = ps.find("(H) s"); at != std::string::npos; at = ps.find("(H) s", at + 1))
    ++shows;
  EXPECT_EQ(shows, 2u);  // the TeX-layout H's are drawn from vectors
  double right_half = 1 + 2 * font_char_width(1, 'H');
  ink_box times = ink_of(page, black, 0, right_half - pixel_slack);
  ink_box tex = ink_of(page, black, right_half + pixel_slack);
  ASSERT_TRUE(tex.any);
  EXPECT_NEAR(times.ymin, 5, pixel_slack);
  EXPECT_NEAR(tex.ymin, 5, pixel_slack);  // one baseline
  EXPECT_GT(tex.width(), font_char_width(1, 'H'));
}

TEST_F(TextRender, GreekLettersAndMathSymbolsComeFromTheInstalledDefinitions) {
  rendered_page page = run_and_render(
      "size 12 12\nset hei 1\nset just left\namove 1 5\ntext \\alpha\\beta \\sum \\infty\n");
  std::string ps = result_.file("fig.ps");
  EXPECT_EQ(ps.find(") s"), std::string::npos);  // all drawn from the TeX vector fonts
  ink_box ink = ink_of(page, black);
  ASSERT_TRUE(ink.any);
  EXPECT_NEAR(ink.xmin, 1, pixel_slack);
  EXPECT_GT(ink.width(), 3);
  EXPECT_LT(ink.ymin, 5);  // beta and the sum reach below the baseline
}

TEST_F(TextRender, TheTextExampleRunsCleanlyAndRenders) {
  std::string script = read_file(std::string(VUX_SOURCE_DIR) + "/examples/text.vux");
  ASSERT_FALSE(script.empty());
  e2e_result r =
      run_vux({.args = {"/EPS", "text"}, .files = {{"text.vux", script}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (text.eps) \n");
  rendered_page page = render_postscript(r.dir / "text.eps", true);
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The title's red mark; the paragraph's lines inside their 5 cm from x = 1.
  constexpr double pixel_cm = 2.54 / 72;
  bool red_mark = false;
  for (int d = -2; d <= 2; ++d)
    red_mark = red_mark || page.at(static_cast<int>(7 / pixel_cm) + d,
                                   static_cast<int>(8.3 / pixel_cm)) == rgb{255, 0, 0};
  EXPECT_TRUE(red_mark);
  double xmin = 100, xmax = -100, ymin = 100;
  for (int py = 0; py < page.height; ++py)
    for (int px = 0; px < page.width; ++px) {
      double x = px * pixel_cm, y = py * pixel_cm;
      if (y > 5.6 || y < 1 || x < 0.7 || x > 6.6 || page.at(px, py) != black) continue;
      xmin = std::min(xmin, x);
      xmax = std::max(xmax, x);
      ymin = std::min(ymin, y);
    }
  EXPECT_NEAR(xmin, 1, 0.1);
  EXPECT_NEAR(xmax, 6, 0.1);  // justified lines end at the margin
  EXPECT_LT(ymin, 5.2 - 5 * 0.35);
}

}  // namespace
