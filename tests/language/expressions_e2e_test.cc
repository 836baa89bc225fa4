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
     "a$ = \"q\"\nb$ = \"q\"\nfwriteln f \"ab\"=\"ab\" \"a\"=\"b\" a$=b$ \"x\"\nfwrite f a$=\"r\"\n",
     "1 0 1 x\n0 ", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptValues, testing::ValuesIn(value_cases));

}  // namespace
