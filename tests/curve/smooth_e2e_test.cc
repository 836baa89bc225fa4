// SMOOTH and SMOOTHM through the real binary: data of any size, on axes
// scaled with them, give the page curve of the same data at ordinary size.
#include <gtest/gtest.h>

#include <cmath>
#include <cstdio>
#include <string>
#include <utility>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

const std::string writing = "\n Writing output to file (fig.ps) \n";

// The red dataset's curve on the page, in cm.
std::vector<std::pair<double, double>> red_path(const std::string& ps) {
  return path_points(ps, "1 0 0 setrgbcolor");
}

std::string number(double v) {
  char text[32];
  std::snprintf(text, sizeof text, "%.17g", v);
  return text;
}

bool power_of_two(double v) {
  int exponent = 0;
  return std::frexp(v, &exponent) == 0.5;
}

struct scaled_case {
  const char* name;
  const char* option;  // SMOOTH or SMOOTHM
  double sx, sy;       // the data and the axes are multiplied by these
};

void PrintTo(const scaled_case& c, std::ostream* os) { *os << c.name; }

// An N drawn through seven points, its axes from -1 to 7 and -1 to 4.
e2e_result run_scaled(const scaled_case& c, double sx, double sy) {
  const double xs[] = {0, 1, 2, 3, 4, 5, 6}, ys[] = {0, 2, 3, 1, 0, 2, 3};
  std::string data;
  for (size_t i = 0; i < 7; ++i) data += number(xs[i] * sx) + " " + number(ys[i] * sy) + "\n";
  std::string script = "size 10 10\nbegin graph\n  xaxis min " + number(-sx) + " max " +
                       number(7 * sx) + "\n  yaxis min " + number(-sy) + " max " + number(4 * sy) +
                       "\n  data d.dat\n  d1 " + c.option + " color red lwidth 0.05\nend graph\n";
  return run_vux(
      {.args = {"fig"}, .files = {{"fig.vux", script}, {"d.dat", data}}, .stdin_closed = true});
}

class ScaledSmoothing : public testing::TestWithParam<scaled_case> {};

TEST_P(ScaledSmoothing, DrawsTheCurveOfTheDataAtOrdinarySize) {
  const scaled_case& c = GetParam();
  e2e_result plain = run_scaled(c, 1, 1), scaled = run_scaled(c, c.sx, c.sy);
  ASSERT_EQ(scaled.status, 0);
  EXPECT_EQ(scaled.out, writing);
  auto want = red_path(plain.file("fig.ps")), got = red_path(scaled.file("fig.ps"));
  // The smoothed curve: 6 intervals of 46 steps, and the move to its start.
  ASSERT_EQ(want.size(), 6u * 46 + 2);
  ASSERT_EQ(got.size(), want.size());
  // A scale by a power of two is exact all the way to the page.
  bool exact = power_of_two(c.sx) && power_of_two(c.sy);
  for (size_t i = 0; i < want.size(); ++i) {
    double tolerance = exact ? 0 : 2e-5;
    ASSERT_NEAR(got[i].first, want[i].first, tolerance) << i;
    ASSERT_NEAR(got[i].second, want[i].second, tolerance) << i;
  }
  if (!ghostscript_available()) return;
  rendered_page page = render_postscript(scaled.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // Red ink all along the curve, between the data points too.
  for (size_t i = 1; i < want.size(); i += 23)
    EXPECT_TRUE(user_ink_near(page, want[i].first, want[i].second, 1)) << i;
  EXPECT_EQ(user_colour(page, want[70].first, want[70].second), rgb::red);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, ScaledSmoothing,
    testing::Values(scaled_case{"smoothm_power_of_two_large", "smoothm", 0x1p40, 0x1p40},
                    scaled_case{"smoothm_power_of_two_small", "smoothm", 0x1p-40, 0x1p-40},
                    scaled_case{"smoothm_millions", "smoothm", 5e6, 5e6},
                    scaled_case{"smoothm_1e10", "smoothm", 1e10, 1e10},
                    scaled_case{"smoothm_1e20", "smoothm", 1e20, 1e20},
                    scaled_case{"smoothm_1e_minus9", "smoothm", 1e-9, 1e-9},
                    scaled_case{"smooth_x_1e20", "smooth", 1e20, 1},
                    scaled_case{"smooth_y_1e20", "smooth", 1, 1e20},
                    scaled_case{"smooth_x_1e_minus20", "smooth", 1e-20, 1},
                    scaled_case{"smooth_power_of_two", "smooth", 0x1p70, 0x1p-70}),
    [](const testing::TestParamInfo<scaled_case>& p) { return std::string(p.param.name); });

}  // namespace
