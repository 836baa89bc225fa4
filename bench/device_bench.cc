// Speed of the PostScript output: number formatting and drawn lines.
#include <benchmark/benchmark.h>

#include <fcntl.h>
#include <unistd.h>

#include <charconv>
#include <cstdio>
#include <random>
#include <vector>

#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "graphics/ps_writer.h"

namespace {

// The fixed seed gives every benchmark the same values, so the formatters are timed on identical
// input. The count is a power of two, which lets the callers wrap an index with a mask: 4096 &
// 4095 is 0.
std::vector<double> sample_values() {
  std::mt19937_64 random(7);
  std::uniform_real_distribution<double> coordinate(-30.0, 30.0);
  std::vector<double> values(4096);
  for (double& v : values) v = coordinate(random);
  return values;
}

void format_general(benchmark::State& state) {
  std::vector<double> values = sample_values();
  char text[ps_number_room];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(ps_format_g(text, values[i++ & 4095]));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(format_general);

void format_with_to_chars(benchmark::State& state) {
  std::vector<double> values = sample_values();
  char text[ps_number_room];
  size_t i = 0;
  for (auto _ : state) {
    // General format with precision 6 asks for the same six significant digits as "%g", which
    // keeps the timings comparable.
    benchmark::DoNotOptimize(
        std::to_chars(text, text + sizeof text, values[i++ & 4095], std::chars_format::general, 6));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(format_with_to_chars);

void format_with_snprintf(benchmark::State& state) {
  std::vector<double> values = sample_values();
  char text[ps_number_room];
  size_t i = 0;
  for (auto _ : state) {
    benchmark::DoNotOptimize(std::snprintf(text, sizeof text, "%g", values[i++ & 4095]));
    benchmark::ClobberMemory();
  }
}
BENCHMARK(format_with_snprintf);

// Lines drawn through the whole core and device into /dev/null.
void draw_lines(benchmark::State& state) {
  std::vector<double> values = sample_values();
  settings_reset();
  settings.out_name = "/dev/null";
  settings.max_path = unlimited_max_path;
  graphics_reset();
  // The page's console line would land in the report.
  std::fflush(stdout);
  // The descriptor is swapped beneath stdio, so stdout is flushed on both sides: before, or
  // pending report text would go to /dev/null, and after g_open, or its buffered text would come
  // out once the real output is back.
  int saved = dup(STDOUT_FILENO);
  int null = open("/dev/null", O_WRONLY);
  dup2(null, STDOUT_FILENO);
  g_open(30, 30);
  std::fflush(stdout);
  dup2(saved, STDOUT_FILENO);
  close(null);
  close(saved);
  size_t i = 0;
  for (auto _ : state) {
    // Neighbouring lines share a value, and the mask also wraps the second index: i = 4095 pairs
    // the last value with the first.
    g_line(values[i & 4095], values[(i + 1) & 4095]);
    // The index advances inside this test, and after every 256 lines the current point goes back
    // to the origin.
    if ((++i & 255) == 0) g_move(0, 0);
  }
  g_close();
  graphics_reset();
  state.SetItemsProcessed(static_cast<int64_t>(state.iterations()));
}
BENCHMARK(draw_lines);

}  // namespace
