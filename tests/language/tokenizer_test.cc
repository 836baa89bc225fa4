/*
 * Checks how lines become tokens, by token_split for commands and expressions and by
 * token_data_split for rows of values. Both fill a token_list whose tokens stand at 1 to count.
 * What token_split treats as a separator depends on a mode set beforehand and kept between calls,
 * so the split helper chooses it for each case and then returns to command mode. The tables give
 * one line and its expected tokens per case; the single tests cover what is left in the line and
 * the list, and their size limits.
 */
#include "language/tokenizer.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"

namespace {

std::vector<std::string> tokens_of(const token_list& list) {
  std::vector<std::string> out;
  for (int i = 1; i <= list.count; ++i) out.push_back(list[i]);
  return out;
}

// The line is taken by value because token_split writes into it. Command mode is set again
// afterwards so that tests calling token_split directly do not inherit expression mode.
std::vector<std::string> split(std::string line, bool expression) {
  if (expression)
    token_mode_expression();
  else
    token_mode_command();
  token_list list;
  token_split(line, list);
  token_mode_command();
  return tokens_of(list);
}

struct split_case {
  const char* line;
  bool expression;
  std::vector<std::string> tokens;
};

// GoogleTest finds this by argument type and prints the line of a failing case instead of the raw
// bytes of the struct.
void PrintTo(const split_case& c, std::ostream* os) { *os << '[' << c.line << ']'; }

class TokenSplit : public testing::TestWithParam<split_case> {};

TEST_P(TokenSplit, GivesTheTokens) {
  const split_case& c = GetParam();
  EXPECT_EQ(split(c.line, c.expression), c.tokens) << "line: [" << c.line << "]";
}

// Text outside quotes becomes upper case, and an exclamation mark there ends the line. Command
// mode splits at blanks only, so a=b+1 stays whole. Expression mode also cuts at each operator,
// one character at a time: a<=b gives four tokens, and 1.5e-3 gives 1.5E, - and 3. An unclosed
// quote runs to the end of the line.
const split_case split_cases[] = {
    {"", false, {}},
    {" \t  \t", false, {}},
    {"! a comment", false, {}},
    {"amove 1 2 ! note", false, {"AMOVE", "1", "2"}},
    {"set color red", false, {"SET", "COLOR", "RED"}},
    {"print \"Two Words\"", false, {"PRINT", "\"Two Words\""}},
    {"text a\"Mixed Case\"b", false, {"TEXT", "A\"Mixed Case\"B"}},
    {"a=b+1", false, {"A=B+1"}},
    {"box 2 1 fill red", false, {"BOX", "2", "1", "FILL", "RED"}},
    {"size 10 8", false, {"SIZE", "10", "8"}},
    {"amove 1 2 \n", false, {"AMOVE", "1", "2"}},
    {"amove 1 2\n", false, {"AMOVE", "1", "2"}},
    {"\tbox\t\t2   1", false, {"BOX", "2", "1"}},
    {"x!y z", false, {"X"}},
    {"say \"unclosed quote here", false, {"SAY", "\"unclosed quote here"}},
    {"say \"a ! b\" c", false, {"SAY", "\"a ! b\"", "C"}},
    {"x+2*(y-1)", true, {"X", "+", "2", "*", "(", "Y", "-", "1", ")"}},
    {"-3", true, {"-", "3"}},
    {"a<=b", true, {"A", "<", "=", "B"}},
    {"f(1,2)^x", true, {"F", "(", "1", ",", "2", ")", "^", "X"}},
    {"@sub a", true, {"@", "SUB", "A"}},
    {"a / b", true, {"A", "/", "B"}},
    {"\"a+b\"+c", true, {"\"a+b\"", "+", "C"}},
    {"1.5e-3", true, {"1.5E", "-", "3"}},
    {"x ! rest", true, {"X"}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TokenSplit, testing::ValuesIn(split_cases));

TEST(TokenSplit, TurnsTabsItStandsOnIntoBlanks) {
  std::string line = "a\tb";
  token_list list;
  token_split(line, list);
  EXPECT_EQ(line, "a b");
}

// The second split overwrites entry 1 and lowers the count to 1, but TWO is still in entry 2. Code
// that reads past the count gets words of an earlier line.
TEST(TokenSplit, EntriesBeyondTheCountKeepTheirText) {
  token_list list;
  std::string line = "one two three";
  token_split(line, list);
  line = "four";
  token_split(line, list);
  ASSERT_EQ(list.count, 1);
  EXPECT_EQ(list[1], "FOUR");
  EXPECT_EQ(list[2], "TWO");
  EXPECT_EQ(list[5], " ");
}

TEST(TokenSplit, ReportsEveryTokenPast280AndStopsAtTheListEnd) {
  // The count of messages must start at zero here, as the test compares it with the exact number
  // of reports.
  settings_reset();
  msg_reset();
  std::string line;
  for (int i = 0; i < 600; ++i) line += "x ";
  token_list list;
  std::string out = capture_stdout([&] { token_split(line, list); });
  // Entry 0 holds no token, so one less than the capacity fits; the rest of the 600 are dropped.
  EXPECT_EQ(list.count, token_driver_capacity - 1);
  // One report for each token from the 281st to the last one stored.
  EXPECT_EQ(msg.count, token_driver_capacity - 1 - token_report_limit);
  EXPECT_NE(out.find("0: Subscript out of range in tokenizer (use shorter lines) \n"),
            std::string::npos);
  msg_reset();
}

struct data_case {
  const char* line;
  std::vector<std::string> tokens;
};

void PrintTo(const data_case& c, std::ostream* os) { *os << '[' << c.line << ']'; }

class TokenDataSplit : public testing::TestWithParam<data_case> {};

TEST_P(TokenDataSplit, GivesThePieces) {
  token_list list;
  token_data_split(GetParam().line, list);
  EXPECT_EQ(tokens_of(list), GetParam().tokens);
}

// Commas, equals signs and white space separate values, and a run of them yields no empty piece. A
// semicolon, an exclamation mark or a double quote ends the line, which is why the quoted case
// gives A alone.
const data_case data_cases[] = {
    {"1.5, 2.0 ; note", {"1.5", "2.0"}},
    {"x=3", {"X", "3"}},
    {"  1\t2\r\n", {"1", "2"}},
    {"a \"quoted\" b", {"A"}},
    {"1 2 ! comment", {"1", "2"}},
    {",,, 4 ,\f5", {"4", "5"}},
    {"", {}},
};

INSTANTIATE_TEST_SUITE_P(Cases, TokenDataSplit, testing::ValuesIn(data_cases));

// Starting from 4 entries, the list must grow for 700 values, where token_split would stop at its
// fixed end.
TEST(TokenDataSplit, TheListGrowsToHoldEveryValueOfALine) {
  token_list list(4, " ");
  std::string line;
  std::vector<std::string> expected;
  for (int i = 1; i <= 700; ++i) {
    line += std::to_string(i) + ",";
    expected.push_back(std::to_string(i));
  }
  token_data_split(line, list);
  EXPECT_EQ(tokens_of(list), expected);
}

// Each call starts at the beginning of its own line, and refilling one list leaves the other as it
// was.
TEST(TokenDataSplit, KeepsItsOwnPositionBetweenLines) {
  token_list a, b;
  token_data_split("1 2 3", a);
  token_data_split("7 8", b);
  token_data_split("4 5 6", a);
  EXPECT_EQ(tokens_of(a), (std::vector<std::string>{"4", "5", "6"}));
  EXPECT_EQ(tokens_of(b), (std::vector<std::string>{"7", "8"}));
}

}  // namespace
