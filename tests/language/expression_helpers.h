// Shared by the expression engine's tests: a clean language state, captured
// console output, word lists of expected p-code, and compile-and-run helpers.
#ifndef VUX_TESTS_LANGUAGE_EXPRESSION_HELPERS_H
#define VUX_TESTS_LANGUAGE_EXPRESSION_HELPERS_H

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/polish.h"
#include "language/subroutines.h"
#include "language/variables.h"

namespace expr_test {

using words = std::vector<int32_t>;

inline words cat(std::initializer_list<words> parts) {
  words out;
  for (const words& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// Item 2: a double, low 32 bits first.
inline words n(double v) {
  uint64_t bits;
  std::memcpy(&bits, &v, sizeof bits);
  return {2, static_cast<int32_t>(static_cast<uint32_t>(bits)), static_cast<int32_t>(bits >> 32)};
}

// Item 5: a string constant's bytes, a zero byte, padding.
inline words s(std::string_view t) {
  words w(1 + (t.size() + 4) / 4, 0);
  w[0] = 5;
  std::memcpy(w.data() + 1, t.data(), t.size());
  return w;
}

// A block around items: 1, their length, the items.
inline words block(const words& items) {
  words w = {1, static_cast<int32_t>(items.size())};
  w.insert(w.end(), items.begin(), items.end());
  return w;
}

// Every test starts with no variables, subroutines, messages, hooks or debug.
class ExpressionTest : public testing::Test {
 protected:
  void SetUp() override {
    program_reset();
    console.start();
  }
  void TearDown() override {
    console.stop();
    program_reset();
  }
  // What was written to standard output since the last call.
  std::string output() { return console.take(); }

  struct compiled {
    words code;  // the block, exactly as long as polish made it
    int type = 0;
  };
  static compiled compile(std::string_view text, int expected) {
    compiled c;
    int pos = 0;
    c.type = expected;
    polish(text, c.code, pos, c.type);
    c.code.resize(static_cast<size_t>(pos));
    return c;
  }

  struct value {
    double number = 0;
    std::string text;
    int type = 0;
    int32_t carried = 0;  // the first four bytes of number
  };
  static value run(const words& code) {
    value v;
    int pos = 0;
    eval(code.data(), pos, v.number, v.text, v.type);
    v.carried = carried_value(v.number);
    return v;
  }
  static value evaluate(std::string_view text, int expected = 1) {
    return run(compile(text, expected).code);
  }

  stdout_capture console;
};

}  // namespace expr_test

#endif
