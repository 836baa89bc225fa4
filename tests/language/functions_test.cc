// The built-ins that run outside the evaluator's loop: which words they are,
// what they leave on the stack when their arguments are missing, and hooks
// that evaluate again while one of them waits.
#include "language/functions.h"

#include <algorithm>
#include <iterator>

#include "expression_helpers.h"
#include "language/expr_items.h"

namespace {

using namespace expr_test;

class RareFunctions : public ExpressionTest {};

// The functions the loop runs itself: the prefix operators, the common
// maths, INT and NOT, and those whose argument stays as the result.
constexpr int loop_functions[] = {
    fn_plus, fn_minus,      fn_abs,       fn_atn,   fn_cos,  fn_sin,  fn_tan,  fn_acos,   fn_asin,
    fn_exp,  fn_log,        fn_log10,     fn_sqrt,  fn_sqr,  fn_fix,  fn_sgn,  fn_height, fn_int,
    fn_not,  fn_pageheight, fn_pagewidth, fn_width, fn_xmax, fn_xmin, fn_ymax, fn_ymin,
};

bool in_loop(int code) {
  return std::find(std::begin(loop_functions), std::end(loop_functions), code) !=
         std::end(loop_functions);
}

TEST_F(RareFunctions, EveryBuiltinRunsInTheLoopOrInTheRareCall) {
  for (int code = fn_plus; code <= fn_last_code; ++code) {
    value_stack.push_number(0.25);
    int type = 7;
    rare_result r = eval_rare_function(fn_word(code), value_stack, type);
    EXPECT_EQ(r == rare_result::unknown, in_loop(code)) << function_name(code);
    eval_reset();
    // Through eval, no built-in is an unknown item.
    run(block(cat({s("red"), s("red"), s("red"), {fn_word(code)}})));
    EXPECT_EQ(output().find("Unrecognised"), std::string::npos) << function_name(code);
    eval_reset();
  }
}

TEST_F(RareFunctions, OperatorsValuesAndCallsAreLeftToTheLoop) {
  const int32_t items[] = {0,       expr_number, op_add,   op_str_add,
                           fn_base, 199,         sub_base, sub_base + 1};
  for (int32_t item : items) {
    value_stack.push_number(3);
    int type = 7;
    EXPECT_EQ(eval_rare_function(item, value_stack, type), rare_result::unknown) << item;
    EXPECT_EQ(value_stack.sp, 1);
    EXPECT_EQ(value_stack.numbers[1], 3);
    EXPECT_EQ(type, 7);
    eval_reset();
  }
  EXPECT_EQ(output(), "");
}

struct missing_case {
  int code;
  int arguments;  // so few that the function would read below position 0
};

TEST_F(RareFunctions, ArgumentsMissingBelowTheBottomChangeNothing) {
  const missing_case cases[] = {
      {fn_left, 0}, {fn_right, 0}, {fn_seg, 1}, {fn_seg, 0}, {fn_pos, 1}, {fn_cvtrgb, 1},
  };
  for (const missing_case& c : cases) {
    value_stack.reserve(2);
    value_stack.numbers[0] = -1;
    value_stack.strings[0] = "spare";
    for (int i = 1; i <= c.arguments; ++i) value_stack.push_number(i);
    int type = 7;
    EXPECT_EQ(eval_rare_function(fn_word(c.code), value_stack, type), rare_result::underflow)
        << function_name(c.code);
    EXPECT_EQ(value_stack.sp, c.arguments);
    EXPECT_EQ(value_stack.numbers[0], -1);
    EXPECT_EQ(value_stack.strings[0], "spare");
    EXPECT_EQ(value_stack.numbers[static_cast<size_t>(c.arguments)], c.arguments == 1 ? 1 : -1);
    EXPECT_EQ(type, 7);
    eval_reset();
  }
  EXPECT_EQ(output(), "");
}

// CVTFONT("outer") runs CVTFONT("inner") from inside its own hook; the outer
// hook must still read its own name afterwards.
int nested_font(std::string_view name) {
  if (name == "INNER") return 3;
  if (name != "OUTER") return 0;
  double inner = eval_expression_text("CVTFONT(\"inner\")", 1);
  return name == "OUTER" && inner == 3 ? 5 : 0;
}

TEST_F(RareFunctions, AHookThatEvaluatesAgainKeepsTheNameItWasGiven) {
  language_hooks.cvtfont = nested_font;
  value v = evaluate("CVTFONT(\"outer\")");
  EXPECT_EQ(v.number, 5);
  EXPECT_EQ(v.type, 1);
  EXPECT_EQ(value_stack.sp, 0);
  EXPECT_EQ(output(), "");
}

// A measurement that evaluates a block deeper than the stack, so the stack
// moves while TWIDTH waits; the width is the block's value when the text
// given survived the move.
words deep_block;

text_box deep_measure(std::string_view text) {
  int pos = 0;
  double sum = 0;
  std::string ignored;
  int type = 0;
  eval(deep_block.data(), pos, sum, ignored, type);
  return text_box{0, text == "abc" ? sum : -1, 0, 0};
}

TEST_F(RareFunctions, AHookThatMovesTheStackFindsTheResultInPlace) {
  constexpr int depth = 2 * eval_initial_stack;
  words items;
  for (int i = 0; i < depth; ++i) items = cat({items, n(1)});
  items.insert(items.end(), depth - 1, op_add);
  deep_block = block(items);
  language_hooks.text_measure = deep_measure;
  value_stack = eval_stack{};  // the first room, whatever earlier tests grew it to
  value_stack.reserve(eval_initial_stack);
  size_t room = value_stack.numbers.size();
  value v = evaluate("10+TWIDTH(\"abc\")");
  EXPECT_GT(value_stack.numbers.size(), room);
  EXPECT_EQ(v.number, 10 + depth);
  EXPECT_EQ(value_stack.sp, 0);
  EXPECT_EQ(output(), "");
}

TEST_F(RareFunctions, TheDeviceHookStartsFromAnEmptyText) {
  language_hooks.device_type = [](std::string& t) { t += "PS"; };
  EXPECT_EQ(evaluate("DEVICE$()", 2).text, "PS");
  EXPECT_EQ(evaluate("DEVICE$()+DEVICE$()", 2).text, "PSPS");
}

}  // namespace
