// The narrow way up: operations of later layers that the script language
// needs (the evaluator's built-ins, user subroutine calls, the fonts of the
// marker table, the compile-time actions of pass, the lines of the compiled
// program). Every hook starts out as the harmless default named here, so no
// caller checks for an unset one; install_hooks installs the real
// operations at start-up.
#ifndef VUX_LANGUAGE_HOOKS_H
#define VUX_LANGUAGE_HOOKS_H

#include <cstdint>
#include <string>
#include <string_view>

struct eval_stack;  // language/eval.h

// The box of a measured text relative to its start point, in cm.
struct text_box {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// The operand a font name compiles to: a font number (font > 0), written as
// the constant 8, font, or an expression text (font 0) compiled instead.
struct font_operand {
  int font = 0;
  std::string expression;
};

struct language_hook_table {
  // ---- Run time: the evaluator ----

  // sub_call: runs user subroutine slot with its arguments on top of stack
  // (the last one at stack.sp), consumes them, pushes the result and reports
  // the result type. Default: the arguments are dropped, 0 is pushed, type 0.
  void (*sub_call)(int slot, eval_stack& stack, int& type);
  // The text engine's text_measure: TWIDTH, THEIGHT, TDEPTH. Default: all zero.
  text_box (*text_measure)(std::string_view text);
  // The text engine: end point of the last text drawn (XEND, YEND). Default: 0, 0.
  void (*text_end)(double& x, double& y);
  // g_get_xy: the current point (XPOS, YPOS). Default: 0, 0.
  void (*get_xy)(double& x, double& y);
  // The graph module: page coordinate of a data value on the last graph (XG, YG).
  // Default: the value itself.
  double (*graph_x)(double value);
  double (*graph_y)(double value);
  // The file channels: end-of-file flag (0 or 1) of a channel (EOF, FEOF). Default: 0.
  int (*channel_eof)(int channel);
  // g_get_type: the device capability text (DEVICE$). Default: empty.
  void (*device_type)(std::string& text);
  // The font tables' cvtfont: font number of a name (CVTFONT, the fonts of
  // font markers). Default: 1.
  int (*cvtfont)(std::string_view name);
  // The font tables: box of character c of font n in units of the font
  // size (font markers centred on their character). Default: zeros.
  void (*font_char_bbox)(int n, int c, double& x1, double& y1, double& x2, double& y2);

  // ---- Compile time: the command compiler ----

  // The driver's include_open: the named file's lines are compiled next
  // (INCLUDE). Default: "Unable to open input file {%s} \n", nothing opens.
  void (*include_open)(const std::string& name);
  // The font tables' cvtfont_compile: the operand of a font name token.
  // Default: a name in quotes or holding "$" compiles as cvtfont(name), any
  // other as font 1.
  font_operand (*cvtfont_compile)(const std::string& token);

  // ---- The compiled program ----

  // The driver's store: the p-code of script line n and its word count;
  // null past the last line. Default: no line exists.
  const int32_t* (*line_pcode)(int line, int& plen);
};

extern language_hook_table language_hooks;
extern const language_hook_table language_hook_defaults;

// Back to every hook's default.
void language_hooks_reset();

// A font name that is an expression: one in quotes or holding "$".
bool font_name_is_expression(std::string_view name);

#endif
