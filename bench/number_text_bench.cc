// Reading the numbers of data files: number_prefix beside strtod.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <cstdlib>
#include <random>
#include <string>
#include <vector>

#include "language/number_text.h"

namespace {

// Values as data files hold them: six significant digits, some with exponents.
std::vector<std::string> sample_texts() {
  std::mt19937_64 random(11);
  std::uniform_real_distribution<double> value(-1000.0, 1000.0);
  std::vector<std::string> texts(4096);
  for (size_t i = 0; i < texts.size(); ++i) {
    char text[32];
    std::snprintf(text, sizeof text, "%g", value(random) * (i % 8 == 0 ? 1e-7 : 1.0));
    texts[i] = text;
  }
  return texts;
}

void read_number_prefix(benchmark::State& state) {
  std::vector<std::string> texts = sample_texts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(number_prefix(texts[i++ & 4095]));
}
BENCHMARK(read_number_prefix);

void read_with_strtod(benchmark::State& state) {
  std::vector<std::string> texts = sample_texts();
  size_t i = 0;
  for (auto _ : state) benchmark::DoNotOptimize(std::strtod(texts[i++ & 4095].c_str(), nullptr));
}
BENCHMARK(read_with_strtod);

}  // namespace
