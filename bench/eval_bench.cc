/*
 * Times turning expression text into words with polish, and running those words with eval. The
 * eval benchmarks call polish once, ahead of the timed loop, so that only evaluation is measured.
 * All of them start from the same variable definitions and reset the variables at the end, because
 * that table outlives a single benchmark. The type passed along is 1 for the numeric expressions
 * and 2 for the string one.
 */
#include <benchmark/benchmark.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "language/eval.h"
#include "language/polish.h"
#include "language/subroutines.h"
#include "language/variables.h"

namespace {

// A typical operand of a drawing command: arithmetic, a comparison, built-in
// functions and variables.
constexpr const char* typical = "sin(x*pi/180)^2+cos(y-1.5E-3)*(x<=y)+sqrt(abs(x-2*y))/3";

// Clears both tables before defining anything, so a benchmark does not depend on which ones ran
// before it.
void set_up_names() {
  var_reset();
  sub_clear();
  var_define("PI", 3.14159265);
  var_define("X", 30);
  var_define("Y", 45);
}

void polish_typical(benchmark::State& state) {
  set_up_names();
  std::vector<int32_t> words;
  for (auto _ : state) {
    int pos = 0;
    int type = 1;
    polish(typical, words, pos, type);
    benchmark::DoNotOptimize(words.data());
    benchmark::DoNotOptimize(pos);
  }
  var_reset();
}
BENCHMARK(polish_typical);

void eval_typical(benchmark::State& state) {
  set_up_names();
  std::vector<int32_t> words;
  int end = 0;
  int type = 1;
  polish(typical, words, end, type);
  double result = 0;
  std::string text;
  for (auto _ : state) {
    // Evaluation has to begin at the first word on each pass, so the position is set anew inside
    // the loop.
    int pos = 0;
    eval(words.data(), pos, result, text, type);
    benchmark::DoNotOptimize(result);
  }
  var_reset();
}
BENCHMARK(eval_typical);

void eval_string(benchmark::State& state) {
  set_up_names();
  // The variable must exist before it gets a value, since var_set_str addresses it by the index
  // found here.
  var_ref name = var_create("NAME$");
  var_set_str(name.index, "dataset");
  std::vector<int32_t> words;
  int end = 0;
  int type = 2;
  polish("name$+\" \"+num1$(x)+left$(\"abcdef\",3)", words, end, type);
  double result = 0;
  std::string text;
  for (auto _ : state) {
    int pos = 0;
    eval(words.data(), pos, result, text, type);
    benchmark::DoNotOptimize(text.data());
  }
  var_reset();
}
BENCHMARK(eval_string);

}  // namespace

namespace {

// Operators and variables only: the cost of the dispatch loop itself.
void eval_arithmetic(benchmark::State& state) {
  set_up_names();
  std::vector<int32_t> words;
  int end = 0;
  int type = 1;
  polish("x+y*2-x/3+y*(x-1)+2*x-y", words, end, type);
  double result = 0;
  std::string text;
  for (auto _ : state) {
    int pos = 0;
    eval(words.data(), pos, result, text, type);
    benchmark::DoNotOptimize(result);
  }
  // Items are iterations times the second word that polish produced, so the reported rate is not a
  // count of whole expressions.
  state.SetItemsProcessed(state.iterations() * words[1]);
  var_reset();
}
BENCHMARK(eval_arithmetic);

}  // namespace
