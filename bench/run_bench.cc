// The executor's hot path: precompiled drawing lines run through do_pcode
// onto an open page, as a long script runs them.
#include <benchmark/benchmark.h>

#include <cstdio>
#include <string>
#include <vector>

#include "base/settings.h"
#include "driver/program_reset.h"
#include "driver/wiring.h"
#include "graphics/gstate.h"
#include "interpreter/executor.h"
#include "language/pass.h"
#include "language/tokenizer.h"
#include "language/variables.h"

namespace {

// Compiles one line into a pcode vector of its own. Command mode is set first because the
// tokenizer's mode is shared state, and the line is split from a copy so that pass sees the
// original text.
std::vector<int32_t> compiled(const std::string& line) {
  token_mode_command();
  token_list tokens;
  std::string work = line;
  token_split(work, tokens);
  std::vector<int32_t> pcode(500, 0);
  pass(1, line, tokens, pcode);
  return pcode;
}

// Compiles every line before the timed loop, so only do_pcode is measured. The program reset comes
// ahead of the settings and hooks, which must still be in place when the lines run.
void run_lines(benchmark::State& state, const std::vector<std::string>& lines) {
  program_reset();
  settings.script_name = "/tmp/vux_run_bench.vux";
  settings.exe_dir = std::string(VUX_SOURCE_DIR) + "/data/";
  install_hooks();
  var_define("PI", 3.14159265);
  std::vector<std::vector<int32_t>> code;
  for (const std::string& l : lines) code.push_back(compiled(l));
  std::vector<int32_t> size = compiled("size 20 20");
  int line = 1, end = 0;
  // The size line runs once, outside the loop, so that the timed lines find a page to draw on.
  do_pcode(line, size.data(), static_cast<int>(size.size()), end);
  for (auto _ : state)
    for (const auto& c : code) {
      // Set again for each call, so that none starts from a value the previous one left.
      line = 1;
      do_pcode(line, c.data(), static_cast<int>(c.size()), end);
    }
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(code.size()));
  g_close();
  program_reset();
  std::remove("/tmp/vux_run_bench.ps");
}

void drawing_lines(benchmark::State& state) {
  // The two rline steps cancel in x (0.5 - 0.5), and the leading amove brings each round back to
  // the same point, so the drawing does not wander off.
  run_lines(state, {"amove 1 1", "rline 0.5 0.25", "rline -0.5 0.25", "box 2 1 fill red",
                    "set lwidth 0.02 color blue", "circle 0.5"});
}
BENCHMARK(drawing_lines);

void expression_lines(benchmark::State& state) {
  // With PI defined in run_lines, x becomes 2 and the amove goes to 2 1.
  run_lines(state, {"x = 2*sin(30*pi/180)+1", "amove x x/2", "rline cos(x) sin(x)"});
}
BENCHMARK(expression_lines);

}  // namespace
