// Graphs drawn by the real binary and rendered by Ghostscript: the gallery of
// examples, data lines where XGRAPH and YGRAPH say, clipping to the axis box,
// a million streamed points and bad input that never stops the run.
#include <gtest/gtest.h>
#include <sys/resource.h>

#include <cmath>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

constexpr double pixel_cm = 2.54 / 72;

bool reddish(const rgb& c) { return c.r > 200 && c.g < 120 && c.b < 120; }
bool bluish(const rgb& c) { return c.b > 200 && c.r < 120 && c.g < 120; }

// A red pixel within radius pixels of user point (x, y) of a portrait page.
bool red_near(const rendered_page& page, double x, double y, int radius = 2) {
  int px = static_cast<int>(std::lround((x + portrait_origin_x_cm) / pixel_cm));
  int py = static_cast<int>(std::lround((y + portrait_origin_y_cm) / pixel_cm));
  for (int dy = -radius; dy <= radius; ++dy)
    for (int dx = -radius; dx <= radius; ++dx)
      if (reddish(page.at(px + dx, py + dy))) return true;
  return false;
}

e2e_result run_script(const std::string& script, std::map<std::string, std::string> files = {}) {
  files["fig.vux"] = script;
  return run_vux({.args = {"fig"}, .files = std::move(files), .stdin_closed = true});
}

double probe(const e2e_result& r, size_t i) { return std::stod(probes(r).at(i)); }

class GraphRender : public testing::Test {
 protected:
  void SetUp() override {
    if (!ghostscript_available()) GTEST_SKIP() << "gs not found";
  }
};

// ---- The gallery ----

class GraphGallery : public GraphRender, public testing::WithParamInterface<const char*> {};

TEST_P(GraphGallery, RunsCleanlyAndRenders) {
  std::string name = GetParam();
  std::string dir = std::string(VUX_SOURCE_DIR) + "/examples/";
  std::string script = read_file(dir + name + ".vux");
  std::string data = read_file(dir + name + ".dat");
  ASSERT_FALSE(script.empty());
  ASSERT_FALSE(data.empty());
  e2e_result r = run_vux({.args = {name},
                          .files = {{name + ".vux", script}, {name + ".dat", data}},
                          .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (" + name + ".ps) \n");
  rendered_page page = render_postscript(r.dir / (name + ".ps"));
  ASSERT_TRUE(page.ok) << page.gs_output;
  int coloured = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x)
      coloured += reddish(page.at(x, y)) || bluish(page.at(x, y));
  EXPECT_GT(coloured, 50);
}

INSTANTIATE_TEST_SUITE_P(Examples, GraphGallery,
                         testing::Values("graph_line", "graph_errors", "graph_loglog",
                                         "graph_two_y"));

// ---- Where the data go ----

TEST_F(GraphRender, TheDataLinePassesThroughThePointsXgAndYgGive) {
  e2e_result r = run_script(
      "size 10 12\namove 0 0\nbegin graph\n  data d.dat\n  d1 line color red lwidth 0.05\nend "
      "graph\n"
      "amove xg(2.5) 9\namove yg(2.5) 9\namove xg(7) 9\namove yg(7) 9\namove xg(1) 9\namove yg(9) "
      "9\n",
      {{"d.dat", "0 0\n10 10\n"}});
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(probes(r).size(), 6u);
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_TRUE(red_near(page, probe(r, 0), probe(r, 1)));
  EXPECT_TRUE(red_near(page, probe(r, 2), probe(r, 3)));
  EXPECT_FALSE(red_near(page, probe(r, 4), probe(r, 5), 4));  // off the diagonal
}

TEST_F(GraphRender, ClippedDataLeaveNoInkOutsideTheAxisBox) {
  std::string data = "0 5\n1 12\n2 -4\n3 6\n4 20\n5 5\n6 -10\n7 7\n8 15\n9 0\n10 5\n";
  e2e_result r = run_script(
      "size 10 12\namove 0 0\nbegin graph\n  nobox\n  xaxis off min 2 max 8\n  yaxis off min 2 max "
      "8\n"
      "  data d.dat\n  d1 line color red lwidth 0.05\nend graph\n"
      "amove xg(2) 9\namove xg(8) 9\namove yg(2) 9\namove yg(8) 9\n",
      {{"d.dat", data}});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The line's half width and a pixel of antialiasing beyond the box.
  double slack = 0.025 + pixel_cm * 1.5;
  double x1 = probe(r, 0) - slack, x2 = probe(r, 1) + slack, y1 = probe(r, 2) - slack,
         y2 = probe(r, 3) + slack;
  int inside = 0, outside = 0;
  for (int py = 0; py < page.height; ++py)
    for (int px = 0; px < page.width; ++px) {
      if (!reddish(page.at(px, py))) continue;
      double x = px * pixel_cm - portrait_origin_x_cm, y = py * pixel_cm - portrait_origin_y_cm;
      bool in = x >= x1 && x <= x2 && y >= y1 && y <= y2;
      (in ? inside : outside) += 1;
    }
  EXPECT_GT(inside, 100);
  EXPECT_EQ(outside, 0);
}

// ---- A million points ----

// Runs fig.vux after writing big.dat with a million points (x, sin x) in the
// run's folder, so that this process stays small when it starts the child,
// whose resident size begins as a copy of it.
e2e_result run_on_million_points(const std::string& script) {
  const std::string write_data =
      "awk 'BEGIN { for (i = 0; i < 1000000; i++) printf \"%d %.6f\\n\", i, sin(i / 20000) }' > "
      "big.dat";
  return run_vux({.args = {"-c", write_data + " && exec " VUX_BINARY " fig"},
                  .files = {{"fig.vux", script}},
                  .stdin_closed = true,
                  .binary = "/bin/sh"});
}

// The largest resident size of the children waited for so far, in bytes.
long long children_peak_bytes() {
  rusage usage{};
  getrusage(RUSAGE_CHILDREN, &usage);
  return static_cast<long long>(usage.ru_maxrss) * 1024;
}

// The peak of a run that holds no data, for comparison.
long long small_run_peak() {
  e2e_result r = run_script("size 10 12\nbegin graph\n  d1 line\nend graph\n");
  return children_peak_bytes();
}

// The sanitizers keep freed memory in quarantine and shadow all of it.
#if defined(__SANITIZE_ADDRESS__)
constexpr bool memory_measurable = false;
#else
constexpr bool memory_measurable = true;
#endif

TEST_F(GraphRender, AMillionStreamedPointsRenderInLittleMemory) {
  long long base = small_run_peak();
  e2e_result r = run_on_million_points(
      "size 10 12\namove 0 0\nbegin graph\n  d1 bigfile big.dat autoscale line color blue\nend "
      "graph\n");
  long long peak = children_peak_bytes();
  ASSERT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(messages(r), "");
  long long data_size = static_cast<long long>(std::filesystem::file_size(r.dir / "big.dat"));
  EXPECT_GT(data_size, 10'000'000);
  // Streamed: the points are never held.
  if (memory_measurable) {
    EXPECT_LT(peak - base, data_size / 4) << peak << " " << base;
  }
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  int blue = 0;
  for (int py = 0; py < page.height; ++py)
    for (int px = 0; px < page.width; ++px) blue += bluish(page.at(px, py));
  EXPECT_GT(blue, 200);
}

TEST_F(GraphRender, AMillionPointsReadWithDataStayWithinAFewTimesTheirSize) {
  long long base = small_run_peak();
  e2e_result r = run_on_million_points(
      "size 10 12\namove 0 0\nbegin graph\n  data big.dat\n  d1 line color blue\nend graph\n");
  long long peak = children_peak_bytes();
  ASSERT_EQ(r.status, 0) << r.err;
  long long data_size = static_cast<long long>(std::filesystem::file_size(r.dir / "big.dat"));
  if (memory_measurable) {
    EXPECT_LT(peak - base, 4 * data_size) << peak << " " << base;
  }
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
}

// ---- Bad input: its message, and the run goes on ----

struct bad_case {
  const char* name;
  std::string lines;    // inside the graph block
  std::string message;  // part of what is printed
};

void PrintTo(const bad_case& c, std::ostream* os) { *os << c.name; }

class GraphBadInput : public GraphRender, public testing::WithParamInterface<bad_case> {};

TEST_P(GraphBadInput, IsReportedAndTheRunGoesOn) {
  e2e_result r = run_script(
      "size 10 12\namove 0 0\nbegin graph\n" + GetParam().lines + "\nend graph\namove 4 9\n",
      {{"d.dat", "1 2\n2 4\n3 8\n"},
       {"r.dat", "1 2\n2 4 6\n3 8\n"},
       {"n.dat", "1 -2\n2 4\n3 8\n"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(messages(r).find(GetParam().message), std::string::npos) << messages(r);
  EXPECT_EQ(probes(r), (std::vector<std::string>{"4"}));
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
}

const bad_case bad_cases[] = {
    {"missing_file", "  data none.dat\n  d1 line", "Unable to open data file {none.dat} \n"},
    {"ragged_row", "  data r.dat\n  d1 line",
     "MUST FIX *** Inconsistent columns in {r.dat} 3 2 \n"},
    {"unknown_sub_command", "  data d.dat\n  d1 line\n  wibble 3",
     "Unrecognised graph sub command {WIBBLE} 1 \n"},
    {"dataset_out_of_range", "  data d.dat\n  d1 line\n  d101 marker circle",
     "Dataset number 101 out of range, expecting 1 to 100 \n"},
    {"log_axis_over_negative_data", "  yaxis log\n  data n.dat\n  d1 line marker circle err 5",
     "FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n"},
    {"missing_error_dataset", "  data d.dat\n  d1 line err d9", "Dataset 9 doesn't exist at all\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GraphBadInput, testing::ValuesIn(bad_cases),
                         [](const testing::TestParamInfo<bad_case>& c) {
                           return std::string(c.param.name);
                         });

}  // namespace
