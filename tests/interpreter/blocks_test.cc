// Blocks, loops and calls run line by line through do_pcode on an open page,
// with the modules that read block lines and keep names, and the real fonts.
#include "interpreter/blocks.h"

#include <gtest/gtest.h>

#include <sstream>
#include <string>
#include <vector>

#include "base/messages.h"
#include "driver/program_reset.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "interpreter/control.h"
#include "interpreter/executor.h"
#include "interpreter/names.h"
#include "interpreter/sub_call.h"
#include "language/block_lines.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/pass.h"
#include "language/program_fixture.h"
#include "language/subroutines.h"
#include "language/tokenizer.h"
#include "language/variables.h"
#include "text/font_wiring.h"
#include "text/text_blocks.h"
#include "text/text_engine.h"

namespace {

// Shared by the run loop and line_of, so a block reader that asks for a line by number gets the
// same code the run would execute.
std::vector<std::vector<int32_t>> script;  // slot n holds line n (slot 0 unused)

// Hands out the code of one line and its length. A number outside 1 to the last line gives a null
// pointer and leaves plen alone. The pointer refers into script, so it holds only until script is
// changed.
const int32_t* line_of(int line, int& plen) {
  if (line < 1 || line >= static_cast<int>(script.size())) return nullptr;
  plen = static_cast<int>(script[static_cast<size_t>(line)].size());
  return script[static_cast<size_t>(line)].data();
}

// Opens a page for each test and wires the language hooks to this script, so that blocks can fetch
// their own lines and expressions can call subroutines. Tests then inspect the global state the
// run leaves behind.
class interpreter_run : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    // Drops the lines of the previous test and keeps the unused slot 0, so that indexes match line
    // numbers, which start at 1.
    script.assign(1, {});
    language_hooks.line_pcode = line_of;
    language_hooks.sub_call = sub_call;
    open_page(10, 12);
    run_mark_page_open();
  }
  void TearDown() override { font_page_test::TearDown(); }

  // Compiles every line of text, then runs them in order as the driver does;
  // returns what the run printed.
  std::string run_script(const std::string& text) {
    program_fixture::compile_into(text, script);
    return capture_stdout([] {
      int end = 0;
      // The loop goes on from whatever i holds after do_pcode, so a line that moves i changes
      // which line runs next.
      for (int i = 1; i < static_cast<int>(script.size()); ++i)
        do_pcode(i, script[static_cast<size_t>(i)].data(),
                 static_cast<int>(script[static_cast<size_t>(i)].size()), end);
    });
  }
};

// The box spans the start point (1, 1) and the line's end (2, 3). The script writes the name in
// lower case and the lookup asks for it in capitals.
TEST_F(interpreter_run, ANameBlockRegistersTheBoundsOfItsContents) {
  EXPECT_EQ(run_script("amove 1 1\nbegin name \"thing\"\naline 2 3\nend name\n"), "");
  ASSERT_EQ(names.count, 1);
  name_box box;
  ASSERT_TRUE(name_lookup("THING", box));
  EXPECT_DOUBLE_EQ(box.x1, 1);
  EXPECT_DOUBLE_EQ(box.y1, 1);
  EXPECT_DOUBLE_EQ(box.x2, 2);
  EXPECT_DOUBLE_EQ(box.y2, 3);
  EXPECT_EQ(blocks.box_depth, 0);
}

// The margin is part of the registered box: 1 - 0.5 gives x1 = 0.5 and 2 + 0.5 gives y2 = 2.5.
TEST_F(interpreter_run, ABoxBlockNameTakesTheWidenedBox) {
  run_script("amove 1 1\nbegin box add 0.5 name \"b\"\naline 2 2\nend box\n");
  ASSERT_EQ(names.count, 1);
  name_box box;
  ASSERT_TRUE(name_lookup("B", box));
  EXPECT_DOUBLE_EQ(box.x1, 0.5);
  EXPECT_DOUBLE_EQ(box.y2, 2.5);
}

// Nothing is drawn inside, so there are no bounds to register, yet the end line must still close
// the level.
TEST_F(interpreter_run, AnEmptyNameBlockRegistersNothing) {
  run_script("begin name \"e\"\nend name\n");
  EXPECT_EQ(names.count, 0);
  EXPECT_EQ(blocks.box_depth, 0);
}

// The lower left corner comes from the line drawn before the block. The upper right stays at 2,
// not 2.1, so the margin of 0.1 does not widen the bounds.
TEST_F(interpreter_run, AfterABoxTheBoundsCoverItsContentsAndWhatCameBefore) {
  run_script("amove 0 0\naline 0.5 0.25\nbegin box add 0.1\namove 1 1\naline 2 2\nend box\n");
  double x1, y1, x2, y2;
  g_get_bounds(x1, y1, x2, y2);
  EXPECT_DOUBLE_EQ(x1, 0);
  EXPECT_DOUBLE_EQ(y1, 0);
  EXPECT_DOUBLE_EQ(x2, 2);
  EXPECT_DOUBLE_EQ(y2, 2);
}

TEST_F(interpreter_run, AReaderGetsTheBeginLineAndGoesOnAfterTheEnd) {
  std::string out = run_script(
      "amove 1 1\nbegin graph\nxaxis min 0.5 max 7\nlet d1 = x from 1 to 2\nd1 line\nend "
      "graph\namove 1 9\nbegin text width 3\nhello world, set in three lines\nend text\namove 2 "
      "2\n");
  // The committed data folder holds no inittex.ini; nothing else is reported.
  EXPECT_EQ(out, "=== \n6: Could not open inittex.ini file \n");
  // The graph read its lines; the text its own, set at its width in lines of height 1.
  EXPECT_DOUBLE_EQ(graph_last_window.wxmin, 0.5);
  EXPECT_DOUBLE_EQ(graph_last_window.wxmax, 7);
  EXPECT_EQ(text_blocks.text, "hello world, set in three lines\n");
  // The text starts at y = 9 in lines of height 1, so an end below 7 shows that the narrow width
  // broke it into at least a third line.
  EXPECT_LT(text_engine.end_y, 9 - 2 * 1.0);
  double x, y;
  g_get_xy(x, y);
  // Only the amove after the end of the text block leads to x = 2, so the run went on there.
  EXPECT_DOUBLE_EQ(x, 2);
}

TEST_F(interpreter_run, ABlockWithoutItsEndIsPassedOverToTheLastLine) {
  run_script("amove 1 1\nbegin table\namove 3 3\namove 4 4\n");
  int line = 2;
  skip_block_lines(line);
  EXPECT_EQ(line, 4);
  double x, y;
  g_get_xy(x, y);
  EXPECT_DOUBLE_EQ(x, 1);
}

// The outer until loop passes twice, with x at 0 and 1, and runs a whole for loop each time. The
// second for loop restarts an until loop by setting y back to 0. A level left over from any pass
// would show in the depths.
TEST_F(interpreter_run, NestedLoopsLeaveTheLoopStackAsItWas) {
  run_script(
      "x = 0\nuntil x>=2\nfor i = 1 to 2\nnext i\nx = x+1\nnext\nfor j = 1 to 2\ny = 0\nuntil y\ny "
      "= 1\nnext\nnext j\n");
  EXPECT_EQ(loop_stack.depth, 0);
  EXPECT_FALSE(flow_skipping());
  EXPECT_EQ(flow.loop_depth, 0);
  EXPECT_FALSE(flow.loop_reentry);
}

// No loop here has its next line, so all three levels stay open after the run; the condition 0 is
// false, which lets the until body run.
TEST_F(interpreter_run, LoopLevelsAboveADepthCanBeEnded) {
  run_script("for i = 1 to 2\nuntil 0\nfor j = 1 to 3\n");
  EXPECT_EQ(loop_levels(), 3);
  // Keeps level 1 and clears the entries above it. The later call with 5, more than the levels
  // open, must change nothing.
  loop_levels_end_above(1);
  EXPECT_EQ(loop_levels(), 1);
  EXPECT_EQ(loop_stack.entries[1].head, 1);
  EXPECT_EQ(loop_stack.entries[2].head, 0);
  loop_levels_end_above(5);
  EXPECT_EQ(loop_levels(), 1);
}

// Calls a subroutine of two parameters with an empty stack. The missing arguments count as 0 and
// an empty string, so the result is 0 + 0 + 1 = 1; reading the 42 below the bottom as a would give
// 43.
TEST_F(interpreter_run, ACallWithoutArgumentsNeverReadsBelowTheStack) {
  run_script("sub f a b$\nreturn a+len(b$)+1\nend sub\n");
  int slot = sub_find("F");
  ASSERT_GT(slot, 0);
  value_stack.reserve(8);
  value_stack.numbers[0] = 42;  // the spare below the bottom must not be read
  value_stack.sp = 0;
  // Starts at 1 so that the 0 expected below can only come from the call, which returns a number.
  int type = 1;
  std::string out = capture_stdout([&] { sub_call(slot, value_stack, type); });
  EXPECT_NE(out.find(": parameters in sub_call, not enough **\n"), std::string::npos) << out;
  // The result is pushed even though the call was short of arguments, and the variable frame is
  // closed again, so the caller's stack and variables stay in step.
  EXPECT_EQ(value_stack.sp, 1);
  EXPECT_DOUBLE_EQ(value_stack.numbers[1], 1);
  EXPECT_EQ(type, 0);
  EXPECT_EQ(var_frame_depth(), 0);
  EXPECT_DOUBLE_EQ(sub_run.retval, 0);
}

// If the sub line set the run back to an earlier line, the loop in run_script would meet it again
// and never finish. Reaching x = 2 shows that the line after it was run.
TEST_F(interpreter_run, ASubLineWithoutItsEndSubDoesNotSendTheRunBack) {
  run_script("amove 1 1\nsub f\namove 2 2\n");
  double x, y;
  g_get_xy(x, y);
  EXPECT_DOUBLE_EQ(x, 2);
}

}  // namespace
