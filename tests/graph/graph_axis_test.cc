// Axes: the tick and range rules, the places and label texts an axis
// computes from its options, and what a drawn axis shows on the page.
#include "graph/graph_axis.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/wiring.h"
#include "graph/graph_fixture.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"
#include "harness/render.h"
#include "text/font_wiring.h"

namespace {

using texts = std::vector<std::string>;
using numbers = std::vector<double>;

// The build folder holds the fonts and the text vocabulary beside the binary.
std::string binary_dir() { return std::filesystem::path(VUX_BINARY).parent_path().string() + "/"; }

class GraphAxis : public graph_test {
 protected:
  void SetUp() override {
    graph_test::SetUp();
    settings.exe_dir = binary_dir();
    install_hooks();
    begin();
  }
  static axis_rec& axis(int a) { return graph.graph_axis[a]; }
  // Sets the range, length and base the drawing gives an axis.
  static void prepare(axis_rec& a, double min, double max, double length = 10, double base = 0.3) {
    a.min = min;
    a.max = max;
    a.length = length;
    a.base = base;
  }
  // Computes places and label texts as draw_axis does; what was printed.
  std::string compute(axis_rec& a) {
    msg_line(0);
    return capture_stdout([&] {
      double s;
      if (axis_places(a, s)) axis_label_texts(a, s, a.hei != 0 ? a.hei : a.base);
    });
  }
  static texts names_of(const axis_rec& a) {
    texts t;
    for (int i = 1; i <= a.nnames; ++i) t.emplace_back(a.names[i]);
    return t;
  }
  static numbers places_of(const axis_rec& a) {
    return numbers(a.places + 1, a.places + 1 + a.nplaces);
  }
};

// ---- The tick rule ----

struct tick_case {
  double min, max, s;
  double step, first, last;
};

class TickStep : public testing::TestWithParam<tick_case> {};

TEST_P(TickStep, GivesTheStepAndTheMultiplesInsideTheRange) {
  tick_case c = GetParam();
  double s = c.s, min = c.min, max = c.max, first, last;
  tick_step(s, min, max, first, last);
  EXPECT_DOUBLE_EQ(s, c.step);
  EXPECT_DOUBLE_EQ(first, c.first);
  EXPECT_DOUBLE_EQ(last, c.last);
}

const tick_case tick_cases[] = {
    {0, 10, 0, 1, 0, 10},     {0, 1, 0, 0.1, 0, 1},        {0, 35, 0, 5, 0, 35},
    {0, 7, 0, 1, 0, 7},       {0, 0.35, 0, 0.05, 0, 0.35}, {0.5, 9.5, 0, 1, 1, 9},
    {-1, 11, 0, 2, 0, 10},    {-3.3, 0, 0, 0.5, -3, 0},    {0, 10, 3, 3, 0, 9},
    {0, 1e7, 0, 1e6, 0, 1e7}, {2, 2.7, 0, 0.1, 2, 2.7},
};

INSTANTIATE_TEST_SUITE_P(Cases, TickStep, testing::ValuesIn(tick_cases));

TEST_F(GraphAxis, AZeroRangeIsReportedAndWidenedToTenAboveMin) {
  double s = 0, min = 4, max = 4, first, last;
  std::string printed = capture_stdout([&] { tick_step(s, min, max, first, last); });
  EXPECT_EQ(without_echo(printed), "0: Axis range error min=4 max=4 \n");
  EXPECT_EQ(max, 14);
  EXPECT_EQ(s, 1);
  EXPECT_EQ(first, 4);
  EXPECT_EQ(last, 14);
}

// ---- The logarithmic range rule ----

struct log_range_case {
  double min, max;
  double first, last;
};

class LogRange : public testing::TestWithParam<log_range_case> {};

TEST_P(LogRange, RoundsInwardToUnitsOfTheEndDecades) {
  log_range_case c = GetParam();
  double min = c.min, max = c.max, first, last;
  log_range(min, max, first, last);
  EXPECT_DOUBLE_EQ(first, c.first);
  EXPECT_DOUBLE_EQ(last, c.last);
}

const log_range_case log_range_cases[] = {
    {1, 1000, 1, 1000},     {3, 350, 3, 300}, {3.5, 20, 4, 20},           {0.5, 0.9, 0.5, 0.9},
    {0.01, 1e6, 0.01, 1e6}, {25, 99, 30, 90}, {1e-3, 7.7e-3, 1e-3, 7e-3},
};

INSTANTIATE_TEST_SUITE_P(Cases, LogRange, testing::ValuesIn(log_range_cases));

TEST_F(GraphAxis, ALogRangeFromZeroIsReportedAndStartsAtOne) {
  double min = 0, max = -5, first, last;
  std::string printed = capture_stdout([&] { log_range(min, max, first, last); });
  EXPECT_EQ(without_echo(printed), "0: FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n");
  EXPECT_EQ(min, 1);
  EXPECT_EQ(max, 10);
  EXPECT_EQ(first, 1);
  EXPECT_EQ(last, 10);
}

TEST(IsDecade, PowersOfTenWithinATolerance) {
  for (double v : {1.0, 10.0, 1e-3, 1e12, 1000.5, 0.1}) EXPECT_TRUE(is_decade(v)) << v;
  for (double v : {2.0, 5.0, 11.0, 0.2, 1003.0, 0.0, -10.0}) EXPECT_FALSE(is_decade(v)) << v;
}

// ---- Label texts ----

struct label_case {
  double v, s;
  int dpoints;
  const char* text;
};

class LinearLabel : public testing::TestWithParam<label_case> {};

TEST_P(LinearLabel, IsPrintedAndTidied) {
  label_case c = GetParam();
  EXPECT_EQ(linear_label(c.v, c.s, c.dpoints), c.text);
}

const label_case label_cases[] = {
    {0, 1, 0, "0"},
    {10, 1, 0, "10"},
    {-3, 1, 0, "-3"},
    {0, 0.1, 0, "0.0"},
    {1, 0.1, 0, "1.0"},
    {0.3, 0.1, 0, "0.3"},
    {0.25, 0.05, 0, "0.25"},
    {1e-17, 0.1, 0, "0.0"},   // rounding noise next to 0
    {-1e-17, 1, 0, "0"},      // no "-0"
    {2e6, 1e6, 0, "2.e+06"},  // a million and more: the exponent form
    {1e6, 1e6, 0, "1.e+06"},
    {1.5e7, 5e6, 0, "1.5e+07"},
    {-2.5e-6, 5e-7, 0, "-2.5e-06"},  // 1e-5 and less too
    {2e-5, 1e-5, 0, "0.00002"},
    {999999, 1, 0, "999999"},
    {0.5, 0.1, 2, "0.50"},
    {3, 1, 3, "3.000"},
    {2e6, 1e6, 1, "2000000.0"},
    {1.0 / 3, 0.1, 40, "0.33333333333333331"},  // cut at 19 characters
    {-1e12, 1e11, 0, "-1.e+12"},
};

INSTANTIATE_TEST_SUITE_P(Cases, LinearLabel, testing::ValuesIn(label_cases));

TEST(LogLabel, DecadesAsPowersOfTenAndSmallDigitsBetween) {
  EXPECT_EQ(log_label(1, true, 0.5), "10\\sup {0}");
  EXPECT_EQ(log_label(1000, false, 0.5), "10\\sup {3}");
  EXPECT_EQ(log_label(0.01, true, 0.5), "10\\sup {-2}");
  EXPECT_EQ(log_label(20, true, 0.5), "{\\sethei{0.35}2}");
  EXPECT_EQ(log_label(0.5, true, 1), "{\\sethei{0.7}5}");
  EXPECT_EQ(log_label(20, false, 0.5), "");
}

// ---- Places and labels an axis computes ----

struct axis_case {
  const char* script;  // graph lines for the X axis
  double min, max, length, base;
  numbers places;
  texts labels;
  const char* printed;
};

class AxisPlaces : public GraphAxis, public testing::WithParamInterface<axis_case> {};

TEST_P(AxisPlaces, FollowTheOptions) {
  const axis_case& c = GetParam();
  EXPECT_EQ(lines(c.script), "");
  axis_rec& x = axis(axis_x);
  prepare(x, c.min, c.max, c.length, c.base);
  EXPECT_EQ(without_echo(compute(x)), c.printed);
  numbers got = places_of(x);
  ASSERT_EQ(got.size(), c.places.size());
  for (size_t i = 0; i < got.size(); ++i)
    EXPECT_NEAR(got[i], c.places[i], 1e-9 * (1 + std::fabs(c.places[i])));
  EXPECT_EQ(names_of(x), c.labels);
}

const axis_case axis_cases[] = {
    {"",
     0,
     10,
     10,
     0.3,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     ""},
    {"",
     0,
     1,
     10,
     0.3,
     {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1},
     {"0.0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1.0"},
     ""},
    {"",
     0,
     35,
     10,
     0.3,
     {0, 5, 10, 15, 20, 25, 30, 35},
     {"0", "5", "10", "15", "20", "25", "30", "35"},
     ""},
    {"",
     0,
     0.35,
     10,
     0.3,
     {0, 0.05, 0.1, 0.15, 0.2, 0.25, 0.3, 0.35},
     {"0.0", "0.05", "0.1", "0.15", "0.2", "0.25", "0.3", "0.35"},
     ""},
    {"",
     0,
     1e7,
     10,
     0.3,
     {0, 1e6, 2e6, 3e6, 4e6, 5e6, 6e6, 7e6, 8e6, 9e6, 1e7},
     {"0", "1.e+06", "2.e+06", "3.e+06", "4.e+06", "5.e+06", "6.e+06", "7.e+06", "8.e+06", "9.e+06",
      "1.e+07"},
     ""},
    {"xaxis dpoints 2",
     0,
     1,
     10,
     0.3,
     {0, 0.1, 0.2, 0.3, 0.4, 0.5, 0.6, 0.7, 0.8, 0.9, 1},
     {"0.00", "0.10", "0.20", "0.30", "0.40", "0.50", "0.60", "0.70", "0.80", "0.90", "1.00"},
     ""},
    {"xaxis nofirst nolast",
     0,
     10,
     10,
     0.3,
     {1, 2, 3, 4, 5, 6, 7, 8, 9},
     {"1", "2", "3", "4", "5", "6", "7", "8", "9"},
     ""},
    {"xaxis nticks 4", 0, 2, 10, 0.3, {0, 0.5, 1, 1.5, 2}, {"0.0", "0.5", "1.0", "1.5", "2.0"}, ""},
    {"xaxis dticks 2.5",
     0,
     10,
     10,
     0.3,
     {0, 2.5, 5, 7.5, 10},
     {"0.0", "2.5", "5.0", "7.5", "10.0"},
     ""},
    {"xaxis dticks 0.01",
     0,
     5,
     10,
     0.3,
     {0, 0.5, 1, 1.5, 2, 2.5, 3, 3.5, 4, 4.5, 5},
     {"0.0", "0.5", "1.0", "1.5", "2.0", "2.5", "3.0", "3.5", "4.0", "4.5", "5.0"},
     "0: too many ticks \n"},
    {"xaxis nticks 100",
     0,
     10,
     10,
     0.3,
     {0, 1, 2, 3, 4, 5, 6, 7, 8, 9, 10},
     {"0", "1", "2", "3", "4", "5", "6", "7", "8", "9", "10"},
     "0: too many ticks \n"},
    // A short log axis: only the decades.
    {"xaxis log",
     1,
     1000,
     5,
     1,
     {1, 10, 100, 1000},
     {"10\\sup {0}", "10\\sup {1}", "10\\sup {2}", "10\\sup {3}"},
     ""},
    // Decades of 6.7 cm on a base of 1: the 2 and 5 too, as small digits.
    {"xaxis log",
     1,
     1000,
     20,
     1,
     {1, 2, 5, 10, 20, 50, 100, 200, 500, 1000},
     {"10\\sup {0}", "{\\sethei{0.7}2}", "{\\sethei{0.7}5}", "10\\sup {1}", "{\\sethei{0.7}2}",
      "{\\sethei{0.7}5}", "10\\sup {2}", "{\\sethei{0.7}2}", "{\\sethei{0.7}5}", "10\\sup {3}"},
     ""},
    // Decades of 25 cm: every digit.
    {"xaxis log",
     3,
     20,
     25,
     1,
     {3, 4, 5, 6, 7, 8, 9, 10, 20},
     {"{\\sethei{0.7}3}", "{\\sethei{0.7}4}", "{\\sethei{0.7}5}", "{\\sethei{0.7}6}",
      "{\\sethei{0.7}7}", "{\\sethei{0.7}8}", "{\\sethei{0.7}9}", "10\\sup {1}",
      "{\\sethei{0.7}2}"},
     ""},
    // Six decades: the 2 and 5 are places, but only the decades are labelled.
    {"xaxis log",
     1,
     1e6,
     20,
     0.3,
     {1, 2, 5, 10, 20, 50, 100, 200, 500, 1e3, 2e3, 5e3, 1e4, 2e4, 5e4, 1e5, 2e5, 5e5, 1e6},
     {"10\\sup {0}", "", "", "10\\sup {1}", "", "", "10\\sup {2}", "", "", "10\\sup {3}", "", "",
      "10\\sup {4}", "", "", "10\\sup {5}", "", "", "10\\sup {6}"},
     ""},
    {"xaxis log",
     0,
     100,
     5,
     1,
     {1, 10, 100},
     {"10\\sup {0}", "10\\sup {1}", "10\\sup {2}"},
     "0: FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n"},
    // PLACES and NAMES given: kept as they are.
    {"xplaces 1 2.5 4\nxnames a \"b c\" d", 0, 10, 10, 0.3, {1, 2.5, 4}, {"A", "b c", "D"}, ""},
    // PLACES alone: labels formatted for the step of the range.
    {"xplaces 1 2.5 4", 0, 10, 10, 0.3, {1, 2.5, 4}, {"1", "2.5", "4"}, ""},
    // NAMES alone: computed places, the names as labels.
    {"xnames Jan Feb Mar",
     1,
     3,
     10,
     0.3,
     {1, 1.2, 1.4, 1.6, 1.8, 2, 2.2, 2.4, 2.6, 2.8, 3},
     {"JAN", "FEB", "MAR"},
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, AxisPlaces, testing::ValuesIn(axis_cases));

TEST_F(GraphAxis, AFiftiethPlaceEndsTheAxis) {
  EXPECT_EQ(lines("xaxis nticks 60"), "");
  axis_rec& x = axis(axis_x);
  prepare(x, 0, 60);
  x.title = mem_strdup("Title");
  g_move(2, 2);
  mark();
  msg_line(0);
  std::string printed = capture_stdout([&] { draw_axis(x); });
  EXPECT_EQ(without_echo(printed), "0: Too many places\n");
  EXPECT_EQ(x.nplaces, max_axis_labels);
  EXPECT_EQ(x.nnames, 0);
  // Only the axis line: no ticks, labels or title.
  std::string drawn = since_mark();
  EXPECT_EQ(drawn.find("(T"), std::string::npos) << drawn;
  EXPECT_EQ(drawn.find("(1)"), std::string::npos) << drawn;
}

// ---- Subticks ----

struct subtick_case {
  const char* script;
  double min, max, s;
  numbers places;
  const char* printed;
};

class Subticks : public GraphAxis, public testing::WithParamInterface<subtick_case> {};

TEST_P(Subticks, RunOverEveryMultipleInTheRange) {
  const subtick_case& c = GetParam();
  EXPECT_EQ(lines(c.script), "");
  axis_rec& x = axis(axis_x);
  prepare(x, c.min, c.max);
  numbers got;
  msg_line(0);
  std::string printed = capture_stdout([&] { got = subtick_places(x, c.s); });
  EXPECT_EQ(without_echo(printed), c.printed);
  ASSERT_EQ(got.size(), c.places.size());
  for (size_t i = 0; i < got.size(); ++i) EXPECT_NEAR(got[i], c.places[i], 1e-9);
}

const subtick_case subtick_cases[] = {
    {"xaxis nsubticks 4", 0, 2, 1, {0, 0.2, 0.4, 0.6, 0.8, 1, 1.2, 1.4, 1.6, 1.8, 2}, ""},
    {"", 0, 2, 1, {0, 0.5, 1, 1.5, 2}, ""},
    {"xaxis dsubticks 1", -3.3, 0, 1, {-3, -2, -1, 0}, ""},
    {"",
     0,
     1,
     0.1,
     {0,    0.05, 0.1,  0.15, 0.2,  0.25, 0.3,  0.35, 0.4,  0.45, 0.5,
      0.55, 0.6,  0.65, 0.7,  0.75, 0.8,  0.85, 0.9,  0.95, 1},
     ""},
    {"xaxis dsubticks 0.001", 0, 4, 1, {0, 1, 2, 3, 4}, "0: too many subticks \n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, Subticks, testing::ValuesIn(subtick_cases));

TEST_F(GraphAxis, AnAxisSwitchedOffDrawsNothingAndOptionsLeaveTheState) {
  axis_rec& x = axis(axis_x);
  prepare(x, 0, 10);
  x.off = true;
  g_move(2, 2);
  mark();
  EXPECT_EQ(capture_stdout([&] { draw_axis(x); }), "");
  EXPECT_EQ(since_mark(), "");

  // A drawn axis leaves the current point at its origin and the state as it was.
  x.off = false;
  x.title = mem_strdup("Title");
  double width;
  g_get_line_width(width);
  uint32_t colour;
  g_get_color(colour);
  capture_stdout([&] { draw_axis(x); });
  double cx, cy, w;
  uint32_t c;
  g_get_xy(cx, cy);
  g_get_line_width(w);
  g_get_color(c);
  EXPECT_EQ(cx, 2);
  EXPECT_EQ(cy, 2);
  EXPECT_EQ(w, width);
  EXPECT_EQ(c, colour);
}

TEST_F(GraphAxis, GraphicsDebuggingNamesTheStartAndEnd) {
  axis_rec& x = axis(axis_x);
  prepare(x, 0, 10);
  x.labels_off = true;
  settings.debug_flags = debug_device;
  g_move(2, 2);
  std::string printed = capture_stdout([&] { draw_axis(x); });
  settings.debug_flags = 0;
  // The device's own debug lines come between.
  EXPECT_EQ(printed.rfind("0: BEGIN AXIS  =====\n", 0), 0u) << printed;
  EXPECT_TRUE(printed.ends_with("END AXIS  ===== \n")) << printed;
}

// ---- What the page shows ----

constexpr double slack = 3 * cm_per_pixel;
constexpr uint32_t red_value = 0x01FF0000, green_value = 0x0100FF00, blue_value = 0x010000FF;
constexpr rgb red{255, 0, 0}, green{0, 255, 0}, blue{0, 0, 255}, white{255, 255, 255};

class AxisRender : public GraphAxis {
 protected:
  void SetUp() override {
    GraphAxis::SetUp();
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  }
  rendered_page render() {
    close_page();
    rendered_page page = render_postscript(output);
    EXPECT_TRUE(page.ok) << page.gs_output;
    return page;
  }
  // An axis of 0 to 10 over 8 cm at (x, y) drawing only what the test colours.
  static axis_rec& bare_axis(int a, double x, double y) {
    axis_rec& r = axis(a);
    prepare(r, 0, 10, 8, 0.4);
    r.side_off = true;
    r.subticks_off = true;
    r.labels_off = true;
    g_move(x, y);
    return r;
  }
};

struct tick_side_case {
  int axis;
  double x, y;
  double dx, dy;  // the direction the ticks must point
};

class TicksPointIntoTheGraph : public AxisRender,
                               public testing::WithParamInterface<tick_side_case> {};

TEST_P(TicksPointIntoTheGraph, FromEveryAxis) {
  const tick_side_case& c = GetParam();
  axis_rec& a = bare_axis(c.axis, c.x, c.y);
  a.ticks_color = red_value;
  a.ticks_length = 0.6;
  a.ticks_lwidth = 0.05;
  capture_stdout([&] { draw_axis(a); });
  ink_box ink = ink_of(render(), red);
  ASSERT_TRUE(ink.any);
  // Along the axis the ticks span 0 to 8 cm; across it 0.6 cm on one side.
  double along_min = c.dx == 0 ? ink.xmin - c.x : ink.ymin - c.y;
  double along_max = c.dx == 0 ? ink.xmax - c.x : ink.ymax - c.y;
  double across_min = c.dx == 0 ? ink.ymin - c.y : ink.xmin - c.x;
  double across_max = c.dx == 0 ? ink.ymax - c.y : ink.xmax - c.x;
  double sign = c.dx + c.dy;
  EXPECT_NEAR(along_min, 0, slack);
  EXPECT_NEAR(along_max, 8, slack);
  if (sign > 0) {
    EXPECT_NEAR(across_min, 0, slack);
    EXPECT_NEAR(across_max, 0.6, slack);
  } else {
    EXPECT_NEAR(across_min, -0.6, slack);
    EXPECT_NEAR(across_max, 0, slack);
  }
}

const tick_side_case tick_side_cases[] = {
    {axis_x, 1, 1, 0, 1},    // up from the bottom
    {axis_y, 1, 1, 1, 0},    // right from the left
    {axis_x2, 1, 9, 0, -1},  // down from the top
    {axis_y2, 9, 1, -1, 0},  // left from the right
};

INSTANTIATE_TEST_SUITE_P(Cases, TicksPointIntoTheGraph, testing::ValuesIn(tick_side_cases));

TEST_F(AxisRender, ANegativeLengthPointsTheTicksOfX2Outward) {
  axis_rec& a = bare_axis(axis_x2, 1, 8);
  a.ticks_color = red_value;
  a.ticks_length = -0.6;
  capture_stdout([&] { draw_axis(a); });
  ink_box ink = ink_of(render(), red);
  ASSERT_TRUE(ink.any);
  EXPECT_NEAR(ink.ymin, 8, slack);
  EXPECT_NEAR(ink.ymax, 8.6, slack);
}

struct title_case {
  int axis;
  double x, y;
  bool rot;
};

class TitleBeyondTheLabels : public AxisRender, public testing::WithParamInterface<title_case> {};

TEST_P(TitleBeyondTheLabels, CentredOnTheAxis) {
  const title_case& c = GetParam();
  axis_rec& a = bare_axis(c.axis, c.x, c.y);
  a.labels_off = false;
  a.labels_color = green_value;
  a.ticks_off = true;
  a.title = mem_strdup("Title");
  a.title_color = blue_value;
  a.title_dist = 0.5;
  a.title_hei = 0.6;
  a.title_rot = c.rot;
  capture_stdout([&] { draw_axis(a); });
  rendered_page page = render();
  ink_box labels = ink_of(page, green), title = ink_of(page, blue);
  ASSERT_TRUE(labels.any);
  ASSERT_TRUE(title.any);
  bool horizontal = c.axis == axis_x || c.axis == axis_x2;
  // The label band runs the length of the axis; the title sits at its middle,
  // title_dist beyond the band, written along the axis.
  if (horizontal) {
    EXPECT_NEAR(title.mid_x(), c.x + 4, 0.15);
    EXPECT_GT(title.xmax - title.xmin, title.ymax - title.ymin);
    if (c.axis == axis_x)
      EXPECT_NEAR(labels.ymin - title.ymax, 0.5, 0.15);
    else
      EXPECT_NEAR(title.ymin - labels.ymax, 0.5, 0.15);
  } else {
    EXPECT_NEAR(title.mid_y(), c.y + 4, 0.15);
    EXPECT_GT(title.ymax - title.ymin, title.xmax - title.xmin);
    if (c.axis == axis_y)
      EXPECT_NEAR(labels.xmin - title.xmax, 0.5, 0.15);
    else
      EXPECT_NEAR(title.xmin - labels.xmax, 0.5, 0.15);
  }
}

const title_case title_cases[] = {
    {axis_x, 1, 2.5, false},  {axis_y, 2.5, 1, false}, {axis_x2, 1, 7, false},
    {axis_y2, 7.5, 1, false}, {axis_y2, 7.5, 1, true},
};

INSTANTIATE_TEST_SUITE_P(Cases, TitleBeyondTheLabels, testing::ValuesIn(title_cases));

struct label_place_case {
  double shift, dist, hei;
};

class LabelsStandBesideTheirTicks : public AxisRender,
                                    public testing::WithParamInterface<label_place_case> {};

TEST_P(LabelsStandBesideTheirTicks, ShiftedAndSpacedByTheOptions) {
  const label_place_case& c = GetParam();
  for (int a : {axis_x, axis_y}) {
    axis_rec& r = bare_axis(a, 2, 1.5);
    r.labels_off = false;
    r.labels_color = a == axis_x ? green_value : blue_value;
    r.ticks_off = true;
    r.nplaces = 1;
    r.places[1] = 5;
    r.shift = c.shift;
    r.labels_dist = c.dist;
    r.hei = c.hei;
    capture_stdout([&] { draw_axis(r); });
  }
  rendered_page page = render();
  ink_box under = ink_of(page, green), left = ink_of(page, blue);
  ASSERT_TRUE(under.any);
  ASSERT_TRUE(left.any);
  // e is the label height (the base 0.4 without HEI); C is LABELS DIST, or
  // half of e with the ticks inside.
  double e = c.hei != 0 ? c.hei : 0.4;
  double distance = c.dist != 0 ? c.dist : 0.5 * e;
  // X: "5" centred under its place, its baseline C + 0.7 e below the axis.
  EXPECT_NEAR(under.mid_x(), 2 + 4 + c.shift, slack);
  EXPECT_NEAR(under.ymin, 1.5 - distance - 0.7 * e, slack);
  // Y: right end C left of the axis, centred on its place.
  EXPECT_NEAR(left.xmax, 2 - distance, slack);
  EXPECT_NEAR(left.mid_y(), 1.5 + 4 + c.shift, slack);
}

const label_place_case label_place_cases[] = {{0, 0, 0}, {0.5, 0, 0}, {0, 0.6, 0}, {0, 0, 0.6}};

INSTANTIATE_TEST_SUITE_P(Cases, LabelsStandBesideTheirTicks, testing::ValuesIn(label_place_cases));

TEST_F(AxisRender, ALogAxisShowsPowersOfTen) {
  // Decades of 3 cm on a base of 0.8: too short for labels between them.
  axis_rec& x = bare_axis(axis_x, 0.5, 5);
  prepare(x, 1, 1000, 9, 0.8);
  x.log = true;
  x.labels_off = false;
  x.labels_color = green_value;
  x.ticks_color = red_value;
  x.subticks_color = blue_value;
  x.ticks_lwidth = 0.1;
  x.subticks_lwidth = 0.1;
  capture_stdout([&] { draw_axis(x); });
  EXPECT_EQ(names_of(x), (texts{"10\\sup {0}", "10\\sup {1}", "10\\sup {2}", "10\\sup {3}"}));
  rendered_page page = render();
  // Ticks at the decades, every 3 cm; the other units marked in the
  // subticks' colour, half as long.
  for (double at : {0.0, 3.0, 6.0, 9.0}) EXPECT_EQ(user_colour(page, 0.5 + at, 5.1), red) << at;
  for (double digit : {2.0, 5.0, 9.0}) {
    double at = 0.5 + 3 + 3 * std::log10(digit);
    EXPECT_EQ(user_colour(page, at, 5.04), blue) << digit;
    EXPECT_EQ(user_colour(page, at, 5.12), white) << digit;
  }
  ink_box labels = ink_of(page, green);
  ASSERT_TRUE(labels.any);
  EXPECT_NEAR(labels.mid_x(), 0.5 + 4.5, 0.3);
  EXPECT_LT(labels.ymax, 5);
}

}  // namespace
