// The bar, fill and LET examples run through the real binary and rendered.
#include <gtest/gtest.h>

#include <cmath>
#include <fstream>
#include <map>
#include <sstream>
#include <string>
#include <utility>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

std::string example(const std::string& name) {
  std::ifstream in(std::string(VUX_SOURCE_DIR) + "/examples/" + name, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}

// Pixels of the page that have exactly this colour.
int count_of(const rendered_page& page, rgb colour) {
  int n = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      if (page.at(x, y) == colour) ++n;
  return n;
}

// Runs script as fig.vux beside files, with standard input closed.
e2e_result run_fig(const std::string& script, std::map<std::string, std::string> files = {}) {
  files["fig.vux"] = script;
  return run_vux({.args = {"fig"}, .files = std::move(files), .stdin_closed = true});
}

struct example_case {
  const char* script;
  rgb first, second;  // colours the picture must show
};

class Examples : public testing::TestWithParam<example_case> {};

TEST_P(Examples, RunWithoutMessagesAndShowTheirColours) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e_run run{.args = {GetParam().script},
              .files = {{GetParam().script, example(GetParam().script)},
                        {"bars.dat", example("bars.dat")}}};
  run.stdin_closed = true;
  e2e_result r = run_vux(run);
  ASSERT_EQ(r.status, 0);
  // Only the note of the output file: no numbered message.
  EXPECT_EQ(messages(r).find(": "), std::string::npos) << messages(r);
  std::string ps = std::string(GetParam().script);
  ps = ps.substr(0, ps.find('.')) + ".ps";
  ASSERT_TRUE(r.has_file(ps));
  rendered_page page = render_postscript(r.dir / ps);
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_GT(count_of(page, GetParam().first), 300);
  EXPECT_GT(count_of(page, GetParam().second), 100);
}

INSTANTIATE_TEST_SUITE_P(Cases, Examples,
                         testing::Values(example_case{"bars.vux", rgb::red, rgb::blue},
                                         example_case{"bars3d.vux", rgb{255, 255, 0},
                                                      rgb{153, 153, 153}},
                                         example_case{"band.vux", rgb{0, 255, 255}, rgb::blue},
                                         example_case{"letplot.vux", rgb::blue, rgb::red}));

TEST(GraphExtrasRun, BadBarsFillsAndLetsAreReportedAndTheRunGoesOn) {
  e2e_result r = run_fig(
      "size 10 10\nbegin graph\n  let d1 = x from 5 to 1\n  d2 line\n"
      "  fill d2\n  bar d3\nend graph\namove 2 9\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r),
            "=== end graph\n7: LET range FROM 5 TO 1 holds no points \n"
            "7: No data in fill dataset \n7: Error, bars zero dataset \n");
  EXPECT_EQ(probes(r), (std::vector<std::string>{"2"}));
}

// Colour expressions in a bar group's lists colour its bars as they do a key's swatches.
TEST(GraphExtrasRun, BarColourExpressionsColourTheBars) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e_result r = run_fig(
      "size 10 10\nbegin graph\n  xaxis min 0 max 4\n  yaxis min 0 max 4\n"
      "  data bar.dat\n"
      "  bar d1,d2 fill cvtrgb(0.2,0.4,0.8),cvtrgb(1,0,0) color "
      "cvtrgb(0,0.5,0),black\n"
      "  d1 key \"one\" keyfill cvtrgb(0.2,0.4,0.8)\n"
      "  d2 key \"two\" keyfill cvtrgb(1,0,0)\nend graph\n"
      // The middles of the two bars at x = 1, 0.25 wide and 0.35 apart.
      "fopen \"out.txt\" o write\nfwriteln o xg(0.825) xg(1.175) yg(1)\n",
      {{"bar.dat", "1 2 3\n2 3 1\n3 1 2\n"}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("0.2 0.4 0.8 setrgbcolor \nfill \n0 0.498039 0 setrgbcolor \n"),
            std::string::npos)
      << ps;
  double first = 0, second = 0, y = 0;
  std::istringstream(r.file("out.txt")) >> first >> second >> y;
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(user_colour(page, first, y), (rgb{51, 102, 204}));
  EXPECT_EQ(user_colour(page, second, y), rgb::red);
  EXPECT_GT(count_of(page, rgb{51, 102, 204}), 300);
}

// FILL D1,D2 between a wave and a band above it fills what lies between
// them, whichever way each dataset's file lists its points.
struct fill_between_case {
  const char* name;
  bool first_backward, second_backward;
};

void PrintTo(const fill_between_case& c, std::ostream* os) { *os << c.name; }

class FillBetweenRun : public testing::TestWithParam<fill_between_case> {};

TEST_P(FillBetweenRun, FillsTheRegionBetweenTheCurves) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  std::string lower, upper;
  for (int i = 0; i <= 10; ++i) {
    int k = GetParam().first_backward ? 10 - i : i;
    lower += std::to_string(k) + " " + std::to_string(2 + std::sin(k)) + "\n";
    k = GetParam().second_backward ? 10 - i : i;
    upper += std::to_string(k) + " " + std::to_string(7 + std::cos(k)) + "\n";
  }
  e2e_result r = run_fig(
      "size 10 10\nbegin graph\n  xaxis min 0 max 10\n  yaxis min 0 max 10\n"
      "  data a.dat d1\n  data b.dat d2\n  fill d1,d2 color red\nend graph\n"
      "fopen \"out.txt\" o write\n"
      "fwriteln o xg(0.3) xg(5) xg(9.7) yg(0.5) yg(4.5) yg(5.5) yg(9.5)\n",
      {{"a.dat", lower}, {"b.dat", upper}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  double x[3], y[4];
  std::istringstream out(r.file("out.txt"));
  for (double& v : x) out >> v;
  for (double& v : y) out >> v;
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // Between the curves near both ends and in the middle; nothing below or above them.
  for (double px : x) {
    EXPECT_EQ(user_colour(page, px, y[1]), rgb::red) << px;
    EXPECT_EQ(user_colour(page, px, y[2]), rgb::red) << px;
    EXPECT_EQ(user_colour(page, px, y[0]), rgb::white) << px;
    EXPECT_EQ(user_colour(page, px, y[3]), rgb::white) << px;
  }
}

INSTANTIATE_TEST_SUITE_P(Cases, FillBetweenRun,
                         testing::Values(fill_between_case{"both forward", false, false},
                                         fill_between_case{"second backward", false, true},
                                         fill_between_case{"first backward", true, false},
                                         fill_between_case{"both backward", true, true}));

// The line of a LET range, drawn on axes one beyond it, ends where XG and YG
// of the range's end say: b is the last point whenever the steps reach it.
struct let_end_case {
  const char* range;
  const char* end;  // b as the script writes it
  size_t points;
};

void PrintTo(const let_end_case& c, std::ostream* os) { *os << c.range; }

class LetEnds : public testing::TestWithParam<let_end_case> {};

TEST_P(LetEnds, TheLineEndsAtTheRangesEnd) {
  const let_end_case& c = GetParam();
  const std::string end = c.end;
  e2e_result r = run_fig("size 10 10\nbegin graph\n  xaxis min -1 max " + end +
                         "+1\n  yaxis min -1 max " + end + "+1\n  let d1 = x " + c.range +
                         "\n  d1 line color red\nend graph\n"
                         "fopen \"out.txt\" o write\nfwriteln o xg(" +
                         end + ") yg(" + end + ")\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  double x = 0, y = 0;
  std::istringstream(r.file("out.txt")) >> x >> y;
  // The move to the first point, then a line to each.
  std::vector<std::pair<double, double>> path = path_points(r.file("fig.ps"), "1 0 0 setrgbcolor");
  ASSERT_EQ(path.size(), c.points + 1);
  EXPECT_NEAR(path.back().first, x, 1e-5);
  EXPECT_NEAR(path.back().second, y, 1e-5);
}

INSTANTIATE_TEST_SUITE_P(Cases, LetEnds,
                         testing::Values(let_end_case{"from 0 to 1", "1", 101},
                                         let_end_case{"from 0 to 3 step 0.1", "3", 31},
                                         let_end_case{"from 0 to 110", "110", 101},
                                         let_end_case{"from 2 to 2.7 step 0.1", "2.7", 8}));

// As in an assignment, the expression is one token: the rest is reported on
// the LET line, and the first token is what is drawn.
TEST(GraphExtrasRun, ALetExpressionWithBlanksIsReportedOnItsLine) {
  e2e_result r = run_fig(
      "size 10 10\nbegin graph\n  let d1 = sin(x) * 2 from 0 to 10\n"
      "  let d2 = d1 * 2\n  let d3 = x from 0 to 1 step 0.5\n"
      "  d1 line color red\nend graph\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r),
            "===   let d1 = sin(x) * 2 from 0 to 10\n3: Remove spaces from expression \n"
            "===   let d2 = d1 * 2\n4: Remove spaces from expression \n");
  EXPECT_EQ(path_points(r.file("fig.ps"), "1 0 0 setrgbcolor").size(), 102u);
}

}  // namespace
