// The narrow way up: operations of later subsystems that the script language
// needs (the evaluator's built-ins, user subroutine calls, the compile-time
// actions of pass). The upper layers fill these records in at start-up; every
// hook may be left unset, and its caller then uses the fallback named here.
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
  // sub_call: runs user subroutine slot with its arguments on top of
  // stack (the last one at stack.sp), consumes them, pushes the result and
  // reports the result type. Unset: the arguments are dropped, 0 is pushed,
  // type 0.
  void (*sub_call)(int slot, eval_stack& stack, int& type) = nullptr;
  // The text engine's text_measure: TWIDTH, THEIGHT, TDEPTH. Unset: all zero.
  text_box (*text_measure)(std::string_view text) = nullptr;
  // The text engine: end point of the last text drawn (XEND, YEND). Unset: 0, 0.
  void (*text_end)(double& x, double& y) = nullptr;
  // g_get_xy: the current point (XPOS, YPOS). Unset: 0, 0.
  void (*get_xy)(double& x, double& y) = nullptr;
  // The graph module: page coordinate of a data value on the last graph (XG, YG).
  // Unset: the value itself.
  double (*graph_x)(double value) = nullptr;
  double (*graph_y)(double value) = nullptr;
  // The file channels: end-of-file flag (0 or 1) of a channel (EOF, FEOF). Unset: 0.
  int (*channel_eof)(int channel) = nullptr;
  // g_get_type: the device capability text (DEVICE$). Unset: empty.
  void (*device_type)(std::string& text) = nullptr;
  // The font tables' cvtfont: font number of an upper-case name (CVTFONT). Unset: 1.
  int (*cvtfont)(std::string_view name) = nullptr;
  // The marker table's cvtmarker: marker number of an upper-case name (CVTMARKER). Unset: 0.
  int (*cvtmarker)(std::string_view name) = nullptr;
};

extern eval_hook_table eval_hooks;

// Back to all evaluator hooks unset (tests; start-up before the layers install theirs).
void eval_hooks_reset();

// ---- Compile time: the command compiler ----

struct compile_hook_table {
  // The driver's include_open: the named file's lines are compiled next
  // (INCLUDE). Unset: "Unable to open input file {%s} \n" and nothing opens.
  void (*include_open)(const std::string& name) = nullptr;
  // The font tables' cvtfont_compile: appends the operand of a font name token
  // to words (8 and the font number, or an expression block). Unset: a quoted
  // name or one holding "$" compiles as cvtfont(name), any other as 8, 1.
  void (*cvtfont_compile)(const std::string& token, std::vector<int32_t>& words) = nullptr;
};

extern compile_hook_table compile_hooks;

// Back to all compiler hooks unset.
void compile_hooks_reset();

#endif
