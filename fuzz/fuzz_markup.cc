// The text compiler on hostile markup: a one-line TEXT and a TEXT block of
// width 6, both rendered.
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>

#include "harness.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  std::string_view markup(reinterpret_cast<const char*>(data), size);
  size_t line_end = markup.find('\n');
  std::string script = "size 12 12\nset hei 0.4\namove 1 10\ntext ";
  script.append(markup.substr(0, line_end));
  script += "\namove 1 8\nbegin text width 6\n";
  script.append(markup);
  script += "\nend text\n";
  fuzz_run_and_render(script, false);
  return 0;
}
