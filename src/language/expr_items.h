// Expression p-code: the item codes polish writes and eval runs.
// A block is expr_block, n, then n words of items in reverse-Polish order.
#ifndef VUX_LANGUAGE_EXPR_ITEMS_H
#define VUX_LANGUAGE_EXPR_ITEMS_H

#include <cstdint>

#include "base/carried.h"

enum expr_item : int32_t {
  expr_block = 1,       // n, then n words: a block, nested blocks run in place
  expr_number = 2,      // two words: a double, low 32 bits first
  expr_variable = 3,    // variable index: a numeric variable
  expr_string_var = 4,  // variable index: a string variable
  expr_string = 5,      // (length + 4) / 4 words: bytes, a zero byte, padding
  expr_constant = 8,    // the command operand form 8, v (never inside a block)

  // Binary operators: 20 * type + op - 10, op 1 to 13 (numbers 11..23).
  op_add = 11, op_sub = 12, op_mul = 13, op_div = 14, op_pow = 15,
  op_eq = 16, op_lt = 17, op_le = 18, op_gt = 19, op_ge = 20, op_ne = 21,
  op_and = 22, op_or = 23,
  // The same in string context (code + 20); only + and = have an effect.
  op_str_add = 31, op_str_eq = 36, op_str_last = 43,

  // Built-in functions are fn_base + the function's code (functions.h);
  // codes 1 to 3 are the prefix operators.
  fn_base = 60,
  op_plus = 61, op_minus = 62, op_abs = 63,

  // A call of user subroutine slot s is sub_base + s.
  sub_base = 200,
};

// Binary operator numbers of the token table.
constexpr int binop_count = 13;
constexpr int32_t binary_op_code(int type, int op) { return 20 * type + op - 10; }

// Words of a string constant of len bytes (after the item word).
constexpr int expr_string_words(size_t len) { return static_cast<int>((len + 4) / 4); }

#endif
