// The narrow way up: operations of later layers that the script language
// needs (the evaluator's built-ins, user subroutine calls, the compile-time
// actions of pass, the lines of the compiled program). Every hook starts out
// as the harmless default named here, so no caller checks for an unset one;
// the driver installs the real operations at start-up.
#ifndef VUX_LANGUAGE_HOOKS_H
#define VUX_LANGUAGE_HOOKS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

struct eval_stack;  // language/eval.h

// The box of a measured text relative to its start point, in cm.
struct text_box {
  double xmin = 0, xmax = 0, ymin = 0, ymax = 0;
};

// ---- Run time: the evaluator ----

struct eval_hook_table {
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
  // The font tables' cvtfont: font number of an upper-case name (CVTFONT). Default: 1.
  int (*cvtfont)(std::string_view name);
};

extern eval_hook_table eval_hooks;

// Back to every evaluator hook's default.
void eval_hooks_reset();

// ---- Compile time: the command compiler ----

struct compile_hook_table {
  // The driver's include_open: the named file's lines are compiled next
  // (INCLUDE). Default: "Unable to open input file {%s} \n", nothing opens.
  void (*include_open)(const std::string& name);
  // The font tables' cvtfont_compile: appends the operand of a font name token
  // to words (8 and the font number, or an expression block). Default: a
  // quoted name or one holding "$" compiles as cvtfont(name), any other as 8, 1.
  void (*cvtfont_compile)(const std::string& token, std::vector<int32_t>& words);
};

extern compile_hook_table compile_hooks;

// Back to every compiler hook's default.
void compile_hooks_reset();

// ---- The compiled program ----

struct program_hook_table {
  // The driver's store: the p-code of script line n and its word count;
  // null past the last line. Default: no line exists.
  const int32_t* (*line_pcode)(int line, int& plen);
};

extern program_hook_table program_hooks;

// Back to the default: no program lines.
void program_hooks_reset();

#endif
