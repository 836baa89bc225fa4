/*
 * Times smooth_fit on a sampled sine curve, once for each of its two modes, with all buffers
 * allocated before the timed loop.
 */
#include <benchmark/benchmark.h>

#include <cmath>
#include <vector>

#include "curve/smooth.h"

namespace {

// The largest dataset that is smoothed: 138 points, two output intervals each.
void smooth_fit_138(benchmark::State& state, int32_t mode) {
  constexpr int32_t points = smooth_max_points;
  // The output intervals are shared out over the gaps between points: 138 points have 137 gaps, so
  // two intervals each give n = 137 * 2 + 1 = 275 output points, both ends included.
  constexpr int32_t m = smooth_intervals / (points - 1);
  constexpr int32_t n = (points - 1) * m + 1;
  std::vector<float> x(points), y(points), u(n), v(n);
  for (int32_t i = 0; i < points; ++i) {
    x[static_cast<size_t>(i)] = static_cast<float>(i) * 0.25f;
    y[static_cast<size_t>(i)] = std::sin(static_cast<float>(i) * 0.1f);
  }
  for (auto _ : state) {
    benchmark::DoNotOptimize(
        smooth_fit(mode, x.data(), y.data(), points, m, u.data(), v.data(), n));
    benchmark::ClobberMemory();
  }
}
BENCHMARK_CAPTURE(smooth_fit_138, smooth, smooth_mode_function);
BENCHMARK_CAPTURE(smooth_fit_138, smoothm, smooth_mode_parametric);

}  // namespace
