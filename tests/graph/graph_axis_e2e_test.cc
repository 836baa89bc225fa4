// Axes of graphs run through the real binary: their messages, and ticks and
// labels as Ghostscript draws them.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

// Data from (0, 1) to (10, 5): X runs -1 to 11 in steps of 2, Y 0.5 to 5.5
// in steps of 0.5. A 10 x 10 graph at the origin puts the axes from 1.5 to
// 8.5 cm on the page.
const std::string data_file = "0 1\n10 5\n";

e2e_result run_graph(const std::string& options) {
  std::string script =
      "size 10 10\nbegin graph\n  nobox\n  data d.dat\n  d1 line\n" + options + "end graph\n";
  return run_vux({.args = {"fig"},
                  .files = {{"fig.vux", script}, {"d.dat", data_file}},
                  .stdin_closed = true});
}

TEST(AxisRun, RefusedSpacingsAreReportedOncePerAxisAndTheGraphIsDrawn) {
  e2e_result r =
      run_graph("  xaxis dticks 0.001\n  yaxis dsubticks 0.0001\n  y2axis log min 0 max 100\n");
  EXPECT_EQ(r.status, 0);
  // X and X2 take the XAXIS line, Y and Y2 the YAXIS line, but a log axis
  // has no subticks; its range of 0 is reported.
  EXPECT_EQ(messages(r),
            "=== end graph\n"
            "9: too many ticks \n9: too many subticks \n9: too many ticks \n"
            "9: FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
}

TEST(AxisRun, TicksOfTheTopAndRightAxesPointIntoTheGraph) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e_result r =
      run_graph("  xticks length 0.3\n  yticks length 0.3\n  xsubticks off\n  ysubticks off\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // x = 6 lies at 1.5 + 7/12 * 7 cm, y = 3 at 1.5 + 2.5/5 * 7 cm.
  double x6 = 1.5 + 7.0 / 12 * 7, y3 = 1.5 + 2.5 / 5 * 7;
  EXPECT_TRUE(user_ink_near(page, x6, 1.5 + 0.2, 1));  // X: up
  EXPECT_TRUE(user_ink_near(page, x6, 8.5 - 0.2, 1));  // X2: down
  EXPECT_FALSE(user_ink_near(page, x6, 8.5 + 0.2, 1));
  EXPECT_TRUE(user_ink_near(page, 1.5 + 0.2, y3, 1));  // Y: right
  EXPECT_TRUE(user_ink_near(page, 8.5 - 0.2, y3, 1));  // Y2: left
  EXPECT_FALSE(user_ink_near(page, 8.5 + 0.2, y3, 1));
  // Between ticks the inside stays white.
  EXPECT_FALSE(user_ink_near(page, x6 + 0.3, 8.5 - 0.2, 1));
}

TEST(AxisRun, LabelsOfTheTopAndRightAxesAppearWhenSwitchedOn) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e_result off = run_graph("");
  e2e_result on = run_graph("  x2labels on\n  y2labels on\n");
  EXPECT_EQ(messages(on), "");
  rendered_page plain = render_postscript(off.dir / "fig.ps");
  rendered_page labelled = render_postscript(on.dir / "fig.ps");
  ASSERT_TRUE(plain.ok) << plain.gs_output;
  ASSERT_TRUE(labelled.ok) << labelled.gs_output;
  // "6" above the top axis and "3.0" right of the right axis.
  double x6 = 1.5 + 7.0 / 12 * 7, y3 = 1.5 + 2.5 / 5 * 7;
  double e = 7.0 / 23;
  EXPECT_FALSE(user_ink_near(plain, x6, 8.5 + 0.5 * e + 0.3 * e, 2));
  EXPECT_TRUE(user_ink_near(labelled, x6, 8.5 + 0.2 * e + 0.5 * e + 0.3 * e, 2));
  EXPECT_FALSE(user_ink_near(plain, 8.5 + 0.4, y3, 2));
  EXPECT_TRUE(user_ink_near(labelled, 8.5 + 0.4, y3, 2));
}

// ---- Titles clear of the labels ----

// A 12 x 14 graph whose axes run 0 to 100000 (labels up to "100000") on an
// 8.4 x 9.8 cm frame: labels are 9.8 / 23 cm high.
constexpr double title_label_height = 14 * 0.7 / 23;
const rgb green{0, 255, 0};

struct title_gap_case {
  const char* name;
  char axis;            // 'x', 'y', 'X' (X2) or 'Y' (Y2)
  const char* options;  // the labels red (or the axis parts green), the title blue
  double dist;          // the DIST given; NaN: none
  bool labels = true;   // false: the title clears the axis line and ticks, drawn green
};

class TitleGap : public testing::TestWithParam<title_gap_case> {};

// The pixel edge at user x or y (cm) of a portrait page.
int edge_x(double x) {
  return static_cast<int>(std::lround((x + portrait_origin_x_cm) / cm_per_pixel));
}
int edge_y(double y) {
  return static_cast<int>(std::lround((y + portrait_origin_y_cm) / cm_per_pixel));
}

// True when every pixel between the edges (user cm) is white.
bool white_between(const rendered_page& page, double x0, double x1, double y0, double y1) {
  for (int px = edge_x(x0); px < edge_x(x1); ++px)
    for (int py = edge_y(y0); py < edge_y(y1); ++py)
      if (page.at(px, py) != rgb::white) return false;
  return true;
}

TEST_P(TitleGap, LeavesAWhiteBandBetweenTheTitleAndTheLabels) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  const title_gap_case& c = GetParam();
  std::string script =
      "size 12 14\nbegin graph\n  size 12 14\n  nobox\n  xaxis min 0 max 100000 dticks 25000\n"
      "  yaxis min 0 max 100000\n  data d.dat\n  d1 line\n" +
      std::string(c.options) + "end graph\n";
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", script}, {"d.dat", "1 1\n100000 100000\n"}},
                          .stdin_closed = true});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(messages(r), "");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  ink_box title = ink_of(page, rgb::blue);
  ASSERT_TRUE(title.any);
  bool horizontal = c.axis == 'x' || c.axis == 'X';
  // The labels beside the title, within a label height of its ends.
  double e = title_label_height;
  rgb beside_colour = c.labels ? rgb::red : green;
  ink_box beside = horizontal
                       ? ink_of(page, beside_colour, title.xmin - e, title.xmax + e)
                       : ink_of(page, beside_colour, -10, 100, title.ymin - e, title.ymax + e);
  ASSERT_TRUE(beside.any);
  double gap = 0;
  bool white = false;
  switch (c.axis) {
    case 'x':
      gap = beside.ymin - title.ymax;
      white = white_between(page, title.xmin, title.xmax, title.ymax, beside.ymin);
      break;
    case 'X':
      gap = title.ymin - beside.ymax;
      white = white_between(page, title.xmin, title.xmax, beside.ymax, title.ymin);
      break;
    case 'y':
      gap = beside.xmin - title.xmax;
      white = white_between(page, title.xmax, beside.xmin, title.ymin, title.ymax);
      break;
    default:
      gap = title.xmin - beside.xmax;
      white = white_between(page, beside.xmax, title.xmin, title.ymin, title.ymax);
      break;
  }
  // Ink snaps to whole pixels on both sides.
  double pixels = 2 * cm_per_pixel;
  if (std::isnan(c.dist)) {
    EXPECT_TRUE(white);
    if (c.labels)
      EXPECT_NEAR(gap, 0.5 * e, pixels);
    else
      EXPECT_GE(gap, 0.5 * e - pixels);
  } else {
    EXPECT_NEAR(gap, c.dist, pixels);
  }
}

constexpr double no_dist = std::numeric_limits<double>::quiet_NaN();

const title_gap_case title_gap_cases[] = {
    {"X", 'x', "  xlabels color red\n  xtitle \"time (h)\" color blue\n", no_dist},
    {"XLog", 'x',
     "  xaxis log min 1 max 1000\n  xlabels color red\n  xtitle \"frequency (Hz)\" color blue\n",
     no_dist},
    {"Y", 'y', "  ylabels color red\n  ytitle \"counts\" color blue\n", no_dist},
    // The title runs beside the first and last labels, the widest ones.
    {"YLongTitle", 'y',
     "  ylabels color red\n"
     "  ytitle \"counts per second, corrected for background and dead time\" color blue\n",
     no_dist},
    {"YLog", 'y',
     "  yaxis log min 1 max 100000\n  ylabels color red\n  ytitle \"gain\" color blue\n", no_dist},
    {"X2", 'X', "  x2labels on color red\n  x2title \"depth (m)\" color blue\n", no_dist},
    {"Y2", 'Y', "  y2labels on color red\n  y2title \"rain (mm)\" color blue\n", no_dist},
    {"Y2RotatedLongTitle", 'Y',
     "  y2labels on color red\n"
     "  y2title \"counts per second, corrected for background and dead time\" color blue rot\n",
     no_dist},
    {"Y2Log", 'Y',
     "  y2axis log min 1 max 100000\n  y2labels on color red\n  y2title \"gain\" color blue rot\n",
     no_dist},
    // Without labels the title clears the axis line and ticks that point out.
    {"XNoLabels", 'x',
     "  xaxis color green\n  xlabels off\n  xticks length -0.5\n  xtitle \"time\" color blue\n",
     no_dist, false},
    {"YNoLabels", 'y',
     "  yaxis color green\n  ylabels off\n  yticks length -0.5\n  ytitle \"counts\" color blue\n",
     no_dist, false},
    {"X2NoLabels", 'X', "  x2axis color green\n  x2title \"depth\" color blue\n", no_dist, false},
    {"Y2NoLabels", 'Y',
     "  y2axis color green\n  y2ticks length -0.5\n  y2title \"rain\" color blue rot\n", no_dist,
     false},
    // DIST keeps its exact distance from the label band, 0 included.
    {"XDist", 'x', "  xlabels color red\n  xtitle \"time (h)\" color blue dist 0.6\n", 0.6},
    {"YDistZero", 'y', "  ylabels color red\n  ytitle \"counts\" color blue dist 0\n", 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, TitleGap, testing::ValuesIn(title_gap_cases),
                         [](const testing::TestParamInfo<title_gap_case>& p) {
                           return std::string(p.param.name);
                         });

}  // namespace
