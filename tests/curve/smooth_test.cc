// smooth_fit on 32-bit arrays and smooth_data on datasets built here.
#include "curve/smooth.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"

namespace {

// Checks the curve fit at two levels: smooth_fit on plain float arrays, and smooth_data, which
// puts new arrays in place of a dataset's own. Most tests build a dataset_arrays, which owns the
// input, and hand it to a smoothed, which calls smooth_data with the console captured and frees
// what it made. Method 0 fits y as a function of x and method 1 fits a parametric curve through
// the points. The fixture resets settings and messages so that the tests start alike.
class Smooth : public testing::Test {
 protected:
  void SetUp() override {
    settings_reset();
    msg_reset();
  }
  void TearDown() override { msg_reset(); }
};

// A dataset's three arrays, as the graph keeps them: from the tagged allocator.
struct dataset_arrays {
  double* x;
  double* y;
  int16_t* miss;
  int n;

  dataset_arrays(const std::vector<double>& xs, const std::vector<double>& ys)
      : n(static_cast<int>(xs.size())) {
    // One element more than the points, so that an empty dataset still asks for a real block.
    size_t room = xs.size() + 1;
    x = static_cast<double*>(mem_zalloc_n(room, sizeof(double)));
    y = static_cast<double*>(mem_zalloc_n(room, sizeof(double)));
    miss = static_cast<int16_t*>(mem_zalloc_n(room, sizeof(int16_t)));
    // ys must be at least as long as xs, because the count is taken from xs alone.
    for (size_t i = 0; i < xs.size(); ++i) x[i] = xs[i], y[i] = ys[i];
  }
  ~dataset_arrays() {
    mem_free(x, "test x");
    mem_free(y, "test y");
    mem_free(miss, "test miss");
  }
  // A copy would free the same three arrays a second time.
  dataset_arrays(const dataset_arrays&) = delete;
  dataset_arrays& operator=(const dataset_arrays&) = delete;
};

// What smooth_data handed back, given back when the test ends.
struct smoothed {
  // These start as the dataset's own pointers. smooth_data takes them by reference and replaces
  // them when it makes new arrays.
  double* x;
  double* y;
  int16_t* miss;
  int n;
  // True whenever new arrays were handed back, which includes data that were refused and merely
  // copied.
  bool made;
  std::string console;

  smoothed(const dataset_arrays& d, int method) : x(d.x), y(d.y), miss(d.miss), n(d.n) {
    console = capture_stdout([&] { made = smooth_data(x, y, miss, n, method); });
  }
  ~smoothed() {
    // When nothing was made the pointers are still the dataset's, which frees them itself; freeing
    // them here too would be a double free.
    if (made) smooth_free(x, y, miss);
  }
  smoothed(const smoothed&) = delete;
  smoothed& operator=(const smoothed&) = delete;
};

std::vector<double> range(int count, double from, double step) {
  std::vector<double> values;
  // Multiplying instead of adding the step again and again keeps rounding errors from piling up.
  for (int i = 0; i < count; ++i) values.push_back(from + step * i);
  return values;
}

TEST_F(Smooth, ThreePointsGiveTwoHundredEightyOneWithTheInputsAtOneHundredFortyApart) {
  dataset_arrays d({1, 2, 4}, {3, 5, 4});
  smoothed s(d, 0);
  ASSERT_TRUE(s.made);
  EXPECT_EQ(s.console, "");
  // Two intervals of 140 steps and the end point. The counts expected in these tests follow 280
  // divided by the number of intervals, rounded down: 280 / 3 gives 93 and 280 / 8 gives 35.
  ASSERT_EQ(s.n, 281);
  EXPECT_NE(s.x, d.x);
  for (int i : {0, 1, 2}) {
    // The comparison can be exact because these inputs are small whole numbers, which a float
    // holds without rounding.
    EXPECT_EQ(s.x[140 * i], d.x[i]) << i;
    EXPECT_EQ(s.y[140 * i], d.y[i]) << i;
  }
  for (int i = 1; i < s.n; ++i) ASSERT_GT(s.x[i], s.x[i - 1]) << i;
  // The flags are clear over the whole capacity, not just for the n points in use.
  for (int i = 0; i < smooth_capacity; ++i) ASSERT_EQ(s.miss[i], 0) << i;
  // The dataset keeps its own points.
  EXPECT_EQ(d.x[1], 2);
  EXPECT_EQ(d.y[2], 4);
}

TEST_F(Smooth, OneHundredThirtyEightPointsGainOnePointInEachInterval) {
  dataset_arrays d(range(138, 0, 1), range(138, 0, 0.5));
  // Replaces the straight line the dataset was built with; a sine shows whether the added points
  // follow a bend.
  for (int i = 0; i < 138; ++i) d.y[i] = std::sin(i * 0.1);
  smoothed s(d, 0);
  ASSERT_TRUE(s.made);
  // 137 intervals of 2 steps and the end point: 2 * 137 + 1 = 275.
  ASSERT_EQ(s.n, 275);
  for (int i = 0; i < 138; ++i) {
    // The fit works on 32-bit floats, so an input point comes back rounded to float. Most of these
    // sines would not equal their double value.
    EXPECT_EQ(s.x[2 * i], static_cast<double>(static_cast<float>(d.x[i]))) << i;
    EXPECT_EQ(s.y[2 * i], static_cast<double>(static_cast<float>(d.y[i]))) << i;
  }
  for (int i = 0; i < 137; ++i) {
    EXPECT_FLOAT_EQ(static_cast<float>(s.x[2 * i + 1]), static_cast<float>(i + 0.5)) << i;
    EXPECT_NEAR(s.y[2 * i + 1], std::sin((i + 0.5) * 0.1), 1e-4) << i;
  }
}

TEST_F(Smooth, TooFewOrTooManyPointsAreLeftAlone) {
  // 2 and 139 lie just outside the range that is smoothed, 3 to 138 points.
  for (int count : {0, 1, 2, 139, 140, 189}) {
    dataset_arrays d(range(count, 0, 1), range(count, 5, -1));
    smoothed s(d, 0);
    EXPECT_FALSE(s.made) << count;
    EXPECT_EQ(s.n, count);
    // The same pointers come back, so the caller has nothing to free, and no message is printed.
    EXPECT_EQ(s.x, d.x);
    EXPECT_EQ(s.y, d.y);
    EXPECT_EQ(s.miss, d.miss);
    EXPECT_EQ(s.console, "");
  }
}

TEST_F(Smooth, PointsOnALineStayOnIt) {
  // Uneven spacing, so that only the equal slopes keep the curve straight.
  const std::vector<double> xs = {-3, -2.5, -1, 0, 0.25, 2, 5, 5.5, 9};
  std::vector<double> ys;
  for (double x : xs) ys.push_back(0.5 * x - 2);
  for (int method : {0, 1}) {
    dataset_arrays d(xs, ys);
    smoothed s(d, method);
    ASSERT_TRUE(s.made);
    ASSERT_EQ(s.n, 8 * 35 + 1) << method;
    for (int i = 0; i < s.n; ++i) {
      ASSERT_NEAR(s.y[i], 0.5 * s.x[i] - 2, 2e-5) << method << " point " << i;
      // The curve must not run past the end points, in the parametric form either.
      ASSERT_GE(s.x[i], -3) << method;
      ASSERT_LE(s.x[i], 9) << method;
    }
  }
}

TEST_F(Smooth, TheFunctionFormTakesItsSlopesFromAkimasWeights) {
  // Slopes 1 and -1, continued to 5, 3 and -3, -5: the slopes at the points are
  // 2, 0 and -2, so the first interval is y = 2x - x^2.
  dataset_arrays d({0, 1, 2}, {0, 1, 0});
  // At the first point the slopes around it are 5, 3, 1 and -1. The outer differences weigh the
  // two middle slopes equally, 2 against 2, so the slope there is (3 + 1) / 2 = 2.
  smoothed s(d, 0);
  ASSERT_EQ(s.n, 281);
  // A quarter, half and three quarters of the first interval. At i = 70, x is 0.5 and y is 2 * 0.5
  // - 0.25 = 0.75.
  for (int i : {35, 70, 105}) {
    double x = s.x[i];
    EXPECT_NEAR(x, i / 140.0, 1e-5);
    EXPECT_NEAR(s.y[i], 2 * x - x * x, 1e-5) << i;
  }
  // Symmetric data give a symmetric curve.
  EXPECT_NEAR(s.y[210], s.y[70], 1e-5);
}

TEST_F(Smooth, ThreePointsInLineKeepTheStretchBetweenThemStraight) {
  // Interval slopes 0, 1, 3, 3: the weights give the point at x = 2 the slope
  // of the line ahead, so the curve from x = 2 to 4 is that line, y = 3x - 5.
  for (int method : {0, 1}) {
    // At x = 2 the slope behind is weighted by |3 - 3| = 0 and the slope ahead by |1 - 0| = 1, so
    // the point takes slope 3 in the function form.
    dataset_arrays d({0, 1, 2, 3, 4}, {0, 0, 1, 4, 7});
    smoothed s(d, method);
    ASSERT_EQ(s.n, 4 * 70 + 1);
    // With 70 steps to an interval, index 140 is the data point at x = 2.
    for (int i = 140; i < s.n; ++i)
      ASSERT_NEAR(s.y[i], 3 * s.x[i] - 5, 2e-5) << method << " point " << i;
    // Before x = 2 the curve bends.
    EXPECT_GT(std::fabs(s.y[105] - (3 * s.x[105] - 5)), 0.01) << method;
  }
}

TEST_F(Smooth, DecreasingXIsAccepted) {
  dataset_arrays d({5, 4, 2, 1.5}, {1, 3, 2, 2.5});
  smoothed s(d, 0);
  ASSERT_TRUE(s.made);
  EXPECT_EQ(s.console, "");
  ASSERT_EQ(s.n, 3 * 93 + 1);
  // The order of the input is kept: the output falls strictly as well and is not sorted.
  for (int i = 1; i < s.n; ++i) ASSERT_LT(s.x[i], s.x[i - 1]) << i;
  EXPECT_EQ(s.x[279], 1.5);
  EXPECT_EQ(s.y[186], 2);
}

TEST_F(Smooth, RefusedDataAreDrawnAsTheyCame) {
  struct refused {
    int method;
    std::vector<double> xs, ys;
    const char* console;
  };
  // The messages are compared letter by letter. Equal neighbours are worded differently for the
  // first pair, rising data and falling data. In the last case x alone repeats between (1, 0) and
  // (1, 1), which the parametric form accepts; the refusal comes from the point (1, 1) given twice
  // in a row.
  const refused cases[] = {
      {0,
       {1, 2, 2, 3},
       {1, 2, 3, 4},
       "0: Identical x values i, 2 2 \n0: Cannot SMOOTH: Identical X values  18 \n"},
      {0,
       {1, 1, 3},
       {1, 2, 3},
       "0: Identical x values 1, 1 1 \n0: Cannot SMOOTH: Identical X values  18 \n"},
      {0,
       {4, 3, 3, 1},
       {1, 2, 3, 4},
       "0: Identical x aavalues i, 3 3 \n0: Cannot SMOOTH: Identical X values  18 \n"},
      {0, {1, 2, 3, 2.5}, {1, 2, 3, 4}, "0: Cannot SMOOTH: X values out of sequence  24 \n"},
      {0, {3, 2, 1, 1.5}, {1, 2, 3, 4}, "0: Cannot SMOOTH: X values out of sequence  24 \n"},
      {1, {0, 1, 1, 1, 0}, {0, 0, 1, 1, 1}, "0: Cannot SMOOTH: Identical X and Y values  24 \n"},
  };
  for (const refused& c : cases) {
    dataset_arrays d(c.xs, c.ys);
    // Values a 32-bit float cannot hold show that the points are not copies.
    d.y[0] += 1e-9;
    smoothed s(d, c.method);
    // A refusal still hands back new arrays, holding the points as given, so the caller frees them
    // just as after a fit.
    ASSERT_TRUE(s.made);
    EXPECT_EQ(s.console, c.console);
    ASSERT_EQ(s.n, d.n);
    for (int i = 0; i < d.n; ++i) {
      EXPECT_EQ(s.x[i], d.x[i]) << c.console << i;
      EXPECT_EQ(s.y[i], d.y[i]) << c.console << i;
    }
    for (int i = 0; i < smooth_capacity; ++i) ASSERT_EQ(s.miss[i], 0);
  }
}

TEST_F(Smooth, ParametricCurveThroughASquaresCornersPassesThroughThem) {
  dataset_arrays d({0, 1, 1, 0}, {0, 0, 1, 1});
  smoothed s(d, 1);
  ASSERT_TRUE(s.made);
  EXPECT_EQ(s.console, "");
  // Three intervals of 93 steps and the end point. The path is not closed back to the first
  // corner.
  ASSERT_EQ(s.n, 280);
  for (int i : {0, 1, 2, 3}) {
    EXPECT_EQ(s.x[93 * i], d.x[i]) << i;
    EXPECT_EQ(s.y[93 * i], d.y[i]) << i;
  }
  // The right side bulges outwards, symmetric about its middle, and rises all
  // the way (the tangents at its ends point up and out, then up and in).
  for (int j = 1; j < 93; ++j) {
    // Indices 93 to 186 run up the right side from (1, 0) to (1, 1), and 93 + j mirrors 186 - j
    // about the middle.
    double x = s.x[93 + j], y = s.y[93 + j];
    ASSERT_GT(x, 1) << j;
    ASSERT_GT(y, s.y[93 + j - 1]) << j;
    ASSERT_NEAR(x, s.x[186 - j], 1e-5) << j;
    ASSERT_NEAR(y, 1 - s.y[186 - j], 1e-5) << j;
  }
  // Near the middle: x = 1 + t(1 - t)/sqrt(2) at t = 1/2.
  EXPECT_NEAR(s.x[93 + 46], 1 + 0.25 / std::sqrt(2.0), 2e-3);
}

// The fit does not change when the data are scaled: x and y apart for
// SMOOTH, together for SMOOTHM. Scales by a power of two give the same bits;
// others the same curve to within the rounding of the scaled inputs.
TEST_F(Smooth, ScaledDataGiveTheScaledCurve) {
  const std::vector<double> xs = {0, 1, 2, 3, 4, 5, 6}, ys = {0, 2, 3, 1, 0, 2, 3};
  struct scaling {
    int method;
    double sx, sy;
    bool exact;
  };
  // Method 1 has equal scales for x and y, because its curve depends on distances that mix the
  // two. A float can hold 1e20 but not its square, so a fit that squared raw values in 32 bits
  // would overflow.
  const scaling cases[] = {
      {0, 0x1p40, 1, true},        {0, 1, 0x1p-40, true}, {0, 1e20, 1, false},
      {0, 1, 1e20, false},         {0, 1e-9, 1e6, false}, {1, 0x1p40, 0x1p40, true},
      {1, 0x1p-40, 0x1p-40, true}, {1, 5e6, 5e6, false},  {1, 1e10, 1e10, false},
      {1, 1e-9, 1e-9, false},
  };
  for (const scaling& c : cases) {
    dataset_arrays plain(xs, ys);
    std::vector<double> big_x, big_y;
    for (size_t i = 0; i < xs.size(); ++i)
      big_x.push_back(xs[i] * c.sx), big_y.push_back(ys[i] * c.sy);
    dataset_arrays big(big_x, big_y);
    smoothed a(plain, c.method), b(big, c.method);
    ASSERT_EQ(b.console, "");
    ASSERT_EQ(b.n, a.n);
    for (int i = 0; i < a.n; ++i) {
      if (c.exact) {
        // Equality to the last bit: a power of two changes only the exponent of a number, not its
        // digits.
        ASSERT_EQ(b.x[i], a.x[i] * c.sx) << c.method << " " << c.sx << " " << i;
        ASSERT_EQ(b.y[i], a.y[i] * c.sy) << c.method << " " << c.sy << " " << i;
      } else {
        // Dividing the scale out first lets one tolerance serve for data of any size.
        ASSERT_NEAR(b.x[i] / c.sx, a.x[i], 1e-5) << c.method << " " << c.sx << " " << i;
        ASSERT_NEAR(b.y[i] / c.sy, a.y[i], 1e-5) << c.method << " " << c.sy << " " << i;
      }
    }
  }
}

TEST_F(Smooth, MissingFlagsAreNotRead) {
  dataset_arrays d({1, 2, 3, 4}, {1, 4, 9, 16});
  // The second and third points are flagged as missing, yet the curve must still go through them:
  // index 93 below is the second point, with y = 4.
  d.miss[1] = d.miss[2] = 1;
  smoothed s(d, 0);
  ASSERT_TRUE(s.made);
  ASSERT_EQ(s.n, 280);
  EXPECT_EQ(s.y[93], 4);
  for (int i = 0; i < smooth_capacity; ++i) ASSERT_EQ(s.miss[i], 0);
  EXPECT_EQ(d.miss[1], 1);
}

TEST_F(Smooth, TheCallerOwnsTheNewArraysAndNothingElseStays) {
  dataset_arrays d({1, 2, 3, 4, 5}, {2, 1, 2, 1, 2});
  long long before = mem_in_use();
  // Copies of the pointers are passed, so that d keeps its own and can free them at the end.
  double* x = d.x;
  double* y = d.y;
  int16_t* miss = d.miss;
  int n = d.n;
  ASSERT_TRUE(smooth_data(x, y, miss, n, 1));
  // Two arrays of doubles and one of 16-bit flags, each sized for the full capacity and counted
  // with 8 bytes more than its elements.
  const long long arrays = 2 * (smooth_capacity * 8 + 8) + (smooth_capacity * 2 + 8);
  // An exact match also shows that the working memory of the fit was given back.
  EXPECT_EQ(mem_in_use(), before + arrays);
  smooth_free(x, y, miss);
  EXPECT_EQ(mem_in_use(), before);
}

TEST_F(Smooth, FitChecksItsArgumentsInOrder) {
  struct bad_call {
    int32_t mode, l, m, n;
    int32_t error;
    const char* console;
  };
  // n must be (l - 1) * m + 1, which is 5 for l = 3 and m = 2, so 6 and 4 are refused. Rows with
  // several wrong arguments fix the order of the checks: mode, then l, then m, then n. The second
  // row is wrong in l and m too, yet gets the error for its mode.
  const bad_call cases[] = {
      {0, 3, 2, 5, 29, "0: Cannot SMOOTH: Mode out of proper range 1..2  29 \n"},
      {3, 1, 1, 9, 29, "0: Cannot SMOOTH: Mode out of proper range 1..2  29 \n"},
      {1, 1, 1, 9, 13, "0: Cannot SMOOTH: L = 1 or less  13 \n"},
      {2, 0, 5, 1, 13, "0: Cannot SMOOTH: L = 1 or less  13 \n"},
      {1, 3, 1, 3, 13, "0: Cannot SMOOTH: M = 1 or less  13 \n"},
      {1, 3, 2, 6, 16,
       "0: Improper n value 6, wanted 5 \n0: n0 6, lm1 2,  m0 2  l0 3 \n0: Cannot SMOOTH: Improper "
       "N value  16 \n"},
      // Mode and counts come before the data, whose first two x are equal here.
      {2, 3, 2, 4, 16,
       "0: Improper n value 4, wanted 5 \n0: n0 4, lm1 2,  m0 2  l0 3 \n0: Cannot SMOOTH: Improper "
       "N value  16 \n"},
  };
  const float x[] = {1, 1, 2}, y[] = {1, 1, 2};
  for (const bad_call& c : cases) {
    // The filler -7 shows any write: a refused call must leave both outputs as they were.
    std::vector<float> u(10, -7), v(10, -7);
    int32_t error = 0;
    std::string console = capture_stdout(
        [&] { error = smooth_fit(c.mode, x, y, c.l, c.m, u.data(), v.data(), c.n); });
    EXPECT_EQ(error, c.error) << c.console;
    EXPECT_EQ(console, c.console);
    EXPECT_EQ(u, std::vector<float>(10, -7));
    EXPECT_EQ(v, std::vector<float>(10, -7));
  }
}

TEST_F(Smooth, FitRefusesBadDataWithoutWritingItsOutputs) {
  // Only the last two points coincide, so a fit that wrote as it went would have filled part of u
  // before finding them.
  const float x[] = {1, 2, 2}, y[] = {5, 6, 6};
  std::vector<float> u(5, -7), v(5, -7);
  int32_t error = 0;
  std::string console =
      capture_stdout([&] { error = smooth_fit(2, x, y, 3, 2, u.data(), v.data(), 5); });
  EXPECT_EQ(error, smooth_error_sequence);
  EXPECT_EQ(console, "0: Cannot SMOOTH: Identical X and Y values  24 \n");
  EXPECT_EQ(u, std::vector<float>(5, -7));
}

TEST_F(Smooth, FitOfTwoPointsIsTheirStraightLine) {
  const float x[] = {1, 3}, y[] = {2, 6};
  for (int32_t mode : {1, 2}) {
    std::vector<float> u(5), v(5);
    // One interval of 4 steps needs (2 - 1) * 4 + 1 = 5 output points. Two points are enough for
    // smooth_fit itself, although smooth_data leaves such a dataset alone.
    ASSERT_EQ(smooth_fit(mode, x, y, 2, 4, u.data(), v.data(), 5), smooth_ok);
    for (size_t i = 0; i < 5; ++i) {
      EXPECT_FLOAT_EQ(u[i], 1 + 0.5f * static_cast<float>(i)) << mode;
      EXPECT_FLOAT_EQ(v[i], 2 + static_cast<float>(i)) << mode;
    }
  }
}

}  // namespace
