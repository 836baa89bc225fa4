/*
 * Checks the global hook table in two states: as language_hooks_reset leaves it, and with a
 * sub_call put in by the test and reached through eval_call_sub. Both tests reset the hooks first,
 * because a hook set elsewhere in the process would still be there.
 */
#include "language/hooks.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "harness/capture.h"
#include "language/eval.h"

namespace {

TEST(LanguageHooks, DefaultsAreHarmless) {
  language_hooks_reset();
  EXPECT_EQ(language_hooks.cvtfont("RM"), 1);
  double x1 = 1, y1 = 1, x2 = 1, y2 = 1;
  language_hooks.font_char_bbox(3, 'a', x1, y1, x2, y2);
  EXPECT_EQ(x1 + y1 + x2 + y2, 0);
  int plen = 5;
  EXPECT_EQ(language_hooks.line_pcode(1, plen), nullptr);
  EXPECT_EQ(plen, 0);
  font_operand plain = language_hooks.cvtfont_compile("RM");
  EXPECT_EQ(plain.font, 1);
  font_operand named = language_hooks.cvtfont_compile("\"rm\"");
  EXPECT_EQ(named.font, 0);
  EXPECT_EQ(named.expression, "cvtfont(\"rm\")");
  EXPECT_EQ(language_hooks.cvtfont_compile("F$").expression, "cvtfont(F$)");
  msg_reset();
  msg_line(3);
  EXPECT_EQ(capture_stdout([] { language_hooks.include_open("x.vux"); }),
            "=== \n3: Unable to open input file {x.vux} \n");
  msg_reset();
}

TEST(LanguageHooks, ASubroutineCallLeavesTheStackAsItFoundIt) {
  language_hooks_reset();
  static int seen_sp;
  // The stack pointer goes from 3 (the 4 and two arguments) to 1, then to 2 with the result;
  // eval_call_sub has to drop that result for the 4 to be on top again.
  language_hooks.sub_call = [](int, eval_stack& stack, int& type) {
    seen_sp = stack.sp;
    stack.sp -= 2;
    stack.push_number(9);
    type = 1;
  };
  value_stack.sp = 0;
  value_stack.push_number(4);
  eval_call_sub(1, {0.5, 7});
  EXPECT_EQ(seen_sp, 3);
  EXPECT_EQ(value_stack.sp, 1);
  EXPECT_EQ(value_stack.numbers[1], 4);
  language_hooks_reset();
  eval_reset();
}

}  // namespace
