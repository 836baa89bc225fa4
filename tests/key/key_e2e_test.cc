// BEGIN KEY blocks through the real binary: the rendered key over a blue
// page (its white background, outline, rows and columns), NOBOX, and the
// messages of a bad word and of a hundredth row, after which the run goes on.
#include <gtest/gtest.h>

#include <cstdio>
#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

const std::string writing = "\n Writing output to file (fig.ps) \n";

e2e_result run_script(const std::string& text) {
  return run_vux(
      {.args = {"fig"}, .files = {{"fig.vux", "size 12 12\n" + text}}, .stdin_closed = true});
}

// A blue page under a key of height 1 placed with its lower-left corner at (3, 3):
// rows of r = 1.2, A's base at y 4.92 above B's at 3.72; the marker column
// from x 3.72, the line column from 5.52, the texts from 7.92; top at 6.54.
std::string two_row_key(const std::string& extra_option) {
  return "amove 0 0\nbox 12 12 fill blue\namove 2 2\nset hei 1\n"
         "begin key\noffset 1 1 " +
         extra_option +
         "\n"
         "text A color red line\n"
         "text B marker circle\n"
         "end key\n";
}

// True when a pixel of colour c lies in the user rectangle, in cm.
bool colour_in(const rendered_page& page, rgb c, double x1, double y1, double x2, double y2) {
  for (int px = user_pixel_x(x1); px <= user_pixel_x(x2); ++px)
    for (int py = user_pixel_y(y1); py <= user_pixel_y(y2); ++py)
      if (page.at(px, py) == c) return true;
  return false;
}

class KeyRender : public testing::Test {
 protected:
  void SetUp() override {
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  }
  rendered_page run_and_render(const std::string& script) {
    result_ = run_script(script);
    EXPECT_EQ(result_.status, 0);
    EXPECT_EQ(result_.out, writing);
    rendered_page page = render_postscript(result_.dir / "fig.ps");
    EXPECT_TRUE(page.ok) << page.gs_output;
    return page;
  }
  e2e_result result_;
};

TEST_F(KeyRender, TwoRowsWithALineAndAMarkerShareTheirColumns) {
  rendered_page page = run_and_render(two_row_key(""));
  // Row A: a red sample 0.36 above its base, no marker.
  EXPECT_EQ(user_colour(page, 6.4, 5.28), rgb::red);
  EXPECT_FALSE(colour_in(page, rgb::black, 3.9, 5.0, 4.7, 5.6));
  // Row B: a circle of radius 0.35 around (4.32, 4.07), no line sample.
  EXPECT_TRUE(user_ink_near(page, 4.67, 4.07));
  EXPECT_TRUE(user_ink_near(page, 3.97, 4.07));
  EXPECT_EQ(user_colour(page, 4.32, 4.07), rgb::white);
  EXPECT_FALSE(colour_in(page, rgb::red, 5.4, 3.8, 7.4, 4.4));
  EXPECT_FALSE(colour_in(page, rgb::black, 5.4, 3.8, 7.4, 4.4));
  // Both texts start at the same column, A above B.
  EXPECT_TRUE(colour_in(page, rgb::black, 7.95, 5.0, 8.4, 5.5));
  EXPECT_TRUE(colour_in(page, rgb::black, 7.95, 3.8, 8.4, 4.3));
  EXPECT_FALSE(colour_in(page, rgb::black, 7.3, 3.8, 7.85, 5.6));
}

TEST_F(KeyRender, TheKeyIsWhiteInsideItsOutlineOverWhatLiesBelow) {
  rendered_page page = run_and_render(two_row_key(""));
  EXPECT_EQ(user_colour(page, 3.3, 6.3), rgb::white);
  EXPECT_EQ(user_colour(page, 3.3, 3.3), rgb::white);
  EXPECT_EQ(user_colour(page, 2.7, 4.5), rgb::blue);
  EXPECT_EQ(user_colour(page, 4.5, 6.9), rgb::blue);
  // The outline on the left and top edges.
  EXPECT_EQ(user_colour(page, 3, 4.5), rgb::black);
  EXPECT_EQ(user_colour(page, 5, 6.54), rgb::black);
}

TEST_F(KeyRender, NoboxLeavesWhatLiesBelowAndDrawsTheRowsInPlace) {
  rendered_page page = run_and_render(two_row_key("nobox"));
  EXPECT_EQ(user_colour(page, 3.3, 6.3), rgb::blue);
  EXPECT_EQ(user_colour(page, 3, 4.5), rgb::blue);
  EXPECT_EQ(user_colour(page, 6.4, 5.28), rgb::red);
  EXPECT_TRUE(user_ink_near(page, 4.67, 4.07));
  EXPECT_TRUE(colour_in(page, rgb::black, 7.95, 5.0, 8.4, 5.5));
}

TEST(KeyRun, TheLineAfterEndKeyRunsOnceAndThePointIsKept) {
  e2e_result r = run_script("amove 5 5\nbegin key\ntext A\nend key\nrline 1 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing);
  std::string ps = r.file("fig.ps");
  EXPECT_EQ(count_of(ps, "(A) s"), 1u) << ps;
  // Drawn from (5, 5), where the point was before the key.
  EXPECT_EQ(count_of(ps, "5 5 m \n6 5 l \n"), 1u) << ps;
}

TEST(KeyRun, ABadWordAndAHundredthRowAreReportedAndTheRunGoesOn) {
  std::string rows;
  for (int i = 1; i <= 99; ++i) rows += "text R" + std::to_string(i) + "\n";
  e2e_result r =
      run_script("amove 5 5\nbegin key\ntext A bogus\n" + rows.substr(rows.find('\n') + 1) +
                 "text TOO marker circle\nend key\nrline 1 0\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing +
                       "=== text A bogus\n"
                       "4: Unrecognised KEY sub command {BOGUS} 3 \n"
                       " === text TOO marker circle\n"
                       "103: Too many key entries, entry ignored (limit 99) \n");
  std::string ps = r.file("fig.ps");
  EXPECT_EQ(count_of(ps, "(A) s"), 1u);
  // One show a character: A, then R2 to R9 and R10 to R99; nothing of the refused row.
  EXPECT_EQ(count_of(ps, ") s"), 1u + 8u * 2u + 90u * 3u);
  EXPECT_EQ(count_of(ps, "(T) s"), 0u);
  EXPECT_EQ(count_of(ps, "curveto"), 0u) << "no marker of the refused row";
  EXPECT_EQ(count_of(ps, "5 5 m \n6 5 l \n"), 1u);
}

TEST(KeyRun, AKeyThatNamesAnEntryBeforeAnyRowDrawsNothingAndIsPassedOver) {
  e2e_result r = run_script("amove 5 5\nbegin key\nhei 0.3 text A\ntext B\nend key\nrline 1 0\n");
  EXPECT_EQ(r.out, writing);
  std::string ps = r.file("fig.ps");
  EXPECT_EQ(count_of(ps, ") s"), 0u) << ps;
  EXPECT_EQ(count_of(ps, "5 5 m \n6 5 l \n"), 1u);
}

// A key block before any graph: its position code places it in the page.
struct page_key_case {
  const char* pos;  // the POS line, or none
  double ax, ay;    // where the key lies: 0 left (bottom), 0.5 centre, 1 right (top)
};

void PrintTo(const page_key_case& c, std::ostream* os) { *os << (*c.pos ? c.pos : "no pos"); }

class KeyBeforeAnyGraph : public testing::TestWithParam<page_key_case> {};

TEST_P(KeyBeforeAnyGraph, LiesInThePage) {
  const page_key_case& c = GetParam();
  e2e_result r = run_script("set hei 0.5\nbegin key\n" + std::string(c.pos) +
                            "\ntext Alpha marker circle\ntext B line\nend key\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing);
  // The outline is the key's last box path.
  std::string ps = r.file("fig.ps");
  size_t at = ps.rfind(" newpath  ");
  ASSERT_NE(at, std::string::npos) << ps;
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
  ASSERT_EQ(std::sscanf(ps.c_str() + at, " newpath %lf %lf moveto %lf %*f l %*f %lf l", &x1, &y1,
                        &x2, &y2),
            4);
  double w = x2 - x1, h = y2 - y1;
  EXPECT_GT(w, 2);
  EXPECT_GT(h, 1);
  EXPECT_NEAR(x1, c.ax * (12 - w), 1e-3);
  EXPECT_NEAR(y1, c.ay * (12 - h), 1e-3);
  if (!ghostscript_available()) return;
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The outline's left and right edges, and white inside.
  EXPECT_TRUE(user_ink_near(page, x1, (y1 + y2) / 2, 1));
  EXPECT_TRUE(user_ink_near(page, x2, (y1 + y2) / 2, 1));
  EXPECT_EQ(user_colour(page, x1 + 0.2, y1 + 0.2), rgb::white);
}

INSTANTIATE_TEST_SUITE_P(Cases, KeyBeforeAnyGraph,
                         testing::Values(page_key_case{"", 1, 1}, page_key_case{"pos tr", 1, 1},
                                         page_key_case{"pos bl", 0, 0},
                                         page_key_case{"pos tl", 0, 1},
                                         page_key_case{"pos br", 1, 0},
                                         page_key_case{"pos cc", 0.5, 0.5}));

}  // namespace
