// The graph data readers on a hostile data file: DATA reads it whole,
// BIGFILE streams it point by point; the figure is rendered.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness.h"

namespace {

constexpr std::string_view data_script =
    "size 12 12\n"
    "amove 0.5 0.5\n"
    "begin graph\n"
    "  size 11 11\n"
    "  data in.dat\n"
    "  d1 line marker circle\n"
    "  d2 line\n"
    "  d3 marker square\n"
    "end graph\n"
    "amove 0.5 0.5\n"
    "begin graph\n"
    "  size 11 11\n"
    "  d1 bigfile in.dat autoscale line\n"
    "end graph\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  fuzz_write("in.dat", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_run_and_render(data_script, false);
  return 0;
}
