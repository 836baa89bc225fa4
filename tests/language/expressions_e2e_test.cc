// Expressions run through the real binary: the values that FWRITELN writes
// to a file, and what compiling and running them reported.
#include <gtest/gtest.h>

#include "interpreter/script_probe.h"

namespace {

struct value_case {
  const char* name;
  std::string body;      // lines 3 on; line 2 opens channel f on out.txt
  std::string written;   // out.txt afterwards
  std::string messages;  // everything printed but the output file's name
};

void PrintTo(const value_case& c, std::ostream* os) { *os << c.name; }

class ScriptValues : public testing::TestWithParam<value_case> {};

// A compile that reports asks whether to run: the answer n runs the script all the same.
TEST_P(ScriptValues, AreWrittenAsComputed) {
  const value_case& c = GetParam();
  e2e_result r = run_body("fopen \"out.txt\" f write\n" + c.body, "n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.file("out.txt"), c.written);
  EXPECT_EQ(messages(r), c.messages);
}

const value_case value_cases[] = {
    {"names made of E and digits", "e2 = 5\nee = 6\ne10 = 7\nfwriteln f e2 ee e10 e2*2\n",
     "5 6 7 10 \n", ""},
    {"numbers start with a digit or a point", "fwriteln f 1E5 .5E-3 2.5E+3 1e-5*1e5\n",
     "100000 0.0005 2500 1 \n", ""},
    {"comparisons of strings write their numbers",
     "a$ = \"q\"\nb$ = \"q\"\nfwriteln f \"ab\"=\"ab\" \"a\"=\"b\" a$=b$ \"x\"\nfwrite f "
     "a$=\"r\"\n",
     "1 0 1 x\n0 ", ""},
    {"built-in functions short of arguments are refused",
     "x = 4\nx = 10*sqr()\nz = 7+pos(\"abc\",\"b\")\nfwriteln f x z\n", "0 0 \n",
     "=== x = 10*sqr()\n4: Too few parameters got=0 want=1 \n4: Aborting expression parsing. \n"
     "=== z = 7+pos(\"abc\",\"b\")\n5: Too few parameters got=2 want=3 \n"
     "5: Aborting expression parsing. \n=== fwriteln f x z\n6: Abort (Y/N)  [Y] \n"
     "=== x = 10*sqr()\n4: PCODE, Expecting expression, v=0 cp=3 \n"
     "=== z = 7+pos(\"abc\",\"b\")\n5: PCODE, Expecting expression, v=0 cp=3 \n"},
    {"a subroutine short of arguments is called with the missing ones 0",
     "sub g a b\nreturn a*10+b\nend sub\ny = g(1)\nfwriteln f y g(2,3)\n", "1 23 \n",
     "=== y = g(1)\n6: Too few U parameters got=1 want=2 \n=== fwriteln f y g(2,3)\n"
     "7: Abort (Y/N)  [Y] \n=== y = g(1)\n6: parameters in sub_call, not enough **\n"},
    {"an operator without its operand is refused",
     "x = 3+\namove 1 + 2 3\nfwriteln f x xpos() ypos()\n", "0 1 0 \n",
     "=== x = 3+\n3: Missing operand in expression {3+} \n3: Aborting expression parsing. \n"
     "=== amove 1 + 2 3\n4: Missing operand in expression {+} \n"
     "4: Aborting expression parsing. \n=== fwriteln f x xpos() ypos()\n5: Abort (Y/N)  [Y] \n"
     "=== x = 3+\n3: PCODE, Expecting expression, v=0 cp=3 \n"
     "=== amove 1 + 2 3\n4: PCODE, Expecting expression, v=0 cp=7 \n"},
    {"INT truncates, NOT negates, VAL reads the number a text starts with",
     "a$ = \" -7e1 cm\"\nfwriteln f int(2.7) int(-2.7) not(1) not(0) val(\"2.5\") val(a$) "
     "val(\"\") val(\"x1\")\n",
     "2 -2 0 1 2.5 -70 0 0 \n", ""},
    // The same sequence in every run, each value from 0 up to the argument.
    {"RND repeats its sequence from run to run",
     "fwriteln f rnd(10) rnd(10) rnd(10) rnd(0) rnd(-1)<=0\n", "0.388487 3.32801 3.64682 0 1 \n",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptValues, testing::ValuesIn(value_cases));

// With PI, F, O and FIRST the globals V4 to V99 fill the table: every later
// name is refused wherever it stands, and no other variable or file changes.
TEST(RefusedNames, ChangeNoOtherVariableAndNoOtherChannel) {
  std::string script =
      "size 10 12\nfopen \"data.txt\" f read\nfopen \"out.txt\" o write\nfirst = 1\n";
  for (int i = 4; i < 100; ++i)
    script += "v" + std::to_string(i) + " = " + std::to_string(i) + "\n";
  script +=
      "extra = 55\nfopen \"x.txt\" ch write\nfwriteln ch 1\nfor k = 1 to 3\nfirst = first+1\n"
      "next k\nfread f extra v99\nfclose ch\nfwriteln o first v99 v98 first+extra\n";
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", script}, {"data.txt", "7 8 9\n"}},
                          .stdin_text = "n"});
  EXPECT_EQ(r.status, 0);
  const std::string refused = " not created (limit 100) \n";
  const std::string aborted = ": Aborting expression parsing. \n";
  std::string out = messages(r);
  size_t tail = out.find("=== extra = 55\n");
  ASSERT_NE(tail, std::string::npos) << out;
  EXPECT_EQ(
      out.substr(tail),
      "=== extra = 55\n101: Too many global variables, {EXTRA}" + refused +
          "=== fopen \"x.txt\" ch write\n102: Too many global variables, {CH}" + refused +
          "=== fwriteln ch 1\n103: Too many global variables, {CH}" + refused + "103" + aborted +
          "=== for k = 1 to 3\n104: Too many global variables, {K}" + refused +
          "=== next k\n106: Too many global variables, {K}" + refused + "106" + aborted +
          "=== fread f extra v99\n107: Too many global variables, {EXTRA}" + refused +
          "=== fclose ch\n108: Too many global variables, {CH}" + refused + "108" + aborted +
          "=== fwriteln o first v99 v98 first+extra\n109: Too many global variables, {EXTRA}" +
          refused + "109" + aborted + "109: Abort (Y/N)  [Y] \n");
  // FIRST keeps 1: the loop over K is not run. EXTRA takes 7 from the file
  // and keeps nothing; the refused item is written as 0.
  EXPECT_EQ(r.file("out.txt"), "1 8 98 0 \n");
  EXPECT_FALSE(r.has_file("x.txt"));
}

}  // namespace
