/*
 * Checks how expression text is compiled to p-code in postfix order, operands first and operators
 * after them by priority, and what is reported when that fails. A test compiles a text with the
 * type it asks for, then compares the words, the resulting type and the captured messages.
 * Variables and subroutines live in shared tables, so an index expected in the words depends on
 * what the fixture and the test created before. The later tests cover the position and type passed
 * by reference, the fixed limits and the debug trace.
 */
#include "language/polish.h"

#include <cmath>

#include "expression_helpers.h"
#include "language/functions.h"

namespace {

using namespace expr_test;

// The names every case may use: A$ 0, B$ 1, Q 2 (numeric), and F, a
// subroutine of one numeric parameter in slot 1. New globals start at 3.
class Polish : public ExpressionTest {
 protected:
  // The order of the var_create calls fixes the indexes 0, 1 and 2 in the expected words. Adding P
  // between var_local_begin and var_local_end keeps it out of the globals, and var_local_clear
  // then removes the name, so a later expression does not find the parameter.
  void SetUp() override {
    ExpressionTest::SetUp();
    var_create("A$");
    var_create("B$");
    var_create("Q");
    int slot = sub_define("F");
    var_local_begin();
    sub_add_parameter(slot, "P");
    var_local_end();
    var_local_clear();
  }
};

struct polish_case {
  const char* text;
  // The type asked for: 1 a number, 2 a string, 0 either. It also decides how an unknown bare name
  // is read: X becomes a new variable with 1 and the text "X" with 2.
  int expected;
  words code;  // empty: aborted, nothing kept
  // The type that comes back, which may differ from the one asked for: 5 with a string asked gives
  // 1 and a message. An abort gives 0, but so does F(1) when 0 was asked, so 0 alone does not
  // prove a failure.
  int type;
  // Text still waiting for its line end is not captured, which is why the case (3 expects no
  // message.
  const char* messages;
};

void PrintTo(const polish_case& c, std::ostream* os) { *os << '[' << c.text << ']'; }

class PolishCases : public Polish, public testing::WithParamInterface<polish_case> {};

TEST_P(PolishCases, WritesTheWords) {
  const polish_case& c = GetParam();
  compiled got = compile(c.text, c.expected);
  EXPECT_EQ(got.code, c.code) << "text: [" << c.text << "]";
  EXPECT_EQ(got.type, c.type);
  EXPECT_EQ(output(), c.messages);
}

// An operator waits while one of higher priority follows: 2+3*4 writes * (13) before + (11). Equal
// priorities run from the left, so 2^3^2 is (2^3)^2 = 64, and unary minus (62) binds tighter than
// ^, so -2^2 is (-2)^2 = 4. Each argument becomes a nested block before the function's word:
// cos(0) gives the block of 0, then 65. The call word of F is 201, sub_base plus its slot 1.
const polish_case polish_cases[] = {
    // The worked examples of expression p-code.
    {"2+3*4", 1, block(cat({n(2), n(3), n(4), {13, 11}})), 1, ""},
    {"2^3^2", 1, block(cat({n(2), n(3), {15}, n(2), {15}})), 1, ""},
    {"-2^2", 1, block(cat({n(2), {62}, n(2), {15}})), 1, ""},
    {"(1+2)*3", 1, block(cat({n(1), n(2), {11}, n(3), {13}})), 1, ""},
    {"A$+B$", 2, block({4, 0, 4, 1, 31}), 2, ""},
    {"1E-5", 1, block(n(1e-5)), 1, ""},
    {"1.5E+3", 1, block(n(1500)), 1, ""},
    {".5E-3", 1, block(n(0.0005)), 1, ""},
    {"2.5E+3", 1, block(n(2500)), 1, ""},
    // A number starts with a digit or a point: E and digits make a name.
    {"E1", 1, block({3, 3}), 1, ""},
    {"EE", 1, block({3, 3}), 1, ""},
    {"E10*2", 1, block(cat({{3, 3}, n(2), {13}})), 1, ""},
    {"E2", 2, block(s("E2")), 2, ""},
    // Number texts that are not whole numbers take their longest numeric prefix.
    {"1.2.3", 1, block(n(1.2)), 1, ""},
    {"2E", 1, block(n(2)), 1, ""},
    {".5", 1, block(n(0.5)), 1, ""},
    {"0.1", 1, block(n(0.1)), 1, ""},
    {"1E400", 1, block(n(HUGE_VAL)), 1, ""},
    {"1E-400", 1, block(n(0)), 1, ""},
    {"X", 1, block({3, 3}), 1, ""},
    {"X", 2, block(s("X")), 2, ""},
    {"cos(1,2)",
     1,
     {},
     0,
     "0: Too many parameters got=2 want=1 \n0: Aborting expression parsing. \n"},
    {"sin 1",
     1,
     {},
     0,
     "0: Expecting left bracket after function nameAborting expression parsing. \n"},
    // An operator needs its operands.
    {"3+", 1, {}, 0, "0: Missing operand in expression {3+} \n0: Aborting expression parsing. \n"},
    {"+", 0, {}, 0, "0: Missing operand in expression {+} \n0: Aborting expression parsing. \n"},
    {"-", 1, {}, 0, "0: Missing operand in expression {-} \n0: Aborting expression parsing. \n"},
    {"2*(",
     1,
     {},
     0,
     "0: Missing operand in expression {2*(} \n0: Aborting expression parsing. \n"},
    {"(3+)",
     1,
     {},
     0,
     "0: Missing operand in expression {(3+)} \n0: Aborting expression parsing. \n"},
    {"3*/2",
     1,
     {},
     0,
     "0: Missing operand in expression {3*/2} \n0: Aborting expression parsing. \n"},
    {"*3", 1, {}, 0, "0: Missing operand in expression {*3} \n0: Aborting expression parsing. \n"},
    {"\"a\"+",
     0,
     {},
     0,
     "0: Missing operand in expression {\"a\"+} \n0: Aborting expression parsing. \n"},
    {"*", 0, block(s("*")), 2, ""},  // where no number is asked for it is a text
    {"(3", 1, block(n(3)), 1, ""},   // the report has no line end: see MissingRightBrackets
    {"abc def", 2, block(s("ABC")), 2, ""},
    {"abc+1",
     2,
     {},
     0,
     "0: Expression contained unquoted string\n0: Aborting expression parsing. \n"},
    {"", 1, {1, 0}, 1, "0: Zero length expression\n"},
    {"   ", 2, {1, 0}, 2, "0: Zero length expression\n"},
    // Operators and priorities.
    {"2*-3+1", 1, block(cat({n(2), n(3), {62, 13}, n(1), {11}})), 1, ""},
    {"abs(-3)*2", 1, block(cat({n(3), {62, 63}, n(2), {13}})), 1, ""},
    {"+Q", 1, block({3, 2, 61}), 1, ""},
    {"8/2-1", 1, block(cat({n(8), n(2), {14}, n(1), {12}})), 1, ""},
    {"Q<=1", 1, block(cat({{3, 2}, n(1), {18}})), 1, ""},
    {"Q>=1", 1, block(cat({{3, 2}, n(1), {20}})), 1, ""},
    {"Q<>1", 1, block(cat({{3, 2}, n(1), {21}})), 1, ""},
    {"Q<1", 1, block(cat({{3, 2}, n(1), {17}})), 1, ""},
    {"Q>1", 1, block(cat({{3, 2}, n(1), {19}})), 1, ""},
    {"Q=1", 1, block(cat({{3, 2}, n(1), {16}})), 1, ""},
    {"(1).AND.(0)", 1, block(cat({n(1), n(0), {22}})), 1, ""},
    {"(1).OR.(0)", 1, block(cat({n(1), n(0), {23}})), 1, ""},
    {"(1)&(0)|(1)", 1, block(cat({n(1), n(0), {22}, n(1), {23}})), 1, ""},
    {"1+2=3", 1, block(cat({n(1), n(2), {11}, n(3), {16}})), 1, ""},
    {"((1+2)*(3-4))^2", 1, block(cat({n(1), n(2), {11}, n(3), n(4), {12, 13}, n(2), {15}})), 1, ""},
    {"(1).XOR.(0)",
     1,
     {},
     0,
     "0: Unrecognised operator {.XOR.} in expression \n0: Aborting expression parsing. \n"},
    {"1+)",
     1,
     {},
     0,
     "0: Too many right brackets found in exp \n0: Aborting expression parsing. \n"},
    {"1)", 1, block(n(1)), 1, ""},
    // Strings.
    {"\"ab\"", 0, block(s("ab")), 2, ""},
    {"\"abcd\"+A$", 2, block(cat({s("abcd"), {4, 0, 31}})), 2, ""},
    {"\"Mixed Case\"", 2, block(s("Mixed Case")), 2, ""},
    {"A$=\"x\"", 2, block(cat({{4, 0}, s("x"), {36}})), 2, ""},
    {"5", 2, block(n(5)), 1, "0: Expecting string {5} \n"},
    {"A$", 1, block({4, 0}), 2, ""},
    // Functions.
    {"cos(0)", 1, block(cat({block(n(0)), {65}})), 1, ""},
    {"sqrt(sqr(3))", 1, block(cat({block(cat({block(n(3)), {86}})), {87}})), 1, ""},
    {"cvtrgb(1,0,0.5)", 1, block(cat({block(n(1)), block(n(0)), block(n(0.5)), {107}})), 1, ""},
    {"left$(\"abc\",2)", 2, block(cat({block(s("abc")), block(n(2)), {71}})), 2, ""},
    {"seg$(A$,2,Q)", 2, block(cat({block({4, 0}), block(n(2)), block({3, 2}), {83}})), 2, ""},
    {"len(A$)+1", 1, block(cat({block({4, 0}), {72}, n(1), {11}})), 1, ""},
    {"date$()", 2, block({66}), 2, ""},
    {"xpos()", 1, block({99}), 1, ""},
    {"yend()", 1, block({100}), 1, ""},
    {"sqr()", 1, {}, 0, "0: Too few parameters got=0 want=1 \n0: Aborting expression parsing. \n"},
    {"10*sqr()",
     1,
     {},
     0,
     "0: Too few parameters got=0 want=1 \n0: Aborting expression parsing. \n"},
    {"pos(\"abc\",\"b\")",
     1,
     {},
     0,
     "0: Too few parameters got=2 want=3 \n0: Aborting expression parsing. \n"},
    {"cvtrgb(1,0)",
     1,
     {},
     0,
     "0: Too few parameters got=2 want=3 \n0: Aborting expression parsing. \n"},
    {"xgraph(1)+xg(2)", 1, block(cat({block(n(1)), {96}, block(n(2)), {96, 11}})), 1, ""},
    {"feof(1)", 1, block(cat({block(n(1)), {115}})), 1, ""},
    {"num$(2)",
     1,
     {},
     0,
     "0: Function of wrong type Expecting {String} \n0: Aborting expression parsing. \n"},
    {"len(A$)",
     2,
     {},
     0,
     "0: Function of wrong type Expecting {Number} \n0: Aborting expression parsing. \n"},
    {"cos(", 1, block({1, 0, 65}), 1, ""},  // an empty argument of the expected type
    {"height(", 1, {}, 0, "0: Aborting expression parsing. \n"},  // an empty argument of type 0
    {"cos(1", 1, block(cat({block(n(1)), {65}})), 1, ""},
    {"cos(1+)",
     1,
     {},
     0,
     "0: Too many right brackets found in exp \n0: Aborting expression parsing. \n"
     "0: Aborting expression parsing. \n"},
    // User subroutines.
    {"F(1)", 1, block(cat({block(n(1)), {201}})), 1, ""},
    {"F(1)", 0, block(cat({block(n(1)), {201}})), 0, ""},
    {"2*F(Q+1)", 1, block(cat({n(2), block(cat({{3, 2}, n(1), {11}})), {201, 13}})), 1, ""},
    {"F(1,2)",
     1,
     {},
     0,
     "0: Too many U paramters got=2 want=1 \n0: Aborting expression parsing. \n"},
    // A call short of arguments is reported and kept: the missing ones are 0.
    {"F()", 1, block({201}), 1, "0: Too few U parameters got=0 want=1 \n"},
    {"F 1",
     1,
     {},
     0,
     "0: Expecting left bracket after function nameAborting expression parsing. \n"},
};

// Without a name generator the tests are numbered in table order, so inserting a case renumbers
// those after it.
INSTANTIATE_TEST_SUITE_P(Cases, PolishCases, testing::ValuesIn(polish_cases));

TEST(BuiltinFunctions, TableIsSortedAndSearchedByHalving) {
  // Halving works only on a sorted table, so a misplaced entry stops the build here.
  static_assert(builtin_functions_sorted());
  for (const builtin_function& f : builtin_functions)
    EXPECT_EQ(function_find(f.name).code, f.code) << f.name;
  EXPECT_EQ(function_find("NOPE").code, fn_none);
  EXPECT_EQ(function_find("").code, fn_none);
  EXPECT_EQ(function_find("ZZZ").code, fn_none);
  EXPECT_EQ(function_find("XGRAPH").code, fn_xg);
  EXPECT_EQ(function_name(fn_eof), "EOF");
}

TEST_F(Polish, WritesFromThePositionAndGrowsTheWords) {
  words code = {7, 7, 7};
  int pos = 1;
  int type = 1;
  // The block for Q takes 4 words, its mark, its length and two for the variable, so the position
  // moves from 1 to 5. The word before the position stays, the two from it on are overwritten, and
  // the vector grows to 5 words.
  polish("Q", code, pos, type);
  EXPECT_EQ(pos, 5);
  EXPECT_EQ(code, (words{7, 1, 2, 3, 2}));
  polish("1", code, pos, type);
  EXPECT_EQ(pos, 10);
  EXPECT_EQ(code, cat({{7, 1, 2, 3, 2}, block(n(1))}));
}

TEST_F(Polish, AbortLeavesThePositionAndTheWordsAsTheyWere) {
  words code = {7, 7, 7};
  int pos = 3;
  int type = 1;
  polish("sin 1", code, pos, type);
  EXPECT_EQ(pos, 3);
  // The type is both request and result. The 0 left by an abort would, as a request, accept either
  // type, so a caller must set it again before reusing the variable.
  EXPECT_EQ(type, 0);
  EXPECT_EQ(code, (words{7, 7, 7}));
}

TEST_F(Polish, BareNamesCreateVariablesOnlyInNumericContext) {
  // Asked for a string or for either type, the bare name is taken as text. Only the numeric
  // request creates the variable, at the first free index.
  compile("NEWVAR", 2);
  EXPECT_EQ(var_find("NEWVAR").index, -1);
  compile("NEWVAR", 0);
  EXPECT_EQ(var_find("NEWVAR").index, -1);
  compile("NEWVAR", 1);
  EXPECT_EQ(var_find("NEWVAR").index, 3);
  // After the first operand names are created whatever the context.
  compiled c = compile("A$+C$", 2);
  // Item 4 is a string variable, followed by its index: 0 for A$, and 4 for C$ because NEWVAR
  // already holds 3. The word 31 joins the two strings.
  EXPECT_EQ(c.code, block({4, 0, 4, 4, 31}));
  EXPECT_EQ(var_find("C$").type, var_type_string);
}

TEST_F(Polish, ParametersInsideASubroutineBody) {
  int slot = sub_define("G");
  var_local_begin();
  sub_add_parameter(slot, "X");
  var_local_end();
  // After var_local_end the parameter is still found, at index 200. Only var_local_clear removes
  // it, and the same X then becomes a new global at 3.
  EXPECT_EQ(compile("X*2", 1).code, block(cat({{3, 200}, n(2), {13}})));
  var_local_clear();
  EXPECT_EQ(compile("X*2", 1).code, block(cat({{3, 3}, n(2), {13}})));
}

TEST_F(Polish, AFullVariableTableAbortsTheExpression) {
  // The fixture already holds indexes 0 to 2, so counting from 3 fills the table exactly.
  for (int i = 3; i < var_max_globals; ++i) var_create("V" + std::to_string(i));
  output();
  compiled c = compile("NEWVAR+1", 1);
  EXPECT_TRUE(c.code.empty());
  EXPECT_EQ(output(),
            "0: Too many global variables, {NEWVAR} not created (limit 100) \n"
            "0: Aborting expression parsing. \n");
}

TEST_F(Polish, ARefusedNameIsRefusedWhereverItStands) {
  for (int i = 3; i < var_max_globals; ++i) var_create("V" + std::to_string(i));
  // This refusal is remembered by name, and the loop below depends on it. OTHER was never refused,
  // so it still compiles as a text although the table is full.
  compile("NEWVAR", 1);
  output();
  // Where an unknown name would be a text, a refused one is refused again.
  for (int expected : {0, 2}) {
    EXPECT_TRUE(compile("NEWVAR", expected).code.empty());
    EXPECT_EQ(output(),
              "0: Too many global variables, {NEWVAR} not created (limit 100) \n"
              "0: Aborting expression parsing. \n");
  }
  EXPECT_EQ(compile("OTHER", 0).code, block(s("OTHER")));
}

TEST_F(Polish, TooManyPendingOperators) {
  // Each prefix minus waits for its operand, so all 49 are pending when the 1 arrives. The result
  // has 2 words for the block head, 3 for the number and 49 operators.
  std::string text = std::string(49, '-') + "1";
  EXPECT_EQ(compile(text, 1).code.size(), 2u + 3 + 49);
  EXPECT_EQ(output(), "");
  text = std::string(50, '-') + "1";
  EXPECT_TRUE(compile(text, 1).code.empty());
  EXPECT_EQ(output(),
            "0: Too many operators pending in expression (limit 49) \n"
            "0: Aborting expression parsing. \n");
}

TEST_F(Polish, ArgumentOfMoreThan100Words) {
  // The text opens with the first term, so the loop adds terms - 1 more. The limit counts the
  // argument's own mark and length: n terms take 4n + 1 words.
  auto sum = [](int terms) {
    std::string t = "sin(1";
    for (int i = 1; i < terms; ++i) t += "+1";
    return t + ")";
  };
  // 2 + 3 x 25 + 24 = 101 words; 24 terms make 97.
  EXPECT_EQ(compile(sum(24), 1).code.size(), 2u + 97 + 1);
  EXPECT_EQ(output(), "");
  EXPECT_TRUE(compile(sum(25), 1).code.empty());
  EXPECT_EQ(output(),
            "0: Function argument is too long (limit 100 words) \n"
            "0: Aborting expression parsing. \n");
}

TEST_F(Polish, MissingRightBracketsIsReportedWithoutALineEnd) {
  compile("(3", 1);
  EXPECT_EQ(msg.pending, "0: Missing right brackets");
  // A missing right bracket does not abort, and its message stays in msg.pending until a line end
  // comes. The newline here completes it so that output() can return it.
  msg_printf("\n");
  EXPECT_EQ(output(), "0: Missing right brackets\n");
}

// The 500 bytes of token text (each token and its zero) fill up long before
// the 499 entries of the list can.
TEST_F(Polish, TokenTextOverflow) {
  std::string text = "1";
  // A + is written out when the next one arrives, so this long sum stays far below the limit of
  // pending operators and meets the text limit alone.
  for (int i = 0; i < 124; ++i) text += "+1";  // 249 tokens, 498 bytes
  EXPECT_EQ(compile(text, 1).code.size(), 2u + 125 * 3 + 124);
  EXPECT_EQ(output(), "");
  text += "+1";
  EXPECT_TRUE(compile(text, 1).code.empty());
  EXPECT_EQ(output(),
            "0: Expression text is too long (limit 500 characters with its tokens) \n"
            "0: Aborting expression parsing. \n");

  // The quotes count as well: 498 characters, 2 quotes and the zero make 501. One character less
  // gives exactly 500, which still fits.
  std::string quoted = "\"" + std::string(498, 'x') + "\"";  // 501 bytes with its zero
  EXPECT_TRUE(compile(quoted, 2).code.empty());
  EXPECT_EQ(output(),
            "0: Expression text is too long (limit 500 characters with its tokens) \n"
            "0: Aborting expression parsing. \n");
  quoted = "\"" + std::string(497, 'x') + "\"";
  EXPECT_EQ(compile(quoted, 2).type, 2);
}

TEST_F(Polish, DebugBit4TracesTheCompile) {
  settings.debug_flags = debug_polish;
  compile("-Q+1", 1);
  // The minus is stacked with priority 10, and the + with priority 2 sends it to the words before
  // being stacked itself. The + is written only when the text ends. The unary flag is 1 where an
  // operand may start and 0 after Q.
  EXPECT_EQ(output(),
            "0: ====Start of expression {-Q+1} \n"
            "0: First word token=1 via (1=unary 1) cts {-} 4 \n"
            " 0: Stack oper 62 priority 10 \n"
            "0: First word token=2 via (1=unary 1) cts {Q} 4 \n"
            " 0: Found variable 2 \n"
            "0: First word token=3 via (1=unary 0) cts {+} 4 \n"
            " 0: Found binary operator \n"
            "0: stack, i 1, type 1 \n"
            "0: ADDING oper stack = 0  oper=62 \n"
            "0: Stack oper 11 priority 2 \n"
            "0: First word token=4 via (1=unary 1) cts {1} 4 \n"
            " 0: Found number {1}\n"
            "0: Adding left over operators  I = 0  op=11 \n");
}

TEST_F(Polish, DebugBit4ShowsUnquotedStringsDirectly) {
  settings.debug_flags = debug_polish;
  compile("ABC", 2);
  // Kept in a variable because output() hands over the captured text once, and two searches need
  // it.
  std::string out = output();
  EXPECT_NE(out.find("Unquoted string (ABC) \n"), std::string::npos);
  EXPECT_NE(out.find("adding string {ABC} \n"), std::string::npos);
}

}  // namespace
