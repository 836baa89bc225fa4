// A script text through the whole compile-and-run path; every figure that
// completes is rendered. Files after "!FILE name" lines are written beside
// it first, for its INCLUDE, BIGFILE and DATA lines.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view input(reinterpret_cast<const char*>(data), size);
  std::string_view script = fuzz_split_files(input);
  // A script that starts with "!E" is run for EPS output, so both page kinds are covered.
  bool eps_mode = script.substr(0, 2) == "!E";
  fuzz_run_and_render(script, eps_mode);
  return 0;
}
