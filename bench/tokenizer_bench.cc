/*
 * Times splitting a command line, an expression and a data line into tokens. The command and
 * expression modes are state kept outside the token list, so those benchmarks choose their mode
 * before the loop.
 */
#include <benchmark/benchmark.h>

#include "language/tokenizer.h"

namespace {

void command_line_split(benchmark::State& state) {
  token_mode_command();
  token_list list;
  const std::string line = "box 3.5 2.25 fill red name \"Result box\" justify cc ! note";
  for (auto _ : state) {
    // Each pass splits a fresh copy, and the cost of that copy is part of the measured time.
    std::string work = line;
    token_split(work, list);
    benchmark::DoNotOptimize(list.count);
  }
}
BENCHMARK(command_line_split);

void expression_split(benchmark::State& state) {
  token_mode_expression();
  token_list list;
  const std::string line = "sin(x*pi/180)^2+cos(y-1.5e-3)*(a<=b)+num$(i,\"%g\")";
  for (auto _ : state) {
    std::string work = line;
    token_split(work, list);
    benchmark::DoNotOptimize(list.count);
  }
  // Puts command mode back for whatever runs next in this process.
  token_mode_command();
}
BENCHMARK(expression_split);

void data_line_split(benchmark::State& state) {
  token_list list;
  const std::string line = "1.25, 3.5e2, -0.75, 12, 7.125 ; comment";
  for (auto _ : state) {
    token_data_split(line, list);
    benchmark::DoNotOptimize(list.count);
  }
}
BENCHMARK(data_line_split);

}  // namespace
