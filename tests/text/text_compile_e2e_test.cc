// TEXTDEF lines run through the real binary: definitions, bad markup that is
// reported while the run goes on, and the macro loop that ends the run.
#include <gtest/gtest.h>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

e2e_result run_script(const std::string& text) {
  return run_vux({.args = {"fig"}, .files = {{"fig.vux", text}}, .stdin_closed = true});
}

TEST(TextdefRun, BadMarkupIsReportedAndTheRunGoesOn) {
  e2e_result r = run_script(
      "size 4 4\n"
      "textdef \\foo{x}\n"
      "textdef {{{{{{{{{{\n"
      "textdef }}}}}}}}}}}\n"
      "textdef \\overline\n"
      "amove 1 1\n"
      "box 1 1\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\n Writing output to file (fig.ps) \n"
            "=== textdef \\foo{x}\n"
            "2: Unrecognised control sequence {foo} \n"
            "=== textdef {{{{{{{{{{\n"
            "3: Too many nested groups, at most 9 \n"
            "=== textdef }}}}}}}}}}}\n"
            "4: }\n"
            "4: Too many end group brackets \n"
            "=== textdef \\overline\n"
            "5: A valid VUX-TEX primitive which isn't implemented yet 16 \n");
  EXPECT_NE(r.file("fig.ps").find("1 1 moveto 2 1 l 2 2 l 1 2 l closepath"), std::string::npos);
}

TEST(TextdefRun, AMacroThatExpandsToItselfEndsTheRun) {
  e2e_result r = run_script(
      "size 4 4\n"
      "textdef \\def\\a{x\\a}\n"
      "textdef x\\sup{\\a}\n"
      "box 1 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n\n\n\n Loop in text macros\n \nVux is aborting"), std::string::npos)
      << r.out;
}

// TEXTDEF expands no macros; the argument of \sup is expanded as a text.
TEST(TextdefRun, TheBuiltVocabularyIsKnown) {
  e2e_result r = run_script(
      "size 4 4\n"
      "textdef \\alpha\\Gamma\\sum\\infty x\\sup{\\ne\\rm\\bf 2_i}\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
}

// Whether any pixel of the user rectangle (cm) of a portrait page is not white.
bool ink_in(const rendered_page& page, double x0, double x1, double y0, double y1) {
  constexpr double pixel = 2.54 / 72;
  for (double x = x0; x <= x1; x += pixel)
    for (double y = y0; y <= y1; y += pixel)
      if (!(user_colour(page, x, y) == rgb{255, 255, 255})) return true;
  return false;
}

// Greek letters and symbols of the built vocabulary are drawn from the TeX
// fonts: each leaves ink in its own column, and the gaps between stay white.
TEST(TextdefRun, GreekLettersAndMathSymbolsAppear) {
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  const char* texts[] = {"\\alpha", "\\Gamma", "\\sum", "\\infty", "\\nabla", "\\pm"};
  std::string script = "size 14 15\nset hei 1\n";
  for (int i = 0; i < 6; ++i)
    script += "amove " + std::to_string(1 + 2 * i) + " 1.5\ntext " + texts[i] + "\n";
  e2e_result r = run_script(script);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  for (int i = 0; i < 6; ++i) {
    double x = 1 + 2 * i;
    EXPECT_TRUE(ink_in(page, x, x + 1.2, 0.3, 2.6)) << texts[i];
    EXPECT_FALSE(ink_in(page, x + 1.45, x + 1.95, 0.3, 2.6)) << texts[i];
  }
}

}  // namespace
