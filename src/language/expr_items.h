// Expression p-code: the item codes polish writes and eval runs.
// A block is expr_block, n, then n words of items in reverse-Polish order.
#ifndef VUX_LANGUAGE_EXPR_ITEMS_H
#define VUX_LANGUAGE_EXPR_ITEMS_H

#include <cstdint>
#include <cstring>
#include <string_view>

#include "base/carried.h"

enum expr_item : int32_t {
  expr_block = 1,       // n, then n words: a block, nested blocks run in place
  expr_number = 2,      // two words: a double, low 32 bits first
  expr_variable = 3,    // variable index: a numeric variable
  expr_string_var = 4,  // variable index: a string variable
  expr_string = 5,      // (length + 4) / 4 words: bytes, a zero byte, padding
  expr_constant = 8,    // the command operand form 8, v (never inside a block)

  // Binary operators: 20 * type + op - 10, op 1 to 13 (numbers 11..23).
  op_add = 11,
  op_sub = 12,
  op_mul = 13,
  op_div = 14,
  op_pow = 15,
  op_eq = 16,
  op_lt = 17,
  op_le = 18,
  op_gt = 19,
  op_ge = 20,
  op_ne = 21,
  op_and = 22,
  op_or = 23,
  // The same in string context (code + 20); only + and = have an effect.
  op_str_add = 31,
  op_str_sub = 32,
  op_str_mul = 33,
  op_str_div = 34,
  op_str_pow = 35,
  op_str_eq = 36,
  op_str_lt = 37,
  op_str_le = 38,
  op_str_gt = 39,
  op_str_ge = 40,
  op_str_ne = 41,
  op_str_and = 42,
  op_str_or = 43,

  // Built-in functions are fn_base + the function's code (functions.h);
  // codes 1 to 3 are the prefix operators.
  fn_base = 60,
  op_plus = 61,
  op_minus = 62,
  op_abs = 63,

  // A call of user subroutine slot s is sub_base + s.
  sub_base = 200,
};

// Binary operator numbers of the token table.
constexpr int binop_count = 13;
constexpr int32_t binary_op_code(int type, int op) { return 20 * type + op - 10; }
// The operator number of a binary operator word written in type's context.
constexpr int binary_op_number(int32_t code, int type) { return code - binary_op_code(type, 0); }

// The token of binary operator number op; empty for a number out of range.
inline constexpr std::string_view binop_tokens[binop_count + 1] = {
    "", "+", "-", "*", "/", "^", "=", "<", "<=", ">", ">=", "<>", "&", "|"};
constexpr std::string_view binop_name(int op) {
  return op >= 1 && op <= binop_count ? binop_tokens[op] : std::string_view();
}

constexpr int32_t op_first = binary_op_code(1, 1), op_last = binary_op_code(1, binop_count);
constexpr int32_t op_str_first = binary_op_code(2, 1), op_str_last = binary_op_code(2, binop_count);
static_assert(op_first == op_add && op_last == op_or && op_str_first == op_str_add &&
              op_str_last == op_str_or);

// The debug listing (eval_listing) sorts the words after expr_string into
// bands wider than the codes in use: up to 28 a number operator, up to 48 a
// string operator, below sub_base a built-in function, from there a subroutine.
constexpr int32_t listing_number_op_last = 28;
constexpr int32_t listing_string_op_last = 48;
constexpr int32_t listing_function_last = sub_base - 1;

// Words of a number constant (after the item word): its 64 bits.
constexpr int expr_number_words = 2;

// The number constant stored in the two words at w, low 32 bits first.
inline double expr_number_value(const int32_t* w) {
  uint64_t bits =
      static_cast<uint32_t>(w[0]) | (static_cast<uint64_t>(static_cast<uint32_t>(w[1])) << 32);
  double v;
  std::memcpy(&v, &bits, sizeof v);
  return v;
}

// Words of a string constant of len bytes (after the item word).
constexpr int expr_string_words(size_t len) { return static_cast<int>((len + 4) / 4); }

#endif
