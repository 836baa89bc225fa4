// User subroutines run through the real binary: parameters, results,
// recursion, CALL and "@name" lines; every "amove v 9" reports a value.
#include <gtest/gtest.h>

#include "interpreter/script_probe.h"

namespace {

using values = std::vector<std::string>;

struct sub_case {
  const char* name;
  std::string body;
  values expected;
};

// GoogleTest calls this to describe the parameter of a failed case. The generated test names carry
// just an index, so this text leads from a failure to its row.
void PrintTo(const sub_case& c, std::ostream* os) { *os << c.name; }

class Subroutine : public testing::TestWithParam<sub_case> {};

// Messages are checked as well as values, since a script can report the right numbers and still
// print an error.
TEST_P(Subroutine, GivesTheExpectedValues) {
  e2e_result r = run_body(GetParam().body);
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(probes(r), GetParam().expected);
}

// Several rows turn on retval, the value a call gives when its body has no RETURN. In "a call
// restores retval" the main program sets it to 4, two calls of h return 7, and g() still gives 4,
// so a RETURN inside a call does not leak out. In "each level keeps its own parameters" AMOVE
// follows the recursive call, so the deepest level reports first: 0, 1, 2, 3. The loop rows check
// that a NEXT inside a called body does not disturb the loop that made the call.
const sub_case sub_cases[] = {
    {"parameters in order", "sub f a b\namove a 9\namove b 9\nend sub\nx = f(1,2)\n", {"1", "2"}},
    {"return 5 then return 6 gives 6",
     "sub f\nreturn 5\nreturn 6\nend sub\nx = f()\namove x 9\n",
     {"6"}},
    {"return does not end the call",
     "sub f\nreturn 5\namove 1 9\nend sub\nx = f()\namove x 9\n",
     {"1", "5"}},
    {"no return gives retval at the call",
     "sub g\nend sub\nsub h\nreturn 7\nend sub\nx = h()\ny = g()\namove y 9\nreturn 3\nz = "
     "g()\namove z 9\n",
     {"0", "3"}},
    {"a call restores retval",
     "return 4\nsub h\nreturn 7\nend sub\nx = h()\ny = h()-7\nsub g\nend sub\nz = g()\namove z 9\n",
     {"4"}},
    {"recursive factorial",
     "sub fact n\nif n<=1 then\nreturn 1\nelse\nreturn n*fact(n-1)\nend if\nend sub\nx = "
     "fact(5)\namove x 9\n",
     {"120"}},
    {"each level keeps its own parameters",
     "sub down n\nif n>0 then\nx = down(n-1)\nend if\namove n 9\nend sub\ny = down(3)\n",
     {"0", "1", "2", "3"}},
    {"a call after the caller's operands",
     "sub g a\nreturn a*10\nend sub\nx = 1+g(3)\namove x 9\n",
     {"31"}},
    {"a call inside a larger expression",
     "sub g a\nreturn a*10\nend sub\nx = g(2)+g(3)*2\namove x 9\n",
     {"80"}},
    {"call and @name lines",
     "sub p x\namove x 9\nend sub\ncall p 4\n@p 5\ncall p 2+4\n",
     {"4", "5", "6"}},
    {"the definition's lines draw nothing", "sub p\namove 1 9\nend sub\namove 2 9\n", {"2"}},
    {"a loop inside a body repeats in the body",
     "sub p n\nfor i = 1 to n\namove i 9\nnext i\nend sub\ncall p 3\namove 9 9\n",
     {"1", "2", "3", "9"}},
    {"a call inside a loop",
     "sub sq a\nreturn a*a\nend sub\nfor i = 1 to 3\namove sq(i) 9\nnext i\n",
     {"1", "4", "9"}},
    {"a later definition of the same name wins",
     "sub f\nreturn 1\nend sub\nx = f()\nsub f\nreturn 2\nend sub\ny = f()\namove x 9\namove y 9\n",
     {"1", "2"}},
    {"a loop in a subroutine called by a loop head",
     "sub f\nfor k = 1 to 2\nnext k\nreturn 3\nend sub\nfor i = 1 to f()\namove i 9\nnext i\namove "
     "7 9\n",
     {"1", "2", "3", "7"}},
    {"a loop in a subroutine called by an until condition",
     "sub g n\nfor k = 1 to 2\nnext k\nreturn n>=3\nend sub\nx = 0\nuntil g(x)\namove x 9\nx = "
     "x+1\nnext\n",
     {"0", "1", "2"}},
    {"string parameters", "sub s a$ n\namove len(a$)+n 9\nend sub\ncall s \"abc\" 10\n", {"13"}},
    {"parameters are locals",
     "a = 5\nsub f a\namove a 9\nend sub\ncall f 1\namove a 9\n",
     {"1", "5"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, Subroutine, testing::ValuesIn(sub_cases));

TEST(SubroutineMessages, MissingArgumentsAreReportedAndBoundToZero) {
  e2e_result r = run_body(
      "sub f a b c$\namove a 9\namove b 9\namove len(c$) 9\nend sub\ncall f 7\namove 1 9\n", "n");
  EXPECT_NE(messages(r).find("7: parameters in sub_call, not enough **\n"), std::string::npos)
      << r.out;
  // The argument given goes to the last parameter; the others are missing.
  EXPECT_EQ(probes(r), (values{"0", "0", "0", "1"}));
}

// Levels 1 to 99 report their n and the call for level 100 is refused, so there is no probe of
// 100. The main program then goes on to report 0, which makes 100 values with "99" at index 98.
TEST(SubroutineMessages, ARecursionThatNeverStopsIsCutOffAtTheFrameLimit) {
  e2e_result r = run_body("sub r n\namove n 9\nx = r(n+1)\nend sub\ny = r(1)\namove 0 9\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(
      messages(r),
      "=== x = r(n+1)\n4: Too many nested calls, no local variables for level 100 (limit 99) \n");
  values v = probes(r);
  ASSERT_EQ(v.size(), 100u);
  EXPECT_EQ(v[98], "99");
  EXPECT_EQ(v.back(), "0");
}

TEST(SubroutineMessages, MessagesAfterACallNameTheCallingLine) {
  e2e_result r = run_body("sub f\nx = 1\nend sub\ny = f()+(1/0)\n");
  EXPECT_EQ(messages(r), "=== y = f()+(1/0)\n5: Divide by zero 1 0 \n");
}

// The option number 128 is read from standard input. In the traces 2 and 4 are the lines of SUB
// and END SUB, 3 is the RETURN line, and the leading 5 is the line of the call.
TEST(SubroutineMessages, DebugOptionOneTwoEightTracesTheCall) {
  e2e_result r =
      run_vux({.args = {"/DEBUG", "fig"},
               .files = {{"fig.vux", "size 10 12\nsub f a\nreturn a\nend sub\nx = f(2)\n"}},
               .stdin_text = "128\n0\n"});
  for (const char* text :
       {"5: STACK IN SUBCALL, (1) = 2.000000 \n", "5: SUB CALL ----- startline 2   end 4 \n",
        "5: =Call do pcode, line 3 AFTER DO_PCODE I = 3 \n", "5: FINISHED CALL ------\n"})
    EXPECT_NE(r.out.find(text), std::string::npos) << text << r.out;
}

}  // namespace
