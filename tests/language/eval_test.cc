/*
 * Runs compiled expression blocks through eval and checks the value, its type, the messages and
 * the state of the value stack. Most tests pass source text to evaluate; those for damaged or
 * unusual blocks put the words together by hand and pass them to run or to eval itself. All
 * evaluations share value_stack, so many tests also check that sp is back where it began, because
 * an outer expression may have operands waiting there. Reading output() also empties it, so each
 * check sees just the messages since the one before. Built-ins that need other subsystems go
 * through language_hooks, which a test sets before it evaluates.
 */
#include "language/eval.h"
#include "language/marker_table.h"

#include <cmath>
#include <regex>

#include "expression_helpers.h"
#include "language/functions.h"

namespace {

using namespace expr_test;

class Eval : public ExpressionTest {};

// The value is compared exactly, with no tolerance, so a case needs a result that a double holds
// without rounding error.
struct number_case {
  const char* text;
  double value;
};

// googletest finds this by the argument's type and names a failing case by its source text instead
// of dumping its bytes.
void PrintTo(const number_case& c, std::ostream* os) { *os << '[' << c.text << ']'; }

// Eval already brings in testing::Test, so only the parameter interface is added; TestWithParam
// would bring in a second Test base.
class EvalNumbers : public Eval, public testing::WithParamInterface<number_case> {};

TEST_P(EvalNumbers, GivesTheValue) {
  value v = evaluate(GetParam().text, 1);
  EXPECT_EQ(v.number, GetParam().value) << GetParam().text;
  EXPECT_EQ(v.type, 1);
  EXPECT_EQ(v.text, "");
  EXPECT_EQ(value_stack.sp, 0);
  marker_table_reset();
  EXPECT_EQ(output(), "");
}

const number_case number_cases[] = {
    {"2+3*4", 14},
    {"2^3^2", 64},
    {"-2^2", 4},
    {"(1+2)*3", 9},
    {"2*-3+1", -5},
    {"8/2-1", 3},
    {"2-5", -3},
    {"10-2-3", 5},
    {"2^-1", 0.5},
    {"abs(-3)*2", 6},
    {"-abs(-3)", -3},
    {"+7", 7},
    {"SGN(0)", 1},
    {"SGN(-0.1)", -1},
    {"SGN(5)", 1},
    {"FIX(-1.5)", -2},
    {"FIX(1.5)", 1},
    {"INT(2.7)", 2},
    {"INT(-2.7)", -2},
    {"NOT(0)", 1},
    {"NOT(2)", 0},
    {"HEIGHT(4)", 4},
    {"SQR(3)", 9},
    {"SQRT(16)", 4},
    {"EXP(0)", 1},
    {"LOG(1)", 0},
    {"LOG10(1000)", 3},
    {"COS(0)", 1},
    {"SIN(0)", 0},
    {"TAN(0)", 0},
    {"ATN(0)", 0},
    {"ACOS(1)", 0},
    {"ASIN(0)", 0},
    {"1<2", 1},
    {"2<1", 0},
    {"2<=2", 1},
    {"3>=4", 0},
    {"3>2", 1},
    {"3<>3", 0},
    {"3=3", 1},
    {"(1).AND.(0)", 0},
    {"(1).OR.(0)", 1},
    {"(2)&(3)", 1},
    {"(0)|(0)", 0},
    {"1+2=3", 1},
    {"LEN(\"abc\")", 3},
    {"LEN(\"\")", 0},
    {"POS(\"abcabc\",\"c\",4)", 6},
    {"POS(\"abcabc\",\"c\",0)", 3},
    {"POS(\"abc\",\"x\",1)", 0},
    {"POS(\"abc\",\"c\",9)", 0},
    {"1E-5*1E5", 1},
    {"E1", 0},
    {"XPOS()", 0},
    {"XEND()", 0},
    {"EOF(1)", 0},
    {"XG(3)", 3},
    {"TWIDTH(\"x\")", 0},
    {"2*(3+(4-1))", 12},
};

INSTANTIATE_TEST_SUITE_P(Cases, EvalNumbers, testing::ValuesIn(number_cases));

struct text_case {
  const char* text;
  const char* value;
};

void PrintTo(const text_case& c, std::ostream* os) { *os << '[' << c.text << ']'; }

class EvalTexts : public Eval, public testing::WithParamInterface<text_case> {};

TEST_P(EvalTexts, GivesTheText) {
  // The 2 asks for a text, as the 1 in EvalNumbers asks for a number.
  value v = evaluate(GetParam().text, 2);
  EXPECT_EQ(v.text, GetParam().value) << GetParam().text;
  EXPECT_EQ(v.type, 2);
  EXPECT_EQ(value_stack.sp, 0);
  EXPECT_EQ(output(), "");
}

// NUM$ adds a trailing blank and NUM1$ does not; both keep six significant digits. SEG$ takes its
// first and last positions, counted from 1 and both included, so 2,4 of "abcdef" is "bcd";
// positions outside the text are cut to its ends. RIGHT$ takes the position to start from, not a
// length: 3 gives "cdef". LEFT$ takes a length. A bare name that is no variable, such as ABC,
// stands for its own text.
const text_case text_cases[] = {
    {"NUM$(2)", "2 "},
    {"NUM1$(2)", "2"},
    {"NUM1$(1/3)", "0.333333"},
    {"NUM1$(1E-5)", "1e-05"},
    {"NUM$(1234567)", "1.23457e+06 "},
    {"SEG$(\"abcdef\",2,4)", "bcd"},
    {"SEG$(\"abcdef\",0,99)", "abcdef"},
    {"SEG$(\"abcdef\",4,2)", ""},
    {"RIGHT$(\"abcdef\",3)", "cdef"},
    {"RIGHT$(\"abcdef\",0)", "abcdef"},
    {"RIGHT$(\"abcdef\",7)", ""},
    {"LEFT$(\"abcdef\",2)", "ab"},
    {"LEFT$(\"abcdef\",9)", "abcdef"},
    {"LEFT$(\"abcdef\",-1)", ""},
    {"CHR$(65)", "A"},
    {"CHR$(0)", ""},
    {"\"ab\"+\"cd\"", "abcd"},
    {"\"a\"+NUM1$(1+2)+\"b\"", "a3b"},
    {"LEFT$(\"abc\"+\"def\",4)", "abcd"},
    {"\"Mixed Case\"", "Mixed Case"},
    {"ABC", "ABC"},
    {"DEVICE$()", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, EvalTexts, testing::ValuesIn(text_cases));

// The result stays at the 7 already on the stack instead of becoming infinity, and the message
// shows both operands.
TEST_F(Eval, DivisionByZeroKeepsTheDividend) {
  value v = evaluate("7/0");
  EXPECT_EQ(v.number, 7);
  EXPECT_EQ(output(), "0: Divide by zero 7 0 \n");
  EXPECT_EQ(value_stack.sp, 0);
}

TEST_F(Eval, NumberFormattingMatchesPrintf) {
  // Chosen where %g changes form or rounds: 1e-4 prints in full but 1e-5 with an exponent,
  // 999999.5 rounds up to 1e+06, and 1234565 is an exact tie at the sixth digit. Signed zero, the
  // smallest doubles, infinities and NaN are the other edges.
  const double values[] = {0,
                           -0.0,
                           1,
                           2,
                           0.5,
                           1e-5,
                           1e-4,
                           0.0001234565,
                           999999.5,
                           9999995,
                           123456.5,
                           1234565,
                           0.1,
                           1.0 / 3,
                           2.0 / 3,
                           1e15,
                           1e100,
                           -1e-300,
                           5e-324,
                           2.5e-308,
                           1e21,
                           123456789,
                           3.14159265,
                           -2.5,
                           0.000015,
                           1.5,
                           2.5,
                           100000,
                           1000000,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan("")};
  // Going through a variable lets one compiled block run for every value, including infinity and
  // NaN, which are set directly and not written as source text.
  int x = var_create("X").index;
  words num = compile("NUM$(X)", 2).code;
  words num1 = compile("NUM1$(X)", 2).code;
  for (double d : values) {
    char expected[64];
    var_set(x, d);
    std::snprintf(expected, sizeof expected, "%g ", d);
    EXPECT_EQ(run(num).text, expected) << d;
    std::snprintf(expected, sizeof expected, "%g", d);
    EXPECT_EQ(run(num1).text, expected) << d;
  }
}

TEST_F(Eval, DateAndTimeTexts) {
  value date = evaluate("DATE$()", 2);
  // The date cannot be known beforehand, so only its shape is checked; a day below 10 may be
  // padded with a blank.
  EXPECT_TRUE(
      std::regex_match(date.text, std::regex("[A-Z][a-z]{2} [A-Z][a-z]{2} [ 0-9][0-9] [0-9]{4}")))
      << date.text;
  // The time ends in a blank, which the pattern requires.
  value time = evaluate("TIME$()", 2);
  EXPECT_TRUE(std::regex_match(time.text, std::regex("[0-9]{2}:[0-9]{2}:[0-9]{2} "))) << time.text;
  EXPECT_EQ(time.type, 2);
}

TEST_F(Eval, CarriedColoursAndIntegers) {
  value red = evaluate("CVTRGB(1,0,0)");
  // The colour word has 01 in its top byte, then one byte each for red, green and blue.
  EXPECT_EQ(red.carried, 0x01FF0000);
  EXPECT_EQ(static_cast<uint32_t>(carried_value(red.number)) >> 24, 1u);
  int32_t high[2];
  // The word travels in the first four bytes of the double, so copying the bytes out is the way to
  // look at both halves.
  std::memcpy(high, &red.number, 8);
  EXPECT_EQ(high[1], 0);  // the last four bytes are zero
  // 0.5 * 255 is 127.5, cut to 127, which is 7F.
  EXPECT_EQ(evaluate("CVTGREY(0.5)").carried, 0x017F7F7F);
  EXPECT_EQ(evaluate("CVTGREY(1)").carried, 0x01FFFFFF);
  EXPECT_EQ(evaluate("CVTRGB(0,0.5,1)").carried, 0x01007FFF);
  // Fractions outside 0 to 1 are the nearest end, not wrapped round.
  EXPECT_EQ(evaluate("CVTGREY(2)").carried, 0x01FFFFFF);
  EXPECT_EQ(evaluate("CVTGREY(-0.01)").carried, 0x01000000);
  EXPECT_EQ(evaluate("CVTGREY(1.2)").carried, 0x01FFFFFF);
  EXPECT_EQ(evaluate("CVTRGB(1.5,-0.2,0.5)").carried, 0x01FF007F);
  // The limits must be applied before the conversion to an integer, because converting a double as
  // large as 1E300 is undefined. 0.999 * 255 is 254.745, cut to FE.
  EXPECT_EQ(evaluate("CVTRGB(1E300,-1E300,0.999)").carried, 0x01FF00FE);
  EXPECT_EQ(evaluate("CVTINT(2.7)").carried, 2);
  // CVTINT rounds down, so -1.5 becomes -2 and not -1.
  EXPECT_EQ(evaluate("CVTINT(-1.5)").carried, -2);
  EXPECT_EQ(evaluate("CVTINT(-1.5)").type, 1);
  EXPECT_EQ(evaluate("CVTFONT(\"rm\")").number, 1);  // no font table installed: an ordinary number
  EXPECT_EQ(evaluate("CVTMARKER(\"dot\")").carried, 0);  // no marker table installed
}

TEST_F(Eval, CvtcolorNamesAndExpressions) {
  // The text may be a colour name, an expression that is evaluated in its turn, or a bare number
  // taken as a grey, so ".5" gives the same word as CVTGREY(0.5).
  EXPECT_EQ(evaluate("CVTCOLOR(\"red\")").carried, 0x01FF0000);
  EXPECT_EQ(evaluate("CVTCOLOR(\"cvtrgb(0,0,1)\")").carried, 0x010000FF);
  EXPECT_EQ(evaluate("CVTCOLOR(\".5\")").carried, 0x017F7F7F);
  EXPECT_EQ(output(), "");
  // A text that is none of these is reported in capitals, and the result still has the type of a
  // number.
  value v = evaluate("CVTCOLOR(\"a$\")");
  EXPECT_EQ(v.type, 1);
  EXPECT_EQ(output(), "0: Error in color name {A$} \n");
}

TEST_F(Eval, ConstantFormCarriesTheWordAndKeepsTheType) {
  // Code 8 is followed by the value itself instead of a length and items. Both words are consumed,
  // so pos ends at 2, before the 99, and the odd type 7 shows that type is not written.
  words code = {8, 0x01FF0000, 99};
  int pos = 0;
  double result = 0;
  std::string text = "old";
  int type = 7;
  eval(code.data(), pos, result, text, type);
  EXPECT_EQ(pos, 2);
  EXPECT_EQ(type, 7);
  EXPECT_EQ(carried_value(result), 0x01FF0000);
  EXPECT_EQ(value_stack.sp, 0);
}

TEST_F(Eval, TypeIsLeftAsItWasWithoutATypedItem) {
  words code = block({62});  // unary minus alone
  int pos = 0;
  double result;
  std::string text;
  int type = 5;
  // The minus has no operand in its own block, so it negates this 3; the pop that ends the block
  // then takes the -3, bringing sp from 1 to 0.
  value_stack.push_number(3);
  eval(code.data(), pos, result, text, type);
  EXPECT_EQ(type, 5);
  EXPECT_EQ(result, -3);
  EXPECT_EQ(value_stack.sp, 0);
  EXPECT_EQ(pos, 3);
}

TEST_F(Eval, AdvancesPastTheBlockAndLeavesTheStackAsItFoundIt) {
  // Three expressions back to back, the last in constant form. Each call must leave pos on the
  // start of the next, or that call would misread the words.
  words code = cat({compile("1+2", 1).code, compile("\"x\"", 2).code, {8, 4}});
  value_stack.push_number(42);
  int pos = 0;
  double result;
  std::string text;
  int type = 0;
  eval(code.data(), pos, result, text, type);
  EXPECT_EQ(result, 3);
  EXPECT_EQ(value_stack.sp, 1);
  eval(code.data(), pos, result, text, type);
  EXPECT_EQ(text, "x");
  EXPECT_EQ(type, 2);
  eval(code.data(), pos, result, text, type);
  EXPECT_EQ(pos, static_cast<int>(code.size()));
  // The first value pushed lies at position 1, since sp is 0 for an empty stack; the 42 there has
  // outlived all three calls.
  EXPECT_EQ(value_stack.numbers[1], 42);
}

TEST_F(Eval, VariablesAndStringVariables) {
  int x = var_create("X").index;
  int a = var_create("A$").index;
  var_set(x, 2.5);
  var_set_str(a, "hello");
  EXPECT_EQ(evaluate("X*2").number, 5);
  EXPECT_EQ(evaluate("A$+\"!\"", 2).text, "hello!");
  EXPECT_EQ(evaluate("LEN(A$)").number, 5);
  EXPECT_EQ(evaluate("A$=\"hello\"", 2).number, 1);
  // Comparing two strings gives a number, and the type says so even though a text was asked for.
  EXPECT_EQ(evaluate("A$=\"hello\"", 2).type, 1);
  // Created but never set: it reads as an empty text with a message, and the evaluation still
  // finishes.
  var_create("B$");
  value v = evaluate("B$", 2);
  EXPECT_EQ(v.text, "");
  EXPECT_EQ(output(), "0: String Variable not defined 2 \n");
}

TEST_F(Eval, ItemsWithoutEffectAndUnknownItems) {
  // Position 5 counts from 0 and includes the two header words: the number fills words 2 to 4 and
  // the unknown 7 is word 5. It is reported and passed over, leaving the 1 as the result.
  value v = run(block(cat({n(1), {7}})));
  EXPECT_EQ(v.number, 1);
  EXPECT_EQ(output(), "0: Unrecognised pcode exp prim 7 at position=5 \n");
  v = run(block(cat({s("a"), s("b"), {32}})));  // string minus: both stay
  EXPECT_EQ(v.text, "b");
  EXPECT_EQ(value_stack.sp, 1);
}

TEST_F(Eval, ItemsCutOffByTheBlockEndAreNotRun) {
  // Length 4 covers words 2 to 5: a whole number 0 and just the code of the second one. Reading on
  // would take its value from words outside the block.
  words code = {1, 4, 2, 0, 0, 2, 0, 0x7FF00000};  // the second number lies past the end
  value v = run(code);
  EXPECT_EQ(v.number, 0);
  EXPECT_EQ(output(), "0: Unrecognised pcode exp prim 2 at position=5 \n");
  EXPECT_EQ(value_stack.sp, 0);
  // A negative length is treated as no items, so pos moves past the two header words and not
  // backwards.
  words negative = {1, -3, 8};
  int pos = 0;
  double result;
  std::string text;
  int type = 0;
  eval(negative.data(), pos, result, text, type);
  EXPECT_EQ(pos, 2);
}

TEST_F(Eval, EveryItemCutOffByTheBlockEndEndsTheBlock) {
  // Each item lacks words that should follow its code: a length, the second half of a number, or a
  // variable's index. The 5 before it stays as the result.
  const words cut_items[] = {{expr_block}, {expr_number, 0}, {expr_variable}, {expr_string_var}};
  for (const words& cut : cut_items) {
    value v = run(block(cat({n(5), cut})));
    EXPECT_EQ(v.number, 5);
    EXPECT_EQ(output(),
              "0: Unrecognised pcode exp prim " + std::to_string(cut[0]) + " at position=5 \n");
    EXPECT_EQ(value_stack.sp, 0);
  }
}

TEST_F(Eval, NotAnExpression) {
  // 9 opens neither a block (1) nor a constant (8). pos stays at 0, so a caller cannot count on it
  // having moved; the message counts the word from 1.
  words code = {9, 0};
  int pos = 0;
  double result = 0;
  std::string text;
  int type = 0;
  eval(code.data(), pos, result, text, type);
  EXPECT_EQ(pos, 0);
  EXPECT_EQ(output(), "0: PCODE, Expecting expression, v=9 cp=1 \n");
}

TEST_F(Eval, SuspiciouslyLongBlocksStillRun) {
  words items = n(1);
  // A number takes three words, so 998 items of code 61, which leave the 1 unchanged, fill the
  // block to 1001. The length draws a message but does not stop the run.
  items.resize(1001, 61);
  EXPECT_EQ(run(block(items)).number, 1);
  EXPECT_EQ(output(), "0: Expression is suspiciously long 1001 \n");
}

TEST_F(Eval, EmptyBlockPopsBelowTheBottom) {
  // With no items there is nothing for the final pop to take, so sp drops to -1; it is reported
  // and set back to 0 for the next evaluation.
  run({1, 0});
  EXPECT_EQ(output(), "0: Stack stuffed up in EVAL -1 \n");
  EXPECT_EQ(value_stack.sp, 0);
}

TEST_F(Eval, OperandsMissingBelowTheBottomAbandonTheBlock) {
  // SEG$ needs a text and two positions. The result is 0, not the 1 already pushed, because the
  // whole block is given up.
  value v = run(block(cat({n(1), {83}})));  // SEG$ with one operand
  EXPECT_EQ(v.number, 0);
  EXPECT_EQ(output(), "0: Stack stuffed up in EVAL -1 \n");
  EXPECT_EQ(value_stack.sp, 0);
}

// A block of 3 and + (the compiler refuses "3+", but a block may still hold
// an operator short of its operands): the operator must not take position
// 0, or the block's value would grow with every run (a loop to 59+ never
// ended), nor an operand an outer evaluation has pushed.
TEST_F(Eval, AnOperatorLackingAnOperandAbandonsTheBlock) {
  // Run twice, since a value left behind by the first run would only show in the second.
  for (int run_number = 0; run_number < 2; ++run_number) {
    EXPECT_EQ(run(block(cat({n(3), {op_add}}))).number, 0);
    EXPECT_EQ(output(), "0: Stack stuffed up in EVAL -1 \n");
    EXPECT_EQ(value_stack.sp, 0);
  }
}

TEST_F(Eval, ABlockNeverTakesTheOperandsOfTheBlockBelowIt) {
  // These stand for operands of a waiting outer expression. If + took the 7 as its missing
  // operand, the result would be 10 and the outer expression would lose a value.
  value_stack.push_number(42);
  value_stack.push_number(7);
  for (int32_t op : {op_add, op_mul, op_pow}) {
    EXPECT_EQ(run(block(cat({n(3), {op}}))).number, 0) << op;
    EXPECT_EQ(output(), "0: Stack stuffed up in EVAL -1 \n") << op;
    EXPECT_EQ(value_stack.sp, 2) << op;
  }
  EXPECT_EQ(value_stack.numbers[1], 42);
  EXPECT_EQ(value_stack.numbers[2], 7);
}

// ---- Hooks ----

TEST_F(Eval, BuiltinsReadLaterSubsystemsThroughHooks) {
  language_hooks.get_xy = [](double& x, double& y) { x = 1.5, y = 2.5; };
  language_hooks.text_end = [](double& x, double& y) { x = 3, y = 4; };
  // The box is left, right, bottom, top. For "abc" it runs from -1 to 3, so TWIDTH is 4, while
  // THEIGHT is the top alone and TDEPTH the bottom.
  language_hooks.text_measure = [](std::string_view t) {
    return text_box{-1, static_cast<double>(t.size()), -0.25, 0.75};
  };
  language_hooks.graph_x = [](double v) { return v * 10; };
  language_hooks.graph_y = [](double v) { return v * 100; };
  language_hooks.channel_eof = [](int c) { return c == 2 ? 1 : 0; };
  language_hooks.device_type = [](std::string& t) { t = "HARDCOPY, PS, FILLPATH"; };
  // The hook compares with "RM" although the source says "rm": the name arrives in capitals.
  language_hooks.cvtfont = [](std::string_view name) { return name == "RM" ? 7 : 1; };
  marker_table_reset();
  g_defmarker_sub("DOT", "DRAWDOT");
  EXPECT_EQ(evaluate("XPOS()+YPOS()").number, 4);
  EXPECT_EQ(evaluate("XEND()*YEND()").number, 12);
  EXPECT_EQ(evaluate("TWIDTH(\"abc\")").number, 4);
  EXPECT_EQ(evaluate("THEIGHT(\"abc\")").number, 0.75);
  EXPECT_EQ(evaluate("TDEPTH(\"abc\")").number, -0.25);
  // 2 * 10 + 3 * 100 = 320; the different factors would show up a mix-up of the two axes.
  EXPECT_EQ(evaluate("XG(2)+YGRAPH(3)").number, 320);
  EXPECT_EQ(evaluate("EOF(2)+FEOF(1)").number, 1);
  EXPECT_EQ(evaluate("DEVICE$()", 2).text, "HARDCOPY, PS, FILLPATH");
  EXPECT_EQ(evaluate("CVTFONT(\"rm\")").number, 7);
  // A marker defined by name is carried as a negative number, -1 for the first after the reset.
  EXPECT_EQ(evaluate("CVTMARKER(\"dot\")").carried, -1);
  EXPECT_EQ(value_stack.sp, 0);
}

// A stand-in for the run-time sub_call: the subroutine G(n) returns
// n + G(n - 1) (0 for n <= 0), evaluating its body on top of the waiting
// expression, as a real call does through do_pcode. Deeper than the frame
// stack, so it passes n in a global.
words body_code;
// Set by the test before it evaluates; fake_sub_call writes its argument to this variable, where
// body_code reads it.
int n_index;

// Keeps the stack contract of a call: take the one argument off, leave exactly one result. The
// nested eval uses the same stack, with the caller's operands still waiting below.
void fake_sub_call(int slot, eval_stack& stack, int& type) {
  EXPECT_EQ(slot, 1);
  // Copied out before the nested eval, which may overwrite this position or make the stack's
  // storage grow and move.
  double n = stack.numbers[static_cast<size_t>(stack.sp--)];
  var_set(n_index, n);
  double r = 0;
  if (n > 0) {
    int pos = 0;
    std::string text;
    int t = 0;
    eval(body_code.data(), pos, r, text, t);
  }
  stack.push_number(r);
  type = 0;
}

TEST_F(Eval, NestedEvaluationsThroughSubroutineCallsGrowTheStack) {
  int slot = sub_define("G");
  var_local_begin();
  sub_add_parameter(slot, "M");
  var_local_end();
  var_local_clear();
  n_index = var_create("N").index;  // a global: each level reads it before it calls
  // The sum is compiled with N first, so each level leaves its N on the stack while it calls the
  // next; that is what makes the stack deep. G is defined before this because its own body names
  // it.
  body_code = compile("N+G(N-1)", 1).code;
  language_hooks.sub_call = fake_sub_call;

  // G(3) is 3 + 2 + 1 + 0 = 6, and 1 more makes 7.
  value v = evaluate("1+G(3)");
  EXPECT_EQ(v.number, 7);
  EXPECT_EQ(v.type, 0);  // the call reports type 0 and "+" sets none
  v = evaluate("G(300)*2");
  // G(300) is 300 * 301 / 2, which the *2 turns into 300 * 301.
  EXPECT_EQ(v.number, 300 * 301);
  EXPECT_GT(value_stack.numbers.size(), static_cast<size_t>(eval_initial_stack) + 1);
  EXPECT_EQ(value_stack.sp, 0);
  EXPECT_EQ(evaluate("G(2)", 0).type, 0);
  EXPECT_EQ(output(), "");
}

TEST_F(Eval, SubroutineCallWithoutAHookGivesZero) {
  int slot = sub_define("H");
  var_local_begin();
  sub_add_parameter(slot, "A");
  sub_add_parameter(slot, "B");
  var_local_end();
  var_local_clear();
  // Without a hook the call must still take both arguments off and put a 0 in their place;
  // otherwise the + would add 2 to 5, or sp would not return to 0.
  value v = evaluate("5+H(1,2)");
  EXPECT_EQ(v.number, 5);
  EXPECT_EQ(value_stack.sp, 0);
}

// ---- Debug output ----

TEST_F(Eval, DebugBit2ListsTheBlockAndTheSteps) {
  words code = compile("2+\"a\"", 1).code;
  // Discards whatever compiling printed; the debug flag is set only afterwards, so the expected
  // text starts with the run itself.
  output();
  settings.debug_flags = debug_eval;
  run(code);
  // The length 6 is three words for the 2, two for the string and one for the operator. 1073741824
  // is hexadecimal 40000000, the upper half of the double 2.0.
  EXPECT_EQ(output(),
            "0: %EXP-START, Current point in eval 0 1 \n"
            "0: 1 6 2 0 1073741824 5 97 11 \n"
            "0: Expression length 6 current point 0 \n"
            "0: Code=2 # Floating point number        0 \n"
            "0: Code=5 # String constant {a} \n"
            "0: Code=11 # Binary operator {+} \n"
            "0:  plen = 6  c=2 Got float 2.000000 1 2.000000 \n"
            "0:  c=5  c=11 RESULT ISa ==== 1 [1] 2.000000   [nstk] 2.000000 \n"
            "0: RESULT ISb ==== 1 [1] 2.000000   [nstk] 2.000000 \n"
            "0: oval 2 \n"
            "0: Evaluated string = {} \n");
}

TEST_F(Eval, DebugListingNamesEveryKindOfItem) {
  // Listing does not evaluate, so the items need not form a valid expression. The words after
  // codes 1, 3 and 4 are a length and two indexes and must be skipped, not listed as items. 203 is
  // subroutine 3, as those codes start at 200.
  words code = block(cat({{0, 1, 0}, {3, 4, 4, 5}, s("hi"), {36, 11, 31, 62, 83, 203}}));
  eval_listing(code.data(), 0);
  EXPECT_EQ(output(),
            "0: Expression length 15 current point 0 \n"
            "0: Code=0 # ZERO \n"
            "0: Code=1 # Expression, length ??? \n"
            "0: Code=3 # Variable \n"
            "0: Code=4 # String Variable \n"
            "0: Code=5 # String constant {hi} \n"
            "0: Code=36 # Binary string op {=} \n"
            "0: Code=11 # Binary operator {+} \n"
            "0: Code=31 # Binary string op {+} \n"
            "0: Code=62 # Built in function (with salt) {-} \n"
            "0: Code=83 # Built in function (with salt) {SEG$} \n"
            "0: Code=203 # User defined function 3 \n");
  words constant = {9};
  eval_listing(constant.data(), 0);
  EXPECT_EQ(output(), "0: Expecting expression, v=9 \n");
}

TEST_F(Eval, DebugListingBandsEndAt28And48AndBelowTheSubroutines) {
  // Codes on both sides of each band's edge: numeric operators up to 28, string operators 29 to
  // 48, built-ins 49 to 199, subroutines from 200. A string operator lies 20 above its numeric
  // twin, as 23 and 43 for "|". Codes without a name print empty braces.
  words code = block({23, 28, 29, 43, 48, 49, 115, 199, 200});
  eval_listing(code.data(), 0);
  EXPECT_EQ(output(),
            "0: Expression length 9 current point 0 \n"
            "0: Code=23 # Binary operator {|} \n"
            "0: Code=28 # Binary operator {} \n"
            "0: Code=29 # Binary string op {} \n"
            "0: Code=43 # Binary string op {|} \n"
            "0: Code=48 # Binary string op {} \n"
            "0: Code=49 # Built in function (with salt) {} \n"
            "0: Code=115 # Built in function (with salt) {EOF} \n"
            "0: Code=199 # Built in function (with salt) {} \n"
            "0: Code=200 # User defined function 0 \n");
}

}  // namespace
