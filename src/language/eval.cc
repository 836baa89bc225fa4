/*
 * Runs compiled expressions in reverse-Polish order over one shared value stack. eval answers a
 * block of one number directly and hands other operands to eval_operand, whose loop pushes values,
 * applies operators in place and passes subroutine calls and rarer built-ins to other_item. Such a
 * call may evaluate again on the same stack, so the loop writes its local stack pointer back
 * before the call and reloads its pointers after it. eval_expression_text compiles source text
 * first and then takes the same path. A finished block pops its result and moves position by the
 * block's stated length.
 */
#include "language/eval.h"

#include <algorithm>
#include <cmath>
#include <cstring>
#include <string_view>

#include "base/carried.h"
#include "base/messages.h"
#include "base/settings.h"
#include "language/functions.h"
#include "language/hooks.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "language/variables.h"

eval_stack value_stack;

// Both vectors always get the same size, so one index serves a value's number and its text.
// Growing may move the storage: pointers into either vector must be fetched again afterwards.
void eval_stack::reserve(int position) {
  size_t need = static_cast<size_t>(position) + 2;
  if (numbers.size() >= need) return;
  size_t size =
      std::max(std::max(numbers.size() * 2, static_cast<size_t>(eval_initial_stack) + 1), need);
  numbers.resize(size, 0.0);
  strings.resize(size);
}

void eval_call_sub(int slot, std::initializer_list<double> arguments) {
  // The old top is kept as an index, which stays valid if a push or the subroutine makes the
  // vectors move. Putting it back drops the arguments and whatever the call left above them.
  int base = value_stack.sp;
  for (double a : arguments) value_stack.push_number(a);
  int type = 0;
  language_hooks.sub_call(slot, value_stack, type);
  value_stack.sp = base;
}

// Clears the contents but keeps the vectors' size, so room already gained stays available.
void eval_reset() {
  value_stack.sp = 0;
  for (double& d : value_stack.numbers) d = 0;
  for (std::string& s : value_stack.strings) s.clear();
  value_stack.scratch_text.clear();
  rare_functions_reset();
}

namespace {

void debug_words(const int32_t* words, int position) {
  // At most ten words are shown: a block of length 3 prints five, its two header words included,
  // and the constant form prints two.
  int limit = 10;
  if (words[position] == expr_block)
    limit = std::min(limit, words[position + 1] + 2);
  else if (words[position] == expr_constant)
    limit = 2;
  else
    limit = 1;
  for (int i = 0; i < limit; ++i) msg_printf("%ld ", static_cast<long>(words[position + i]));
  msg_printf("\n");
}

}  // namespace

void eval_listing(const int32_t* words, int position) {
  if (words[position] != expr_block) {
    msg_printf("Expecting expression, v=%d \n", words[position]);
    return;
  }
  int n = words[position + 1];
  msg_printf("Expression length %d current point %d \n", n, position);
  if (n > eval_suspicious_length) msg_printf("Expession is suspiciously long %d \n", n);
  int end = position + 2 + n;
  // The loop's own step passes the item word; each branch adds the operand words that follow it.
  // For a nested block just the length word is added, so its items are listed in line with the
  // rest.
  for (int c = position + 2; c < end; ++c) {
    int32_t p = words[c];
    msg_printf("Code=%d ", p);
    if (p == 0) {
      msg_printf("# ZERO \n");
    } else if (p == expr_block) {
      msg_printf("# Expression, length ??? \n");
      ++c;
    } else if (p == expr_number) {
      msg_printf("# Floating point number %8x \n",
                 c + 1 < end ? static_cast<unsigned>(words[c + 1]) : 0u);
      c += 2;
    } else if (p == expr_variable) {
      msg_printf("# Variable \n");
      ++c;
    } else if (p == expr_string_var) {
      msg_printf("# String Variable \n");
      ++c;
    } else if (p == expr_string) {
      const char* bytes = reinterpret_cast<const char*>(words + c + 1);
      // The search for the zero byte stops at the block's end, four bytes to the word, so an
      // unterminated text is not read beyond it.
      size_t limit = c + 1 < end ? static_cast<size_t>(end - c - 1) * 4 : 0;
      size_t len = strnlen(bytes, limit);
      msg_printf("# String constant {%.*s} \n", static_cast<int>(len), bytes);
      c += expr_string_words(len);
    } else if (p <= listing_number_op_last) {
      // Word 12 gives operator number 12 - 10 = 2, the minus sign. Words of this band that are no
      // operator, such as 8, give a number out of range and print an empty name.
      std::string_view name = binop_name(binary_op_number(p, item_type_number));
      msg_printf("# Binary operator {%.*s} \n", static_cast<int>(name.size()), name.data());
    } else if (p <= listing_string_op_last) {
      std::string_view name = binop_name(binary_op_number(p, item_type_string));
      msg_printf("# Binary string op {%.*s} \n", static_cast<int>(name.size()), name.data());
    } else if (p <= listing_function_last) {
      std::string_view name = function_name(p - fn_base);
      msg_printf("# Built in function (with salt) {%.*s} \n", static_cast<int>(name.size()),
                 name.data());
    } else {
      msg_printf("# User defined function %d \n", p - sub_base);
    }
  }
}

namespace {

// Appends tail to text, cut at the longest string allowed.
void concatenate(std::string& text, const std::string& tail) {
  if (text.size() + tail.size() <= eval_max_string) {
    text += tail;
    return;
  }
  msg_printf("String longer than %d characters, cut \n", static_cast<int>(eval_max_string));
  // The size test comes first because the subtraction is unsigned and would wrap for a longer
  // text. With 999998 characters in text, a tail of 5 adds its first 2.
  if (text.size() < eval_max_string) text.append(tail, 0, eval_max_string - text.size());
}

void report_unrecognised(int32_t item, const int32_t* at, const int32_t* words) {
  msg_printf("Unrecognised pcode exp prim %d at position=%d \n", item,
             static_cast<int>(at - words));
}

// A user subroutine call or a built-in the loop leaves out. Kept out of
// line: the loop keeps more of its state in registers.
[[gnu::noinline]] rare_result other_item(int32_t item, eval_stack& st, int& type) {
  // Slots count from 1 here: word 201 calls slot 1, while 200 itself still goes to the built-ins.
  if (item <= sub_base) return eval_rare_function(item, st, type);
  language_hooks.sub_call(item - sub_base, st, type);
  return rare_result::done;
}

// The whole evaluation, compiled twice so that the loop without debug output
// carries no test for it. Kept out of eval, whose lone-number path then needs
// no stack frame.
template <bool debug>
[[gnu::noinline]] void eval_operand(const int32_t* words, int& position, double& result,
                                    std::string& text, int& type) {
  eval_stack& st = value_stack;
  // The stack needs storage before the loop takes pointers into it, and position 0 must exist
  // because a block without items still reads num[sp].
  if (st.numbers.empty()) st.reserve(eval_initial_stack);
  const int32_t first = words[position];
  if constexpr (debug) {
    msg_printf("%%EXP-START, Current point in eval %d %d \n", position, first);
    debug_words(words, position);
    eval_listing(words, position);
  }
  if (first == expr_constant) {
    result = carried(words[position + 1]);
    if constexpr (debug) msg_printf("Constant %ld \n", static_cast<long>(words[position + 1]));
    position += 2;
    return;
  }
  if (first != expr_block) {
    msg_printf("PCODE, Expecting expression, v=%ld cp=%d \n", static_cast<long>(first),
               position + 1);
    return;
  }
  if constexpr (debug) msg_printf(" plen = %d ", words[position + 1]);
  // A negative length counts as 0, so end never lies before the first item and position still
  // passes the two header words.
  const int n = words[position + 1] > 0 ? words[position + 1] : 0;
  if (n > eval_suspicious_length) msg_printf("Expression is suspiciously long %d \n", n);

  // Values up to entry_sp belong to expressions still waiting further out. The two-operand items
  // measure their operands from here, so they cannot consume those values.
  const int entry_sp = st.sp;
  const int32_t* pc = words + position + 2;
  const int32_t* const end = pc + n;

  // The loop keeps the stack in locals; anything that may evaluate again
  // (a subroutine call, a hook) sees it through st and may move it.
  int sp = st.sp;
  double* num = st.numbers.data();
  std::string* str = st.strings.data();
  int room = static_cast<int>(st.numbers.size()) - 1;
  auto sync = [&] { st.sp = sp; };
  // sp is read back along with the pointers, because a call takes its arguments off the stack and
  // leaves its result there.
  auto reload = [&] {
    sp = st.sp;
    num = st.numbers.data();
    str = st.strings.data();
    room = static_cast<int>(st.numbers.size()) - 1;
  };
  // Must run before sp is raised. The first reserve gives 86 slots and room 85; at sp 84 the test
  // 85 >= 85 holds, reserve(85) needs 87, and doubling makes 172 slots.
  auto grow = [&] {
    if (sp + 1 >= room) {
      sync();
      st.reserve(sp + 1);
      reload();
    }
  };
  auto push = [&](double v) {
    grow();
    ++sp;
    num[sp] = v;
    str[sp].clear();
  };
  // The number slot of a text is set to 0, which is what a reader of the number gets. t must not
  // view a string on the stack, since grow may move it.
  auto push_text = [&](std::string_view t) {
    grow();
    ++sp;
    num[sp] = 0;
    str[sp].assign(t.data(), t.size());
  };

  // An item whose operand words would run past the block's end is not run,
  // and ends the block.
  auto cut_off = [&](int32_t item) {
    report_unrecognised(item, pc - 1, words);
    pc = end;
  };

  // The loop runs operators, values and the common maths itself; calls and
  // the other built-ins see the stack through st.
  while (pc < end) {
    const int32_t item = *pc++;
    if constexpr (debug) msg_printf(" c=%d ", item);
    switch (item) {
      case expr_block:
        if (pc == end) {
          cut_off(item);
          break;
        }
        // Only the length word is skipped. The inner items run as part of the outer block and
        // share its entry_sp and end.
        ++pc;  // a nested block runs in place
        break;
      case expr_number: {
        if (end - pc < 2) {
          cut_off(item);
          break;
        }
        double v = expr_number_value(pc);
        pc += expr_number_words;
        push(v);
        if constexpr (debug) msg_printf("Got float %f %d %f \n", v, sp, num[sp]);
        type = 1;
        break;
      }
      case expr_variable: {
        if (pc == end) {
          cut_off(item);
          break;
        }
        int index = *pc++;
        double v = var_get(index);
        push(v);
        if constexpr (debug)
          msg_printf("Got variable value %ld %f \n", static_cast<long>(index), v);
        type = 1;
        break;
      }
      case expr_string_var: {
        if (pc == end) {
          cut_off(item);
          break;
        }
        int index = *pc++;
        // The slot is pushed empty first, so that any growth is over before var_get_str fills
        // str[sp] in place.
        push_text({});
        var_get_str(index, str[sp]);
        type = 2;
        break;
      }
      case expr_string: {
        const char* bytes = reinterpret_cast<const char*>(pc);
        // A text of 4 bytes takes (4 + 4) / 4 = 2 words because of its zero byte. If no zero byte
        // comes before the end, pc lands one word past end, which is why the loop tests with <.
        size_t len = strnlen(bytes, static_cast<size_t>(end - pc) * 4);
        push_text(std::string_view(bytes, len));
        pc += expr_string_words(len);
        type = 2;
        break;
      }
      case op_add:
        // After the decrement the left operand is at sp and the right one at sp + 1, and the
        // result replaces the left. For 7 2 - the slots hold 7 and 2, and 5 remains.
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] += num[sp + 1];
        break;
      case op_sub:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] -= num[sp + 1];
        break;
      case op_mul:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] *= num[sp + 1];
        break;
      case op_div:
        if (sp - entry_sp < 2) goto underflow;
        // A zero divisor is reported and the left operand stays as the result: 6 / 0 gives 6.
        if (num[sp] == 0)
          msg_printf("Divide by zero %g %g \n", num[sp - 1], num[sp]);
        else
          num[sp - 1] /= num[sp];
        --sp;
        break;
      case op_pow:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = std::pow(num[sp], num[sp + 1]);
        break;
      case op_eq:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        // Comparisons store 1 for true and 0 for false; numbers are compared exactly, without a
        // tolerance.
        num[sp] = num[sp] == num[sp + 1];
        break;
      case op_lt:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = num[sp] < num[sp + 1];
        break;
      case op_le:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = num[sp] <= num[sp + 1];
        break;
      case op_gt:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = num[sp] > num[sp + 1];
        break;
      case op_ge:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = num[sp] >= num[sp + 1];
        break;
      case op_ne:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = num[sp] != num[sp + 1];
        break;
      case op_and:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        // Both operands were evaluated before this item, so a subroutine called in the right one
        // has run even when the left one is 0.
        num[sp] = num[sp] != 0 && num[sp + 1] != 0;
        break;
      case op_or:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = num[sp] != 0 || num[sp + 1] != 0;
        break;
      case op_str_add:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        concatenate(str[sp], str[sp + 1]);
        type = 2;
        break;
      case op_str_eq:
        if (sp - entry_sp < 2) goto underflow;
        --sp;
        num[sp] = str[sp] == str[sp + 1];
        // The operands set type to 2; without this line the left operand's text would be returned
        // along with the comparison's number.
        type = 1;
        break;
      case op_str_sub:
      case op_str_mul:
      case op_str_div:
      case op_str_pow:
      case op_str_lt:
      case op_str_le:
      case op_str_gt:
      case op_str_ge:
      case op_str_ne:
      case op_str_and:
      case op_str_or: break;  // no defined result: both operands stay
      case op_plus: break;
      // Items with one operand rewrite the top slot and leave sp and type as they are.
      case op_minus: num[sp] = -num[sp]; break;
      case op_abs: num[sp] = std::fabs(num[sp]); break;
      case fn_word(fn_atn): num[sp] = std::atan(num[sp]); break;
      case fn_word(fn_cos): num[sp] = std::cos(num[sp]); break;
      case fn_word(fn_sin): num[sp] = std::sin(num[sp]); break;
      case fn_word(fn_tan): num[sp] = std::tan(num[sp]); break;
      case fn_word(fn_acos): num[sp] = std::acos(num[sp]); break;
      case fn_word(fn_asin): num[sp] = std::asin(num[sp]); break;
      case fn_word(fn_exp): num[sp] = std::exp(num[sp]); break;
      case fn_word(fn_log): num[sp] = std::log(num[sp]); break;
      case fn_word(fn_log10): num[sp] = std::log10(num[sp]); break;
      case fn_word(fn_sqrt): num[sp] = std::sqrt(num[sp]); break;
      case fn_word(fn_sqr): num[sp] = num[sp] * num[sp]; break;
      // Rounds down, whereas fn_int cuts towards zero: -2.5 becomes -3 here and -2 there.
      case fn_word(fn_fix): num[sp] = std::floor(num[sp]); break;
      // Zero counts as positive and gives 1.
      case fn_word(fn_sgn): num[sp] = num[sp] < 0 ? -1 : 1; break;
      case fn_word(fn_int): num[sp] = std::trunc(num[sp]); break;
      case fn_word(fn_not): num[sp] = num[sp] == 0 ? 1 : 0; break;
      case fn_word(fn_height):
      case fn_word(fn_pageheight):
      case fn_word(fn_pagewidth):
      case fn_word(fn_width):
      case fn_word(fn_xmax):
      case fn_word(fn_xmin):
      case fn_word(fn_ymax):
      case fn_word(fn_ymin): break;  // the argument stays as the result
      default:
        [[unlikely]] {
          sync();
          const rare_result r = other_item(item, st, type);
          reload();
          if (r == rare_result::underflow) goto underflow;
          // An unknown item is reported and the loop goes on with the next word, unlike cut_off,
          // which ends the block.
          if (r == rare_result::unknown) report_unrecognised(item, pc - 1, words);
          break;
        }
    }
  }

  result = num[sp];
  text.clear();
  if (type == 2) text = str[sp];
  if constexpr (debug) {
    msg_printf("RESULT ISa ==== %d [1] %f   [nstk] %f \n", sp, num[1], num[sp]);
    msg_printf("RESULT ISb ==== %d [1] %f   [nstk] %f \n", sp, num[1], result);
    msg_printf("oval %g \n", result);
    if (type == 2) msg_printf("Evaluated string = {%s} \n", text.c_str());
  }
  --sp;
  // A block that pushed nothing on an empty stack brings sp to -1; it is set back to 0 so that the
  // next push lands on position 1.
  if (sp < 0) {
    msg_printf("Stack stuffed up in EVAL %d \n", sp);
    sp = 0;
  }
  st.sp = sp;
  // Counted from n, not from pc, so a block that was cut off is passed whole too: at position 4
  // with n = 3, position becomes 9.
  position += n + 2;
  return;

underflow:
  // An operator would take an operand the block did not push (another
  // block's, or position 0, which holds whatever was last left there): the
  // block is abandoned.
  msg_printf("Stack stuffed up in EVAL %d \n", -1);
  // Drops whatever this block had pushed and keeps the values of the waiting expressions. type
  // stays as the last item set it.
  st.sp = entry_sp;
  result = 0;
  text.clear();
  position += n + 2;
}

}  // namespace

void eval(const int32_t* words, int& position, double& result, std::string& text, int& type) {
  // The test fails while debug_eval is set, so even a lone number then goes through the listing.
  // Otherwise the value stack is not touched.
  if (eval_lone_number(words + position, result)) {
    text.clear();
    type = 1;
    position += eval_lone_number_words;
    return;
  }
  if (settings.debug_flags & debug_eval)
    eval_operand<true>(words, position, result, text, type);
  else
    eval_operand<false>(words, position, result, text, type);
}

double eval_expression_text(std::string_view text, int type) {
  std::vector<int32_t> words;
  int position = 0;
  polish(text, words, position, type);
  // After polish, position is the count of words written; a count or type of 0 means there is
  // nothing to run.
  if (type == 0 || position == 0) return 0;
  words.resize(static_cast<size_t>(position));
  // eval advances the index it is given, so it gets its own, starting at the first word. The text
  // result is dropped, and a string expression yields its number slot.
  int at = 0;
  double result = 0;
  std::string value;
  eval(words.data(), at, result, value, type);
  return result;
}
