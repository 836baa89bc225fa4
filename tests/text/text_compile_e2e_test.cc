// TEXTDEF lines run through the real binary: definitions, bad markup that is
// reported while the run goes on, and the macro loop that ends the run.
#include <gtest/gtest.h>

#include "harness/e2e.h"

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
      "textdef \\frac\n"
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
            "=== textdef \\frac\n"
            "5: A valid VUX-TEX primitive which isn't implemented yet 7 \n");
  EXPECT_NE(r.file("fig.ps").find("1 1 moveto 2 1 l 2 2 l 1 2 l closepath"), std::string::npos);
}

TEST(TextdefRun, AMacroThatExpandsToItselfEndsTheRun) {
  e2e_result r = run_script(
      "size 4 4\n"
      "textdef \\def\\a{x\\a}\n"
      "textdef x\\sup{\\a}\n"
      "box 1 1\n");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("\n\n\n\n Loop in text macros\n \nVux is aborting"), std::string::npos) << r.out;
}

// TEXTDEF expands no macros; the argument of \sup is expanded as a text.
TEST(TextdefRun, TheBuiltVocabularyIsKnown) {
  e2e_result r = run_script(
      "size 4 4\n"
      "textdef \\alpha\\Gamma\\sum\\infty x\\sup{\\ne\\rm\\bf 2_i}\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
}

}  // namespace
