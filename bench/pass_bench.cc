/*
 * Times compiling ten script lines, each split by token_split and then turned into pcode by pass.
 * The token list and the pcode vector are reused from line to line.
 */
#include <benchmark/benchmark.h>

#include "driver/program_reset.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/subroutines.h"
#include "language/variables.h"

namespace {

// A mix of the lines a figure script is made of, compiled over and over.
void compile_script_lines(benchmark::State& state) {
  const char* lines[] = {
      "size 10 8",
      "amove 2 2",
      "box 3 2 fill red justify cc name b1",
      "set hei 0.5 color blue lwidth 0.02 just bc",
      "x = x+1",
      "aline 4 4 arrow both",
      "marker fcircle 0.3",
      "text Result of the run",
      "circle 1 fill grey10",
      "for i = 1 to 10 step 2",
  };
  program_reset();
  marker_table_keep_builtins();
  token_list tokens;
  std::vector<int32_t> pcode;
  for (auto _ : state) {
    for (const char* line : lines) {
      std::string source = line;
      // token_split works on a copy, so pass still gets the line as it was written.
      std::string work = source;
      token_split(work, tokens);
      benchmark::DoNotOptimize(pass(1, source, tokens, pcode));
    }
  }
  // Items are lines, not rounds: 100 iterations count as 1000.
  state.SetItemsProcessed(state.iterations() * static_cast<int64_t>(std::size(lines)));
}
BENCHMARK(compile_script_lines);

}  // namespace
