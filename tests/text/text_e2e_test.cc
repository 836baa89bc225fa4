// Text through the real binary: the PostScript a TEXT line writes, the
// measuring functions, text blocks in the flow of a script and bad markup.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"
#include "text/font_fixture.h"
#include "text/font_table.h"

namespace {

using values = std::vector<std::string>;

// Font 1's metrics, for the numbers the scripts must produce.
class TextScripts : public font_fixture {
 protected:
  static double width(const std::string& text, double hei = 1) {
    double w = 0;
    for (char c : text) w += font_char_width(1, static_cast<unsigned char>(c)) * hei;
    return w;
  }
  static void box(int c, double& x1, double& y1, double& x2, double& y2) {
    font_char_bbox(1, c, x1, y1, x2, y2);
  }
};

TEST_F(TextScripts, ATextLineSelectsItsFontOnceAndShowsEachCharacter) {
  e2e_result r = run_body("amove 2 3\ntext Hi\namove 5 5\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  // LEFT: the first ink (H's left edge, 0.019 cm in) at the point, on its baseline.
  EXPECT_NE(
      ps.find("1.981 3 m \n1.981 3 m \n 1.000000 /Times-Roman f (H) s 2.703 3 m \n(i) s 2 3 m \n"
              "5 5 m \n"),
      std::string::npos)
      << ps;
  EXPECT_EQ(count_of(ps, " f "), 1u);
  EXPECT_EQ(count_of(ps, ") s "), 2u);
}

TEST_F(TextScripts, WriteDrawsItsItemsAsOneTextAndKeepsThePoint) {
  e2e_result r = run_body("amove 2 3\nwrite 3 \"cm\"\namove 1 9\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("(3) s "), std::string::npos);
  EXPECT_NE(ps.find("(c) s "), std::string::npos);
  EXPECT_NE(ps.find("(m) s 2 3 m \n"), std::string::npos) << ps;
  EXPECT_EQ(probes(r), values{"1"});
}

TEST_F(TextScripts, MeasuringFunctionsGiveTheInkBoxAndTheEndOfTheLastText) {
  e2e_result r = run_body(
      "amove 2 5\ntext Hg\nx = xend()\ny = yend()\nw = twidth(\"Hg\")\nh = theight(\"Hg\")\n"
      "d = tdepth(\"Hg\")\namove x 9\namove y 9\namove w 9\namove h 9\namove d 9\n");
  EXPECT_EQ(messages(r), "");
  values got = probes(r);
  ASSERT_EQ(got.size(), 5u);
  double hx1, hy1, hx2, hy2, gx1, gy1, gx2, gy2;
  box('H', hx1, hy1, hx2, hy2);
  box('g', gx1, gy1, gx2, gy2);
  double wh = width("H");
  EXPECT_NEAR(std::stod(got[0]), 2 - hx1 + width("Hg"), 1e-3);  // the advance from the start
  EXPECT_EQ(got[1], "5");
  EXPECT_NEAR(std::stod(got[2]), wh + gx2 - hx1, 1e-3);  // ink width, not the advance
  EXPECT_NEAR(std::stod(got[3]), std::max(hy2, gy2), 1e-3);
  EXPECT_NEAR(std::stod(got[4]), gy1, 1e-3);
  EXPECT_LT(std::stod(got[4]), 0);
}

TEST_F(TextScripts, TheLineAfterATextBlockRunsOnce) {
  e2e_result r = run_body("amove 1 5\nbegin text\nab\ncd\nend text\namove 3 9\namove 4 9\n");
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(probes(r), (values{"3", "4"}));
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(" 5 m \n(b) s "), std::string::npos) << ps;
  EXPECT_NE(ps.find(" 4 m \n(d) s "), std::string::npos) << ps;  // one line down
}

TEST_F(TextScripts, ATableInALoopIsSetEachTimeAndTheLoopGoesOn) {
  e2e_result r =
      run_body("for i = 1 to 2\namove 1 i\nbegin table\na\tb\nend table\namove i 9\nnext i\n");
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(probes(r), (values{"1", "2"}));
  EXPECT_EQ(count_of(r.file("fig.ps"), "(b) s "), 2u);
}

TEST_F(TextScripts, BadMarkupIsReportedAndTheRunGoesOn) {
  e2e_result r = run_body("amove 1 5\ntext {a\ntext a}}\ntext \\foo b\namove 3 9\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r),
            "=== text a}}\n4: }\n4: Too many end group brackets \n"
            "=== text \\foo b\n5: Unrecognised control sequence {foo} \n");
  EXPECT_EQ(probes(r), values{"3"});
  EXPECT_EQ(count_of(r.file("fig.ps"), "(b) s "), 1u);
}

// A font name that is an expression, in markup: each picks the font it names.
TEST_F(TextScripts, FontExpressionsInMarkupNameTheirFont) {
  struct font_case {
    const char* markup;
    const char* shown;  // the font selection and the character it shows
  };
  const font_case cases[] = {
      {"\\setfont{f$}A", " 1.000000 /Helvetica f (A) s "},
      {"\\setfont{\"rmb\"}B", " 1.000000 /Times-Bold f (B) s "},
      {"\\accent{f$}{194}{e}", " 1.000000 /Helvetica f (\\302) s "},
      {"\\tfont{1}{f$}{1}\\alpha", " 1.000000 /Helvetica f (\\13) s "},
  };
  for (const font_case& c : cases) {
    e2e_result r =
        run_body("f$ = \"ss\"\nset font rm\namove 1 5\ntext " + std::string(c.markup) + "\n");
    EXPECT_EQ(messages(r), "") << c.markup;
    EXPECT_NE(r.file("fig.ps").find(c.shown), std::string::npos) << c.markup << r.file("fig.ps");
  }
}

// CVTFONT gives the font number as a number: written, and read by SET FONT.
TEST_F(TextScripts, CvtfontGivesTheFontNumber) {
  e2e_result r = run_body(
      "f$ = \"ss\"\nfopen \"out.txt\" o write\nfwriteln o cvtfont(\"ss\") cvtfont(\"f$\") "
      "cvtfont(\"rmb\")\nfclose o\nset font f$\namove 1 5\ntext C\nset font \"rmb\"\ntext D\n");
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(r.file("out.txt"), std::to_string(cvtfont("SS")) + " " + std::to_string(cvtfont("SS")) +
                                   " " + std::to_string(cvtfont("RMB")) + " \n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(" 1.000000 /Helvetica f (C) s "), std::string::npos) << ps;
  EXPECT_NE(ps.find(" 1.000000 /Times-Bold f (D) s "), std::string::npos) << ps;
}

// An empty text draws nothing, whatever was compiled or measured before it.
TEST_F(TextScripts, AnEmptyTextDrawsNothing) {
  const char* empty_texts[] = {
      "text\n",
      "begin text\nend text\n",
      "write\n",
      "w = twidth(\"World\")\ntext\n",
      "w = twidth(\"World\")\nbegin text\nend text\n",
      "begin table\nend table\n",
  };
  for (const char* empty : empty_texts) {
    e2e_result r = run_body("amove 1 5\ntext Hello\namove 1 3\n" + std::string(empty));
    EXPECT_EQ(messages(r), "") << empty;
    std::string ps = r.file("fig.ps");
    EXPECT_EQ(count_of(ps, ") s "), 5u) << empty << ps;
    EXPECT_EQ(count_of(ps, "(o) s "), 1u) << empty;
  }
}

// At a forced break only the blank before it is dropped: a rule or a size
// change after the blank stays on the line.
TEST_F(TextScripts, AForcedBreakDropsOnlyTheBlankBeforeIt) {
  e2e_result r = run_body(
      "fopen \"out.txt\" o write\nfwriteln o theight(\"a \\rule{1}{1.5}\\\\ b\")\nfclose o\n"
      "amove 1 5\ntext a \\rule{1}{0.5}\\\\ b\namove 1 9\ntext a \\sethei{2}\\\\ b\n");
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(r.file("out.txt"), "1.5 \n");
  std::string ps = r.file("fig.ps");
  double x1, y1, x2, y2;
  box('a', x1, y1, x2, y2);
  // The rule is filled right after the a, where the dropped blank began.
  size_t after_a = ps.find("(a) s  newpath  ");
  ASSERT_NE(after_a, std::string::npos) << ps;
  EXPECT_EQ(ps.find(" 5 moveto ", after_a), ps.find("newpath  ", after_a) + 14) << ps;
  EXPECT_NE(ps.find("5.5 l closepath \n", after_a), std::string::npos) << ps;
  double rule_x = 1 - x1 + width("a");
  // The b of the second text is set at size 2, two cm below the a.
  EXPECT_NE(ps.find(" 7 m \n 2.000000 /Times-Roman f (b) s "), std::string::npos) << ps;
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(user_colour(page, rule_x + 0.5, 5.25), rgb::black);
  EXPECT_EQ(user_colour(page, rule_x + 1.2, 5.25), rgb::white);
}

// A doubled backslash is a control symbol: the text right after it is the
// next line, in a TEXT line and in a text block alike.
TEST_F(TextScripts, TextRightAfterAForcedBreakStartsTheNextLine) {
  const char* bodies[] = {"amove 1 5\ntext a\\\\b\n", "amove 1 5\nbegin text\na\\\\b\nend text\n"};
  for (const char* body : bodies) {
    e2e_result r = run_body(body);
    EXPECT_EQ(messages(r), "") << body;
    std::string ps = r.file("fig.ps");
    EXPECT_NE(ps.find(" 5 m \n 1.000000 /Times-Roman f (a) s "), std::string::npos) << ps;
    EXPECT_NE(ps.find(" 4 m \n(b) s "), std::string::npos) << body << ps;
  }
}

// A caret in a table cell is shown, as braces and underscores are, on the line.
TEST_F(TextScripts, ACaretInATableCellIsShown) {
  e2e_result r = run_body("amove 1 5\nbegin table\nx^2\ty_1\nend table\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(" 5 m \n(\\136) s "), std::string::npos) << ps;
  EXPECT_NE(ps.find(" 5 m \n(2) s "), std::string::npos) << ps;
  EXPECT_NE(ps.find(" 5 m \n(\\137) s "), std::string::npos) << ps;
}

// A superscript or subscript that is one control word raises or lowers that
// control word, as if it had been given in braces.
TEST_F(TextScripts, AScriptOfOneControlWordTakesThatControlWord) {
  const std::pair<const char*, const char*> same[] = {
      {"x^\\alpha", "x^{\\alpha}"},
      {"e^\\infty", "e^{\\infty}"},
      {"x_\\beta y", "x_{\\beta}y"},  // the blank ends the name, as after any control word
      {"x^\\alpha^2", "x^{\\alpha}^2"},
  };
  for (const auto& [bare, braced] : same) {
    e2e_result a = run_body("amove 1 5\ntext " + std::string(bare) + "\n");
    e2e_result b = run_body("amove 1 5\ntext " + std::string(braced) + "\n");
    EXPECT_EQ(messages(a), "") << bare;
    EXPECT_EQ(a.file("fig.ps"), b.file("fig.ps")) << bare;
    // The letters of the name are not shown.
    EXPECT_EQ(a.file("fig.ps").find("(a) s "), std::string::npos) << bare;
    EXPECT_EQ(a.file("fig.ps").find("(f) s "), std::string::npos) << bare;
  }
}

}  // namespace
