// The metric, vector and inittex.ini readers on damaged files: the first
// byte chooses the file that the rest replaces, and a fixed script draws
// texts and a marker through it; the figure is rendered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"

namespace {

// The files a damaged input may stand for; each is put back after the run.
constexpr const char* damaged_files[] = {
    "font/texcmr.fmt", "font/texcmr.fve", "exe/inittex.ini",
    "font/pstr.fmt",   "font/texmi.fve",  "font/vuxmark.fve",
};
constexpr size_t damaged_count = sizeof damaged_files / sizeof damaged_files[0];

constexpr std::string_view font_script =
    "size 12 12\n"
    "set hei 0.5\n"
    "amove 1 10\n"
    "text Plain fi ffl AV \\alpha x^2_i \\sum\n"
    "set font texcmr\n"
    "amove 1 8\n"
    "text Vector fi AV {\\it it} $\\int x$\n"
    "amove 1 6\n"
    "begin text width 8\n"
    "A paragraph set in \\setfont{rm}rm and \\setfont{texcmr}texcmr.\n"
    "end text\n"
    "amove 5 3\n"
    "marker flower\n";

std::string& original(size_t which) {
  static std::string copies[damaged_count];
  return copies[which];
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  if (size == 0) return 0;
  fuzz_setup();
  size_t which = data[0] % damaged_count;
  if (original(which).empty()) original(which) = fuzz_read(damaged_files[which]);
  fuzz_write(damaged_files[which],
             std::string_view(reinterpret_cast<const char*>(data) + 1, size - 1));
  fuzz_run_and_render(font_script, false);
  fuzz_write(damaged_files[which], original(which));
  return 0;
}
