// Scripts the fuzz targets in fuzz/ and the stress campaign (tools/stress.py)
// found failing, through the real binary: each now runs to its end with its
// message, and its figure renders.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

struct finding_case {
  const char* name;
  const char* script;
  const char* message;  // part of the console output
};

void PrintTo(const finding_case& c, std::ostream* os) { *os << c.name; }

class FuzzFinding : public testing::TestWithParam<finding_case> {};

TEST_P(FuzzFinding, RunsToItsEndAndRenders) {
  e2e_result r = run_vux(
      {.args = {"fig.vux"}, .files = {{"fig.vux", GetParam().script}}, .stdin_text = "n\n"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
  ASSERT_TRUE(r.has_file("fig.ps"));
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output << "\n" << r.file("fig.ps");
}

// A block that reads its own lines, opening a script without SIZE: the
// default page takes its BEGIN line, and its lines must not run as commands.
const finding_case finding_cases[] = {
    {"text_block_without_size_or_end", "begin text A\nrline 0 0\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
    {"text_block_without_size", "begin text width 4\nrline 0 0\nend text\namove 1 1\naline 2 2\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
    {"graph_block_without_size", "begin graph\nsize 5 5\nxaxis min 0 max 1\nend graph\namove 1 1\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
    {"key_block_without_size", "begin key\ntext a\nend key\namove 1 1\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, FuzzFinding, testing::ValuesIn(finding_cases),
                         [](const auto& c) { return std::string(c.param.name); });

struct stress_case {
  const char* name;
  const char* script;
  const char* message;  // a whole console line
  const char* absent;   // PostScript the figure must not hold
};

void PrintTo(const stress_case& c, std::ostream* os) { *os << c.name; }

class StressFinding : public testing::TestWithParam<stress_case> {};

// Figures Ghostscript could not render: dashed lines to far points kept it
// busy for hours, and glyphs stretched thousands of times one way made its
// font rasterizer fail. The figure is checked before it is rendered, so that
// a return of the fault fails the test instead of hanging it.
TEST_P(StressFinding, IsReportedAndTheFigureRenders) {
  const stress_case& c = GetParam();
  e2e_result r =
      run_vux({.args = {"fig.vux"}, .files = {{"fig.vux", c.script}}, .stdin_text = "n\n"});
  ASSERT_EQ(r.status, 0) << r.out;
  ASSERT_NE(("\n" + r.out).find("\n" + std::string(c.message) + "\n"), std::string::npos) << r.out;
  std::string figure = r.file("fig.ps");
  ASSERT_EQ(figure.find(c.absent), std::string::npos) << figure;
  EXPECT_NE(figure.find("2 2 l \n"), std::string::npos) << figure;
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output << "\n" << figure;
}

#define PAGE "size 10 10\namove 1 1\n"
#define THEN_A_LINE "amove 1 1\naline 2 2\n"

const stress_case stress_cases[] = {
    {"dashed_line_to_a_far_point", PAGE "set lstyle 2\naline 1e10 1\n" THEN_A_LINE,
     "4: Dashed line too long for its dash length, not drawn ", "1e+10"},
    {"dashed_box_of_a_huge_height", PAGE "set lstyle 9\nbox 1 9e18\n" THEN_A_LINE,
     "4: Dashed line too long for its dash length, not drawn ", "9e+18"},
    {"dashed_curve_to_a_far_point", PAGE "set lstyle 3\nrbezier 1 0 1e8 1 2 0\n" THEN_A_LINE,
     "4: Dashed line too long for its dash length, not drawn ", "e+08"},
    {"dashed_plotter_text_of_a_huge_height",
     PAGE "set font plsr lstyle 2 hei 4294967296\ntext abc\nset hei 0.3\n" THEN_A_LINE,
     "4: Dashed line too long for its dash length, not drawn ", "e+10"},
    {"text_under_a_stretching_scale",
     PAGE "set font rm hei 0.3\nbegin scale 32768 0.05\ntext abc\nend scale\n" THEN_A_LINE,
     "5: Text too stretched for its PostScript font, drawn from outlines ", "(a) s"},
    // A marker's procedure reads the current point back through the matrix,
    // which PostScript cannot invert here: the marker is drawn inline.
    {"marker_under_a_nearly_flat_matrix",
     "size 16 12\nv1 = 1\ngsave\nscale 2/7.25 -1\naline rnd(int((-1))) 0.3 arrow both\n"
     "scale val(-13.51) -v1\nscale ygraph(pi) 2\nmarker (4) 12\ngrestore\n" THEN_A_LINE,
     "7: Image matrix FLAT, a 1D world, giving up ", "currentpoint"},
    // PostScript's arcto takes the current point back through the matrix too:
    // under one it cannot invert, the corner is drawn as its two lines.
    {"arcto_under_a_nearly_flat_matrix",
     "size 16 12\ngsave\nrot 2.5\nwrite sqr(0.02)^12/10*-32769\nscale xg(0.25) rnd(tan(0.02))\n"
     "aline (v2)^7.25 1.5 arrow end\nrot 2.5\n"
     "arcto (xend(0.5)-0.05) xend(-0.5) (0.3/-1) cvtint(0.3) "
     "1.5^(-15.62+0.1)\ngrestore\n" THEN_A_LINE,
     "5: Image matrix FLAT, a 1D world, giving up ", "arcto"},
};

#undef PAGE
#undef THEN_A_LINE

INSTANTIATE_TEST_SUITE_P(Scripts, StressFinding, testing::ValuesIn(stress_cases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
