// The expression evaluator: runs one expression block (or the
// constant form 8, v) over a value stack shared by all levels, so that user
// subroutine calls may evaluate again on top of a waiting expression.
#ifndef VUX_LANGUAGE_EVAL_H
#define VUX_LANGUAGE_EVAL_H

#include <cstdint>
#include <initializer_list>
#include <string>
#include <string_view>
#include <vector>

#include "base/settings.h"
#include "language/expr_items.h"

// Positions 1 to sp hold values (position 0 is a spare below the bottom).
// Each position has a number slot and a string slot; pushing a number
// empties its string slot. The stack grows as needed.
struct eval_stack {
  std::vector<double> numbers;
  std::vector<std::string> strings;
  int sp = 0;
  // A text result its reader uses at once (a number operand's, an assigned
  // value's), kept so that its room serves every line. eval writes its
  // result text last, after any nested evaluation, so all levels share it.
  std::string scratch_text;

  // Room for positions up to at least position.
  void reserve(int position);
  void push_number(double value) {
    if (sp + 1 >= static_cast<int>(numbers.size())) reserve(sp + 1);
    ++sp;
    numbers[static_cast<size_t>(sp)] = value;
    strings[static_cast<size_t>(sp)].clear();
  }
};

// The program-wide value stack (never reset between calls).
extern eval_stack value_stack;
// Positions the stack starts with (84); it doubles when full.
constexpr int eval_initial_stack = 84;
// The longest string a concatenation builds: a longer one is cut here with a
// message, so that a script doubling a text in a loop cannot exhaust memory.
constexpr size_t eval_max_string = 1000000;
// Blocks longer than this are reported (and run).
constexpr int eval_suspicious_length = 1000;

// A block of one number, the commonest operand, which eval and the operand
// readers read without the evaluator's loop (unless debug bit 2 asks for the
// listing of every block): true, its value in v. It is this many words long.
constexpr int eval_lone_number_words = 2 + 1 + expr_number_words;
inline bool eval_lone_number(const int32_t* w, double& v) {
  if (w[0] != expr_block || w[1] != 1 + expr_number_words || w[2] != expr_number ||
      (settings.debug_flags & debug_eval))
    return false;
  v = expr_number_value(w + 3);
  return true;
}

// Runs the operand at words[position]: the result's number slot into result,
// its text into text (empty unless type 2), type as the items set it (left
// as it was by the constant form and by blocks without a typed item).
// position moves past the operand; it is unchanged when the word there is
// neither 1 nor 8 ("PCODE, Expecting expression, v=%ld cp=%d \n").
void eval(const int32_t* words, int& position, double& result, std::string& text, int& type);

// Compiles text as one expression of the expected type and evaluates it: its
// number (or the carried value in its bytes); 0 when it does not compile.
double eval_expression_text(std::string_view text, int type = 0);

// Calls user subroutine slot with number arguments through the sub-call hook,
// as a call inside an expression does, on top of the value stack, which is
// left as it was found whatever the subroutine takes (subroutine markers).
void eval_call_sub(int slot, std::initializer_list<double> arguments);

// Prints the decoded listing of the block at words[position] (debug bit 2).
void eval_listing(const int32_t* words, int position);

// Empty stack (tests).
void eval_reset();

#endif
