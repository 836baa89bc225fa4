// Graph drawing: autoscaling with nice_range, the mapping through the window,
// lines clipped to it, missing points, error bars and what graph_draw leaves.
#include "graph/graph_draw.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "driver/wiring.h"
#include "graph/graph_autoscale.h"
#include "graph/graph_commands.h"
#include "graph/graph_fixture.h"
#include "graph/graph_plot.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"
#include "text/font_wiring.h"
#include "text/text_compile.h"

namespace {

// ---- nice_range ----

struct range_case {
  double min, max;
  double nice_min, nice_max;
};

// An end between steps moves out to the next step, while an end on a step moves out by a whole
// one. With step 100, 1 to 1000 gives 0 because 1 lies between steps, and 1100 because 1000 lies
// on one.
TEST(NiceRange, WidensToRoundStepsAndOneStepPastEndsOnAStep) {
  const range_case cases[] = {
      {0, 10, -1, 11},         // both ends on the step 1
      {0.5, 9.5, 0, 10},       // step 1, ends off the step
      {0, 1, -0.1, 1.1},       // step 0.1
      {0, 0.3, -0.05, 0.35},   // 0.3 is on the step 0.05 despite rounding
      {-3.3, 0, -3.5, 0.5},    // step 0.5
      {1, 1000, 0, 1100},      // step 100
      {5, 5, 5, 5},            // no spread: left alone
      {1e30, -1e30, 10, 100},  // no data
  };
  for (const range_case& c : cases) {
    // nice_range changes its arguments in place, so it gets copies and the failure text can still
    // show the range that went in.
    double lo = c.min, hi = c.max;
    nice_range(lo, hi);
    EXPECT_NEAR(lo, c.nice_min, 1e-12) << c.min << " " << c.max;
    EXPECT_NEAR(hi, c.nice_max, 1e-12) << c.min << " " << c.max;
  }
}

// ---- Autoscale ----

class GraphScale : public graph_test {
 protected:
  void SetUp() override {
    graph_test::SetUp();
    begin();
  }
  // The graph is reset while the base fixture is still set up, the reverse of the order in SetUp.
  void TearDown() override {
    graph_reset();
    graph_test::TearDown();
  }
  // Sets the data range by hand, so no dataset is needed, and returns the warnings alone. The
  // results stay in graph.graph_win and graph.graph_axis. msg_line(1) fixes the number that the
  // expected texts begin with.
  std::string scale(data_window range) {
    graph.data_range = range;
    msg_line(1);
    return without_echo(capture_stdout([] { graph_autoscale(); }));
  }
  const axis_rec& axis(int a) { return graph.graph_axis[a]; }
};

constexpr const char* no_spread =
    "Warning no data (or no spread) and no min,max so making up range\n";

TEST_F(GraphScale, DataFromZeroToTenGetAxesFromMinusOneToEleven) {
  EXPECT_EQ(scale({0, 10, 0, 10}), "");
  const data_window& w = graph.graph_win;
  EXPECT_EQ(w.xmin, -1);
  EXPECT_EQ(w.xmax, 11);
  EXPECT_EQ(w.ymin, -1);
  EXPECT_EQ(w.ymax, 11);
  // X2 and Y2 are included: without settings of their own they get the same range as X and Y. The
  // loop needs axis_x to be the lowest of these indexes and axis_y2 the highest.
  for (int a = axis_x; a <= axis_y2; ++a) {
    EXPECT_EQ(axis(a).min, -1) << a;
    EXPECT_EQ(axis(a).max, 11) << a;
  }
}

TEST_F(GraphScale, AMinFromTheScriptKeepsTheMaxFromTheData) {
  lines("xaxis min 0\ny2axis max 50");
  // The y data widen to -1 and 11, so the 11 on the Y axis shows that the max of 50 given for Y2
  // has not reached it.
  EXPECT_EQ(scale({0.5, 9.5, 0, 10}), "");
  EXPECT_EQ(graph.graph_win.xmin, 0);
  EXPECT_EQ(graph.graph_win.xmax, 10);
  EXPECT_EQ(axis(axis_x2).min, 0);
  EXPECT_EQ(axis(axis_y).max, 11);
  EXPECT_EQ(axis(axis_y2).max, 50);  // X2 and Y2 keep their own
}

TEST_F(GraphScale, NoDataGivesTenToAHundredWithoutWarning) {
  // A min above the max stands for no data. It becomes 10 to 100, which has a spread, so the check
  // for one finds nothing to warn about.
  EXPECT_EQ(scale({1e30, -1e30, 1e30, -1e30}), "");
  EXPECT_EQ(graph.graph_win.xmin, 10);
  EXPECT_EQ(graph.graph_win.ymax, 100);
}

TEST_F(GraphScale, ASinglePointIsWarnedAndRunsFromZeroToTenOnWindowAndAxes) {
  // Both directions lack spread, yet the warning comes once. The made-up 0 to 10 is final: widened
  // like data it would be -1 to 11.
  EXPECT_EQ(scale({5, 5, 3, 3}), std::string("1: ") + no_spread);
  const data_window& w = graph.graph_win;
  EXPECT_EQ(w.xmin, 0);
  EXPECT_EQ(w.xmax, 10);
  EXPECT_EQ(w.ymin, 0);
  EXPECT_EQ(w.ymax, 10);
  EXPECT_EQ(axis(axis_x).min, 0);
  EXPECT_EQ(axis(axis_y2).max, 10);
}

TEST_F(GraphScale, OnlyTheDirectionWithoutSpreadIsMadeUp) {
  EXPECT_EQ(scale({0, 10, 4, 4}), std::string("1: ") + no_spread);
  EXPECT_EQ(graph.graph_win.xmin, -1);
  EXPECT_EQ(graph.graph_win.xmax, 11);
  EXPECT_EQ(graph.graph_win.ymin, 0);
  EXPECT_EQ(graph.graph_win.ymax, 10);
}

TEST_F(GraphScale, ALogarithmicAxisTakesTheDataRangeAsItIs) {
  lines("xaxis log");
  // On a linear axis 1 to 1000 would widen to 0 to 1100, and 0 has no logarithm. The linear y axis
  // is still widened, to -1.
  EXPECT_EQ(scale({1, 1000, 0, 10}), "");
  EXPECT_EQ(graph.graph_win.xmin, 1);
  EXPECT_EQ(graph.graph_win.xmax, 1000);
  EXPECT_EQ(graph.graph_win.ymin, -1);
}

TEST_F(GraphScale, ALogarithmicWindowStaysAboveZero) {
  // Min 0 from the script or negative data: the axis keeps the value and
  // reports it when drawn; the window starts at 1, where that axis starts.
  lines("yaxis log min 0");
  EXPECT_EQ(scale({0, 10, -5, 100}), "");
  EXPECT_EQ(graph.graph_win.ymin, 1);
  EXPECT_EQ(graph.graph_win.ymax, 100);
  EXPECT_EQ(axis(axis_y).min, 0);
  // A fresh graph, so that the log y axis and its min of 0 do not carry over into the second case.
  graph_reset();
  begin();
  lines("xaxis log");
  // Here the max is negative too, so neither end can be used and the window becomes 1 to 10.
  EXPECT_EQ(scale({-5, -1, 0, 10}), "");
  EXPECT_EQ(graph.graph_win.xmin, 1);
  EXPECT_EQ(graph.graph_win.xmax, 10);
}

TEST_F(GraphScale, ALogarithmicAxisWithoutDataRunsFromOneToTen) {
  lines("xaxis log");
  // Unlike on a linear axis, the inverted range is not turned into 10 to 100 first, so it counts
  // as having no spread and is warned about. The made-up range starts at 1, since a logarithmic
  // axis cannot start at 0.
  EXPECT_EQ(scale({1e30, -1e30, 0, 10}), std::string("1: ") + no_spread);
  EXPECT_EQ(graph.graph_win.xmin, 1);
  EXPECT_EQ(graph.graph_win.xmax, 10);
  EXPECT_EQ(axis(axis_x).min, 1);
}

// ---- Lines, error bars: the page is the data (window 0..10 on 10 cm from 0) ----

class GraphPlot : public GraphScale {
 protected:
  void SetUp() override {
    GraphScale::SetUp();
    graph.xorig = graph.yorig = 0;
    graph.xlength = graph.ylength = 10;
    graph.graph_win = {0, 10, 0, 10};
  }
  // A dataset of points (x, y), missing where y is missing_y.
  dataset_rec& points(int n, const std::vector<std::pair<double, double>>& xy) {
    dataset_rec* d = dataset_get(n);
    dataset_alloc_points(*d, static_cast<int>(xy.size()));
    for (size_t j = 0; j < xy.size(); ++j) {
      d->xv[j] = xy[j].first;
      d->yv[j] = xy[j].second;
      // The comparison is exact because missing_y is passed through unchanged. The -999 also stays
      // in yv, so it is the flag that keeps the point from being drawn.
      d->miss[j] = xy[j].second == missing_y;
    }
    d->np = static_cast<int>(xy.size());
    return *d;
  }
  // The moves and lines written by f, one "x y m" or "x y l" each. The
  // device writes a move again where a line starts; the repeat is left out.
  template <class F>
  std::vector<std::string> path_of(F f) {
    mark();
    msg_line(1);
    // What f prints on standard output is kept in printed for the tests of messages. The path is
    // taken from what the device has written since mark().
    printed = capture_stdout(f);
    std::vector<std::string> path;
    for (const std::string& line : split_lines(since_mark())) {
      std::string text = line;
      while (!text.empty() && text[0] == ' ') text.erase(0, 1);
      if (text.starts_with("newpath ")) text.erase(0, 8);
      // Path lines end in a blank after their letter; other device output is skipped. The blank is
      // then removed, so that "5 5 l " compares as "5 5 l".
      if (text.size() <= 3 || !(text.ends_with(" m ") || text.ends_with(" l "))) continue;
      text.pop_back();
      if (text.ends_with(" m") && !path.empty() && path.back() == text) continue;
      path.push_back(text);
    }
    return path;
  }
  static constexpr double missing_y = -999;
  std::string printed;
};

using path = std::vector<std::string>;

TEST_F(GraphPlot, SegmentsAreCutAtTheWindowAndTheNextGoesOnFromTheCut) {
  points(1, {{-5, 5}, {5, 5}, {15, 5}, {15, 15}, {5, 5}}).line = true;
  // The third segment, along x = 15, is wholly outside and leaves nothing. The last one, from (15,
  // 15) to (5, 5), enters at the corner (10, 10), so it needs a new move there.
  EXPECT_EQ(path_of([] { draw_lines(); }), (path{"0 5 m", "5 5 l", "10 5 l", "10 10 m", "5 5 l"}));
  EXPECT_TRUE(graph.drawn);
}

TEST_F(GraphPlot, ASegmentWhollyOutsideIsDropped) {
  points(1, {{1, 1}, {2, 2}, {3, 12}, {4, 13}, {5, 5}, {6, 6}}).line = true;
  // From (2, 2) to (3, 12), y reaches 10 after 8/10 of the way, at x = 2.8. From (4, 13) to (5, 5)
  // it does so after 3/8, at x = 4.375.
  EXPECT_EQ(path_of([] { draw_lines(); }),
            (path{"1 1 m", "2 2 l", "2.8 10 l", "4.375 10 m", "5 5 l", "6 6 l"}));
}

TEST_F(GraphPlot, OnALogarithmicAxisTheCutLiesOnTheDrawnLine) {
  graph.graph_axis[axis_x].log = true;
  // Two decades on 10 cm make 5 cm each, so x = 10 lands at 5. A cut worked out in plain data
  // values would give a y of about 0.91 instead of 5.
  graph.graph_win = {1, 100, 0, 10};
  points(1, {{0.1, 0}, {10, 10}}).line = true;
  // x 0.1..10 is -1..1 in decades: the left edge (1) is half way.
  EXPECT_EQ(path_of([] { draw_lines(); }), (path{"0 5 m", "5 10 l"}));
}

TEST_F(GraphPlot, MissingPointsBreakTheLineAndNomissJoinsThePresentOnes) {
  std::vector<std::pair<double, double>> five = {
      {1, missing_y}, {2, 2}, {3, missing_y}, {4, 4}, {5, 5}};
  points(1, five).line = true;
  // The point (2, 2) has a missing neighbour on both sides, so no segment reaches it and not even
  // a move is written.
  EXPECT_EQ(path_of([] { draw_lines(); }), (path{"4 4 m", "5 5 l"}));
  // The points are filled in again, but line is not set again: the dataset keeps it from the first
  // call.
  dataset_rec& d = points(1, five);
  remove_missing(d);
  EXPECT_EQ(d.np, 3);
  EXPECT_EQ(path_of([] { draw_lines(); }), (path{"2 2 m", "4 4 l", "5 5 l"}));
}

TEST_F(GraphPlot, TheDatasetsOwnWindowMapsItsPointsAndIsGivenBack) {
  dataset_rec& d = points(1, {{0, 0}, {20, 20}});
  d.line = true;
  d.xmin = d.ymin = 0;
  d.xmax = d.ymax = 20;
  EXPECT_EQ(path_of([] { draw_lines(); }), (path{"0 0 m", "10 10 l"}));
  // The dataset's window replaces the graph's only while it is drawn; otherwise later datasets
  // without a window of their own would be mapped over 0 to 20.
  EXPECT_EQ(graph.graph_win.xmax, 10);
}

TEST_F(GraphPlot, PercentErrorBarsAreAShareOfTheOwnValue) {
  graph.graph_win = {0, 10, 0, 100};
  dataset_rec& d = points(1, {{5, 50}, {20, 50}});
  // The error fields hold text in the script's form: a percentage as here, a dataset such as "D2",
  // or a plain length such as "1".
  copy_short(d.errup, "10%");
  copy_short(d.errdown, "10%");
  d.errwidth = 1;
  // From 50 to 55 and to 45 with caps 1 wide; the point outside the window has none.
  EXPECT_EQ(path_of([] { draw_error_bars(); }),
            (path{"5 5 m", "5 5.5 l", "4.5 5.5 m", "5.5 5.5 l", "5 5 m", "5 4.5 l", "4.5 4.5 m",
                  "5.5 4.5 l"}));
  EXPECT_TRUE(graph.drawn);
}

TEST_F(GraphPlot, DatasetErrorBarsTakeLengthsPointByPoint) {
  dataset_rec& d = points(1, {{2, 5}, {4, 5}});
  // The lengths are the y values of dataset 2, matched by index; its x values play no part. The
  // second length is missing, so the point (4, 5) gets no bar.
  points(2, {{0, 1}, {0, missing_y}});
  copy_short(d.errup, "D2");
  d.errwidth = 2;
  EXPECT_EQ(path_of([] { draw_error_bars(); }), (path{"2 5 m", "2 6 l", "1 6 m", "3 6 l"}));
}

TEST_F(GraphPlot, HorizontalBarsReachLeftAndRight) {
  dataset_rec& d = points(1, {{5, 5}});
  copy_short(d.herrleft, "1");
  copy_short(d.herrright, "2");
  d.herrwidth = 1;
  EXPECT_EQ(path_of([] { draw_error_bars(); }),
            (path{"5 5 m", "4 5 l", "4 4.5 m", "4 5.5 l", "5 5 m", "7 5 l", "7 4.5 m", "7 5.5 l"}));
}

TEST_F(GraphPlot, ErrorBarsOfADatasetThatIsNotThereAreReported) {
  dataset_rec& d = points(1, {{5, 5}});
  copy_short(d.errup, "D7");
  EXPECT_EQ(path_of([] { draw_error_bars(); }), path{});
  EXPECT_EQ(without_echo(printed), "1: Dataset 7 doesn't exist at all\n");
  // The dataset now has a record but no points, which gives the shorter message.
  dataset_get(7);
  EXPECT_EQ(path_of([] { draw_error_bars(); }), path{});
  EXPECT_EQ(without_echo(printed), "1: Dataset 7 doesn't exist\n");
}

TEST_F(GraphPlot, ACapWidthOfZeroIsAThirdOfTheTextHeight) {
  g_set_hei(0.6);
  dataset_rec& d = points(1, {{5, 5}});
  copy_short(d.errup, "1");
  // The path is not needed: drawing works out the width, 0.6 / 3 = 0.2, and stores it in the
  // dataset.
  path_of([] { draw_error_bars(); });
  EXPECT_DOUBLE_EQ(d.errwidth, 0.2);
}

// ---- The whole drawing (without axes) ----

TEST_F(GraphScale, NothingToDrawIsRemindedAndEverythingIsFreedAfterwards) {
  // The key of dataset 1 is drawn, so its text needs the fonts and the text
  // engine's tables (built-in here: the committed data hold no inittex.ini).
  settings.exe_dir = data_dir;
  install_hooks();
  capture_stdout([] { text_init(); });
  g_move(0, 0);
  // Both datasets come into being by being named, but neither is given a line or a marker, which
  // is what brings the reminder.
  lines("xaxis off\nyaxis off\nd3 lwidth 0.1\nd1 key \"one\"");
  msg_line(1);
  std::string printed = without_echo(capture_stdout([] { graph_draw(); }));
  EXPECT_EQ(printed,
            "1: You must specify in a DN command wether to draw LINES, or MARKERS\n"
            "1: e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n");
  // A dataset pointer or reference taken before graph_draw must not be used after it.
  for (const dataset_rec* d : graph.datasets) EXPECT_EQ(d, nullptr);
}

TEST_F(GraphScale, TheCurrentPointAndStateComeBackAndTheWindowStaysForXgAndYg) {
  write("f.dat", "0 0\n10 10\n");
  // The graph is placed from the point current when it is drawn, so this move counts although
  // begin() has already run.
  g_move(1, 2);
  g_set_line_width(0.02);
  lines("xaxis off\nyaxis off\nsize 8 8\ndata f.dat\nd1 line lwidth 0.1 color red");
  EXPECT_EQ(capture_stdout([] { graph_draw(); }), "");
  double x = 0, y = 0, w = 0;
  g_get_xy(x, y);
  g_get_line_width(w);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 2);
  EXPECT_EQ(w, 0.02);
  // Axes of 5.6 cm from (2.2, 3.2) over -1..11.
  EXPECT_DOUBLE_EQ(graph_xg(-1), 2.2);
  // The axes are centred in the 8 cm box that starts at (1, 2): (8 - 5.6) / 2 = 1.2 cm from its
  // sides, hence 2.2 and 3.2. The value 11 is their far end, 2.2 + 5.6.
  EXPECT_DOUBLE_EQ(graph_xg(11), 7.8);
  // From -1 to 5 is 6 of the 12 units, half of 5.6 cm.
  EXPECT_DOUBLE_EQ(graph_yg(5), 3.2 + 2.8);
}

}  // namespace
