// Reading the operands of a command line: code words, expressions and the
// values colours and fills carry in their bytes. Shared by every module that
// runs command p-code. The forms taking plen read nothing at or past the
// line's end: a missing operand is 0 or "".
#ifndef VUX_LANGUAGE_OPERANDS_H
#define VUX_LANGUAGE_OPERANDS_H

#include <cstdint>
#include <string>

#include "base/carried.h"
#include "base/int_conversion.h"
#include "language/eval.h"
#include "language/pcode.h"

// The low 16 bits of p[cp] as a signed number; cp moves past it.
inline int operand_code(const int32_t* p, int& cp) {
  return static_cast<int16_t>(p[cp++] & 0xffff);
}

// The expression at p[cp] as a number; cp moves past it.
inline double operand_number(const int32_t* p, int& cp) {
  double result = 0;
  if (eval_lone_number(p + cp, result)) {
    cp += eval_lone_number_words;
    return result;
  }
  int type = 1;
  eval(p, cp, result, value_stack.scratch_text, type);
  return result;
}

// A font operand at p[cp]: the constant form carries the font number in its
// bytes, an expression (CVTFONT) gives it as an ordinary number; cp moves past it.
inline int operand_font(const int32_t* p, int& cp) {
  bool constant = p[cp] == pcode_constant;
  double value = operand_number(p, cp);
  return constant ? carried_code16(value) : held_int(value);
}

// The expression at p[cp] as a string; cp moves past it.
inline std::string operand_string(const int32_t* p, int& cp) {
  double result = 0;
  std::string text;
  int type = 2;
  eval(p, cp, result, text, type);
  return text;
}

inline int operand_code(const int32_t* p, int& cp, int plen) {
  return cp < plen ? operand_code(p, cp) : (++cp, 0);
}

inline double operand_number(const int32_t* p, int& cp, int plen) {
  return cp < plen ? operand_number(p, cp) : 0.0;
}

inline std::string operand_string(const int32_t* p, int& cp, int plen) {
  return cp < plen ? operand_string(p, cp) : std::string();
}

#endif
