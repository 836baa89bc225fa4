// A compiled program made of hand-written p-code lines, served to the code
// under test through the program-lines hook, for readers of block lines.
#ifndef VUX_TESTS_LANGUAGE_PROGRAM_FIXTURE_H
#define VUX_TESTS_LANGUAGE_PROGRAM_FIXTURE_H

#include <cstdint>
#include <sstream>
#include <string>
#include <vector>

#include "language/hooks.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/tokenizer.h"

namespace program_fixture {

// Line n of the program is lines[n - 1].
inline std::vector<std::vector<int32_t>> lines;

inline const int32_t* line_of(int line, int& plen) {
  if (line < 1 || line > static_cast<int>(lines.size())) return nullptr;
  plen = static_cast<int>(lines[static_cast<size_t>(line - 1)].size());
  return lines[static_cast<size_t>(line - 1)].data();
}

// Serves lines as the program (in SetUp).
inline void install() { language_hooks.line_pcode = line_of; }

// No program again (in TearDown).
inline void remove() {
  language_hooks_reset();
  lines.clear();
}

// A line inside a block of the given type as the compiler stores it.
inline std::vector<int32_t> text_line(int32_t block_type, const std::string& text) {
  std::vector<int32_t> words = {cmd_begin, block_type};
  pcode_put_text(words, text);
  return words;
}

// Compiles every line of text and appends its p-code to script (and its
// source to sources, when given), then ends the compilation.
inline void compile_into(const std::string& text, std::vector<std::vector<int32_t>>& script,
                         std::vector<std::string>* sources = nullptr) {
  token_list tokens;
  std::istringstream in(text);
  std::string line;
  std::vector<int32_t> pcode;
  while (std::getline(in, line)) {
    std::string work = line;
    token_split(work, tokens);
    pass(static_cast<int>(script.size()), line, tokens, pcode);
    script.push_back(pcode);
    if (sources) sources->push_back(line);
  }
  pass_end();
}

}  // namespace program_fixture

#endif
