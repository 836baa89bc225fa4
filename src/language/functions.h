// The built-in functions of expressions: 59 entries in ascending
// byte order, searched by halving. The call word is fn_base + code; codes 1
// to 3 ("+", "-", ABS) compile as prefix operators, code 0 means "none".
#ifndef VUX_LANGUAGE_FUNCTIONS_H
#define VUX_LANGUAGE_FUNCTIONS_H

#include <cstdint>
#include <iterator>
#include <string>
#include <string_view>

enum function_code : int16_t {
  fn_none = 0,
  fn_plus = 1,
  fn_minus = 2,
  fn_abs = 3,
  fn_atn = 4,
  fn_cos = 5,
  fn_date = 6,
  fn_exp = 7,
  fn_fix = 8,
  fn_height = 9,
  fn_int = 10,
  fn_left = 11,
  fn_len = 12,
  fn_log = 13,
  fn_log10 = 14,
  fn_not = 15,
  fn_num = 16,
  fn_num1 = 17,
  fn_pageheight = 18,
  fn_pagewidth = 19,
  fn_pos = 20,
  fn_right = 21,
  fn_rnd = 22,
  fn_seg = 23,
  fn_sgn = 24,
  fn_sin = 25,
  fn_sqr = 26,
  fn_sqrt = 27,
  fn_tan = 28,
  fn_tdepth = 29,
  fn_theight = 30,
  fn_time = 31,
  fn_twidth = 32,
  fn_val = 33,
  fn_width = 34,
  fn_xend = 35,
  fn_xg = 36,
  fn_xmax = 37,
  fn_xmin = 38,
  fn_xpos = 39,
  fn_yend = 40,
  fn_yg = 41,
  fn_ymax = 42,
  fn_ymin = 43,
  fn_ypos = 44,
  fn_cvtgrey = 45,
  fn_cvtint = 46,
  fn_cvtrgb = 47,
  fn_cvtmarker = 48,
  fn_cvtcolor = 49,
  fn_cvtfont = 50,
  fn_device = 51,
  fn_chr = 52,
  fn_acos = 53,
  fn_asin = 54,
  fn_eof = 55,
};
// Codes 0 to this are valid.
constexpr int fn_last_code = fn_eof;

// The item word of a call (expr_items.h: fn_base + code).
constexpr int32_t fn_word(int code) { return 60 + code; }

// Types of results and arguments: 0 any (or nothing), 1 number, 2 string.
struct builtin_function {
  std::string_view name;
  int16_t code;
  int16_t result;
  int16_t nargs;
  int16_t arg_types[3];
};

inline constexpr builtin_function builtin_functions[] = {
    {" ", fn_none, 0, 0, {}},
    {"+", fn_plus, 1, 1, {1}},
    {"-", fn_minus, 1, 1, {1}},
    {"ABS", fn_abs, 1, 1, {1}},
    {"ACOS", fn_acos, 1, 1, {1}},
    {"ASIN", fn_asin, 1, 1, {1}},
    {"ATN", fn_atn, 1, 1, {1}},
    {"CHR$", fn_chr, 2, 1, {1}},
    {"COS", fn_cos, 1, 1, {1}},
    {"CVTCOLOR", fn_cvtcolor, 1, 1, {2}},
    {"CVTFONT", fn_cvtfont, 1, 1, {2}},
    {"CVTGREY", fn_cvtgrey, 1, 1, {1}},
    {"CVTINT", fn_cvtint, 1, 1, {1}},
    {"CVTMARKER", fn_cvtmarker, 1, 1, {2}},
    {"CVTRGB", fn_cvtrgb, 1, 3, {1, 1, 1}},
    {"DATE$", fn_date, 2, 0, {}},
    {"DEVICE$", fn_device, 2, 0, {}},
    {"EOF", fn_eof, 1, 1, {1}},
    {"EXP", fn_exp, 1, 1, {1}},
    {"FEOF", fn_eof, 1, 1, {1}},
    {"FIX", fn_fix, 1, 1, {1}},
    {"HEIGHT", fn_height, 1, 1, {0}},
    {"INT", fn_int, 1, 1, {1}},
    {"LEFT$", fn_left, 2, 2, {2, 1}},
    {"LEN", fn_len, 1, 1, {2}},
    {"LOG", fn_log, 1, 1, {1}},
    {"LOG10", fn_log10, 1, 1, {1}},
    {"NOT", fn_not, 1, 1, {1}},
    {"NUM$", fn_num, 2, 1, {1}},
    {"NUM1$", fn_num1, 2, 1, {1}},
    {"PAGEHEIGHT", fn_pageheight, 1, 1, {0}},
    {"PAGEWIDTH", fn_pagewidth, 1, 1, {0}},
    {"POS", fn_pos, 1, 3, {2, 2, 1}},
    {"RIGHT$", fn_right, 2, 2, {2, 1}},
    {"RND", fn_rnd, 1, 1, {1}},
    {"SEG$", fn_seg, 2, 3, {2, 1, 1}},
    {"SGN", fn_sgn, 1, 1, {1}},
    {"SIN", fn_sin, 1, 1, {1}},
    {"SQR", fn_sqr, 1, 1, {1}},
    {"SQRT", fn_sqrt, 1, 1, {1}},
    {"TAN", fn_tan, 1, 1, {1}},
    {"TDEPTH", fn_tdepth, 1, 1, {2}},
    {"THEIGHT", fn_theight, 1, 1, {2}},
    {"TIME$", fn_time, 2, 0, {}},
    {"TWIDTH", fn_twidth, 1, 1, {2}},
    {"VAL", fn_val, 1, 1, {2}},
    {"WIDTH", fn_width, 1, 1, {0}},
    {"XEND", fn_xend, 1, 1, {0}},
    {"XG", fn_xg, 1, 1, {1}},
    {"XGRAPH", fn_xg, 1, 1, {1}},
    {"XMAX", fn_xmax, 1, 1, {0}},
    {"XMIN", fn_xmin, 1, 1, {0}},
    {"XPOS", fn_xpos, 1, 1, {0}},
    {"YEND", fn_yend, 1, 1, {0}},
    {"YG", fn_yg, 1, 1, {1}},
    {"YGRAPH", fn_yg, 1, 1, {1}},
    {"YMAX", fn_ymax, 1, 1, {0}},
    {"YMIN", fn_ymin, 1, 1, {0}},
    {"YPOS", fn_ypos, 1, 1, {0}},
};

// The arguments a call must be given: XEND, YEND, XPOS and YPOS push a
// point and read nothing, so they are called with ().
constexpr int fn_required_args(const builtin_function& f) {
  return f.code == fn_xend || f.code == fn_yend || f.code == fn_xpos || f.code == fn_ypos ? 0
                                                                                          : f.nargs;
}

constexpr bool builtin_functions_sorted() {
  for (size_t i = 1; i < std::size(builtin_functions); ++i)
    if (!(builtin_functions[i - 1].name < builtin_functions[i].name)) return false;
  return true;
}
static_assert(std::size(builtin_functions) == 59, "one entry per built-in name");
static_assert(builtin_functions_sorted(), "function_find searches by halving");

// The entry called name (upper case), or the first entry (code 0) when none.
const builtin_function& function_find(std::string_view name);
// The first entry of a code ("" for codes without one), for listings.
std::string_view function_name(int code);

struct eval_stack;  // language/eval.h

// What eval_rare_function made of an item word.
enum class rare_result {
  done,       // the function ran
  underflow,  // its arguments would reach below position 0: nothing changed
  unknown,    // the word is not one of these functions
};

// Runs a built-in that the evaluator's loop leaves to this call: the string,
// date, conversion and hook functions (operators and the common maths stay in
// the loop). The arguments lie at stack.sp and below; the result takes their
// place and type is set as the function sets it. A hook may evaluate again,
// so the stack may have moved afterwards.
rare_result eval_rare_function(int32_t item, eval_stack& stack, int& type);

// Appends x as printf's "%g" prints it and, with blank, a blank after it
// (NUM$, NUM1$ and the numbers of WRITE lines).
void append_g(double x, std::string& out, bool blank);

// Forgets the scratch texts of the function calls (tests; never while evaluating).
void rare_functions_reset();

#endif
