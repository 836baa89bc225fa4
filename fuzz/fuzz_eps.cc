// The bounding-box scan and copy of an included EPS file. The file's own
// PostScript is copied as it stands, so its figure is not rendered: what it
// would draw is the file's own business.
#include <cstddef>
#include <cstdint>
#include <string_view>

#include "harness.h"

namespace {

constexpr std::string_view eps_script =
    "size 10 10\n"
    "amove 2 3\n"
    "postscript in.eps 5 2.5\n"
    "amove 1 1\n"
    "rline 1 0\n";

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  fuzz_setup();
  fuzz_write("in.eps", std::string_view(reinterpret_cast<const char*>(data), size));
  fuzz_run_script(eps_script, false);
  return 0;
}
