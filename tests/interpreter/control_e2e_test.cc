// IF blocks and loops run through the real binary; every "amove v 9" line
// reports a value (see script_probe.h).
#include <gtest/gtest.h>

#include "interpreter/script_probe.h"

namespace {

using values = std::vector<std::string>;

// The expected values are kept as the text the program printed, in the order in which the lines
// ran, so a value such as 1.1 is compared in its printed form.
struct flow_case {
  const char* name;
  std::string body;
  values expected;
};

void PrintTo(const flow_case& c, std::ostream* os) { *os << c.name; }

class Flow : public testing::TestWithParam<flow_case> {};

TEST_P(Flow, RunsTheLinesInTheExpectedOrder) {
  e2e_result r = run_body(GetParam().body);
  // Stops the test here on failure, as the values of a failed run would tell nothing.
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(probes(r), GetParam().expected);
}

// FOR tests its end at NEXT, so 5 to 1 runs once and leaves 6; UNTIL tests before its body and may
// skip it. Ten steps of 0.1 add up to slightly less than 1 in binary, so the pass printed as 1
// still runs and 1.1 is left over. The end is read again at each NEXT, so n = 4 lengthens the
// loop, while a new value of s changes nothing. When a loop ends or a branch is skipped, blocks
// nested inside are passed over whole: an inner ELSE does not end the outer skip.
const flow_case flow_cases[] = {
    {"for 1 to 3 leaves i at 4",
     "for i = 1 to 3\namove i 9\nnext i\namove i 9\n",
     {"1", "2", "3", "4"}},
    {"for 5 to 1 runs once", "for i = 5 to 1\namove i 9\nnext i\namove i 9\n", {"5", "6"}},
    {"step -1", "for i = 3 to 1 step -1\namove i 9\nnext i\namove i 9\n", {"3", "2", "1", "0"}},
    {"step 0.1 stops when the sum passes 1",
     "for i = 0 to 1 step 0.1\namove i 9\nnext i\namove i 9\n",
     {"0", "0.1", "0.2", "0.3", "0.4", "0.5", "0.6", "0.7", "0.8", "0.9", "1", "1.1"}},
    {"step 0.25 lands on 1 and runs it",
     "for i = 0 to 1 step 0.25\namove i 9\nnext i\namove i 9\n",
     {"0", "0.25", "0.5", "0.75", "1", "1.25"}},
    {"step 0 past its end runs once",
     "for i = 1 to 2 step 0\namove i 9\nnext i\namove 7 9\n",
     {"1", "7"}},
    {"the end is read again at every repetition",
     "n = 2\nfor i = 1 to n\namove i 9\nn = 4\nnext i\n",
     {"1", "2", "3", "4"}},
    {"the step is fixed at the start",
     "s = 1\nfor i = 1 to 5 step s\namove i 9\ns = 2\nnext i\n",
     {"1", "2", "3", "4", "5"}},
    {"until true at once skips body and next",
     "x = 5\nuntil x>1\namove 1 9\nnext\namove 2 9\n",
     {"2"}},
    {"until counts up",
     "x = 0\nuntil x>=3\namove x 9\nx = x+1\nnext\namove 8 9\n",
     {"0", "1", "2", "8"}},
    {"for inside until, until inside for",
     "x = 0\nuntil x>=2\nfor i = 1 to 2\namove x*10+i 9\nnext i\nx = x+1\nnext\n"
     "for j = 1 to 2\ny = 0\nuntil y>=1\namove 100+j 9\ny = y+1\nnext\nnext j\namove 7 9\n",
     {"1", "2", "11", "12", "101", "102", "7"}},
    {"nested for loops",
     "for i = 1 to 2\nfor j = 1 to 2\namove i*10+j 9\nnext j\nnext i\n",
     {"11", "12", "21", "22"}},
    {"a loop ended skips the loops nested in it",
     "for i = 5 to 1\nfor j = 1 to 2\namove j 9\nnext j\nnext i\namove i 9\n",
     {"1", "2", "6"}},
    {"true if runs its branch, not the else",
     "if 1 then\namove 1 9\nelse\namove 2 9\nend if\namove 3 9\n",
     {"1", "3"}},
    {"false if runs the else",
     "if 0 then\namove 1 9\nelse\namove 2 9\nend if\namove 3 9\n",
     {"2", "3"}},
    {"false if without else", "if 1=2 then\namove 1 9\nend if\namove 3 9\n", {"3"}},
    {"inner if inside a false if resumes at the outer else",
     "if 0 then\namove 1 9\nif 1 then\namove 2 9\nelse\namove 3 9\nend if\namove 4 9\n"
     "else\namove 5 9\nend if\namove 6 9\n",
     {"5", "6"}},
    {"inner if inside a skipped else",
     "if 1 then\namove 1 9\nelse\nif 1 then\namove 2 9\nend if\namove 3 9\nend if\namove 4 9\n",
     {"1", "4"}},
    {"if inside a loop",
     "for i = 1 to 4\nif i=2 then\namove 20 9\nelse\namove i 9\nend if\nnext i\n",
     {"1", "20", "3", "4"}},
    {"a loop inside a false if is passed over",
     "if 0 then\nfor i = 1 to 3\namove i 9\nnext i\nend if\namove 7 9\n",
     {"7"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Flow, testing::ValuesIn(flow_cases));

// Blocks still open at the end of the script are found while compiling, and the program then asks
// whether to abort.
struct open_case {
  const char* name;
  std::string body;
  std::string messages;  // compiling and then, on the answer n, running
};

void PrintTo(const open_case& c, std::ostream* os) { *os << c.name; }

class OpenAtTheEnd : public testing::TestWithParam<open_case> {};

TEST_P(OpenAtTheEnd, IsReportedOnTheLineThatOpenedIt) {
  // The answer "n" lets the run go on after the question, so the status is 0 and messages from
  // running can follow, as in the case of the SUB.
  e2e_result r = run_body(GetParam().body, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), GetParam().messages);
}

const open_case open_cases[] = {
    {"an if without end if", "if 1 then\namove 1 9\nif 0 then\nend if\n",
     "=== if 1 then\n2: END OF FILE while in IF, END IF missing \n=== end if\n"
     "5: Abort (Y/N)  [Y] \n"},
    {"a for without next around a closed until",
     "for i = 1 to 2\namove i 9\nx = 0\nuntil x>0\nx = 1\nnext\n",
     "=== for i = 1 to 2\n2: END OF FILE while in FOR loop, NEXT missing \n=== next\n"
     "7: Abort (Y/N)  [Y] \n"},
    {"an until and a for on the last line", "until 0\namove 1 9\nfor j = 1 to 2\n",
     "=== until 0\n2: END OF FILE while in UNTIL loop, NEXT missing \n"
     "=== for j = 1 to 2\n4: END OF FILE while in FOR loop, NEXT missing \n"
     "4: Abort (Y/N)  [Y] \n"},
    {"a sub without end sub", "sub f a\namove a 9\n",
     "=== sub f a\n2: END OF FILE while in SUB {F}, END SUB missing \n=== amove a 9\n"
     "3: Abort (Y/N)  [Y] \n3: No local variables assigned \n"},
    {"an if left open inside a sub", "sub f a\nif a then\nend sub\namove 1 9\n",
     "=== if a then\n3: END OF FILE while in IF, END IF missing \n=== amove 1 9\n"
     "5: Abort (Y/N)  [Y] \n"},
    {"begin blocks without their end",
     "begin box\nbegin name b\namove 1 9\nend box\nbegin origin\n",
     "=== begin box\n2: END OF FILE while in block type 2 \n=== begin origin\n"
     "6: END OF FILE while in block type 17 \n6: Abort (Y/N)  [Y] \n"},
    {"a text block names its begin line", "begin text\nhello\n",
     "=== begin text\n2: END OF FILE while in block type 9 \n=== hello\n3: Abort (Y/N)  [Y] \n"},
    {"every block closed",
     "begin name a\namove 1 9\nend name\nbegin box\nend name\nbegin path\nend path\n"
     "begin table\nx\nend table\nsub g\nend sub\nif 1 then\nelse\nend if\n"
     "for i = 1 to 1\nuntil 1\nnext\nnext\nbegin rotate 0\nend rotate\n",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, OpenAtTheEnd, testing::ValuesIn(open_cases));

// The stray NEXT is reported when it is reached and otherwise ignored.
TEST(FlowMessages, NextWithoutForIsReportedAndTheRunGoesOn) {
  e2e_result r = run_body("next\namove 1 9\n");
  EXPECT_EQ(messages(r), "=== next\n2: Next without for\n");
  EXPECT_EQ(probes(r), values{"1"});
}

TEST(FlowMessages, AnEndBoxInASkippedElseIsAWrongEnd) {
  e2e_result r =
      run_body("if 1 then\namove 1 9\nelse\nbegin box\namove 2 9\nend box\nend if\namove 3 9\n");
  EXPECT_EQ(messages(r), "=== end box\n7: Wrong end 2 \n");
  EXPECT_EQ(probes(r), (values{"1", "3"}));
}

TEST(FlowMessages, AThirtiethNestedLoopIsRefusedAndItsBodySkipped) {
  std::string body;
  for (int k = 0; k < 30; ++k) body += "for i" + std::to_string(k) + " = 1 to 1\n";
  body += "amove 1 9\n";
  // Counted down, so that each NEXT closes the innermost loop still open.
  for (int k = 29; k >= 0; --k) body += "next i" + std::to_string(k) + "\n";
  // Each loop from 1 to 1 leaves its variable at 2, which shows that the outermost and the
  // innermost accepted loop both finished.
  body += "amove i0 9\namove i28 9\n";
  e2e_result r = run_body(body);
  EXPECT_EQ(messages(r),
            "=== for i29 = 1 to 1\n31: Too many nested loops, loop not run (limit 29) \n");
  // The 29 loops that could open all ran and ended.
  EXPECT_EQ(probes(r), (values{"2", "2"}));
}

// The other side of the limit: 29 loops are accepted without a message and the body runs once.
TEST(FlowMessages, TwentyNineNestedLoopsAllRun) {
  std::string body;
  for (int k = 0; k < 29; ++k) body += "for i" + std::to_string(k) + " = 1 to 1\n";
  body += "amove 1 9\n";
  for (int k = 28; k >= 0; --k) body += "next i" + std::to_string(k) + "\n";
  e2e_result r = run_body(body);
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(probes(r), values{"1"});
}

// A loop that ends passes over its lines up to the first NEXT at its depth,
// whichever NEXT sent the run back to its head: here the one inside the IF,
// so the outer NEXT then has no loop.
TEST(FlowMessages, AnEndedLoopPassesOverItsLinesToTheFirstNext) {
  e2e_result r =
      run_body("for i = 1 to 3\nif i=2 then\nnext i\nend if\namove i 9\nnext i\namove 7 9\n");
  EXPECT_EQ(messages(r), "=== next i\n7: Next without for\n");
  EXPECT_EQ(probes(r), (values{"1", "3", "4", "7"}));
}

// With step 0 the variable stays on its end value, so the loop would not finish by itself. The
// counter n shows that the body ran exactly 100000 times before the stop, and i is still 1.
// Compare "1 to 2 step 0" in flow_cases, which ends after one pass.
TEST(FlowMessages, AForWithStepZeroOnItsEndIsStopped) {
  e2e_result r = run_body("n = 0\nfor i = 1 to 1 step 0\nn = n+1\nnext i\namove n 9\namove i 9\n");
  EXPECT_EQ(messages(r),
            "=== for i = 1 to 1 step 0\n3: FOR loop with step 0 stopped after 100000 passes \n");
  EXPECT_EQ(probes(r), (values{"100000", "1"}));
}

TEST(FlowMessages, DebugOptionSixteenTracesLoopsAndSkips) {
  // /DEBUG asks for the debug flags and the trace switch.
  e2e_result r = run_vux(
      {.args = {"/DEBUG", "fig"},
       .files = {{"fig.vux",
                  "size 10 12\nfor i = 1 to 2\nnext i\nif 0 then\nelse\nend if\nif 1 then\nelse\n"
                  "end if\nbegin clip\nend clip\n"}},
       .stdin_text = "16\n0\n"});
  for (const char* text :
       {"3: %FOR   Setting line back to 1  nloop 1 \n === for i = 1 to 2\n",
        "2: got back 2.000000 \n", "4: If expression = 0.000000 \n", "5: SKIP in skip findelse \n",
        "7: If expression = 1.000000 \n", "9: SKIP, findendif \n", "10:  begin 19 \n"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
}

}  // namespace
