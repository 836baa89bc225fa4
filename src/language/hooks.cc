/*
 * Gives each upward call of the language a harmless default, so scripts can be compiled and
 * evaluated before anything else is installed. A constant table points at the small local
 * functions here. The table that callers go through starts as a copy of it, and a reset copies it
 * back whole, dropping whatever was installed since.
 */
#include "language/hooks.h"

#include <algorithm>

#include "base/messages.h"
#include "language/eval.h"
#include "language/subroutines.h"

namespace {

void drop_arguments(int slot, eval_stack& stack, int& type) {
  const sub_record* r = sub_get(slot);
  int np = r ? r->np : 0;
  // Clamped so that sp stops at 0 when fewer arguments are there: np 3 with sp 2 removes 2.
  stack.sp -= std::min(np, stack.sp);
  stack.push_number(0);
  type = 0;
}

text_box no_text(std::string_view) { return {}; }
void at_origin(double& x, double& y) { x = y = 0; }
double unchanged(double value) { return value; }
int never_at_end(int) { return 0; }
void no_device(std::string& text) { text.clear(); }
int first_font(std::string_view) { return 1; }
void empty_box(int, int, double& x1, double& y1, double& x2, double& y2) { x1 = y1 = x2 = y2 = 0; }

void no_include(const std::string& name) {
  msg_printf("Unable to open input file {%s} \n", name.c_str());
}

font_operand font_name_operand(const std::string& token) {
  // The token keeps its quotes, so "rm" becomes cvtfont("rm"), ready to compile as an expression.
  if (font_name_is_expression(token)) return font_operand{0, "cvtfont(" + token + ")"};
  return font_operand{1, {}};
}

const int32_t* no_line(int, int& plen) {
  plen = 0;
  return nullptr;
}

}  // namespace

constexpr language_hook_table language_hook_defaults = {
    .sub_call = drop_arguments,
    .text_measure = no_text,
    .text_end = at_origin,
    .get_xy = at_origin,
    .graph_x = unchanged,
    .graph_y = unchanged,
    .channel_eof = never_at_end,
    .device_type = no_device,
    .cvtfont = first_font,
    .font_char_bbox = empty_box,
    .include_open = no_include,
    .cvtfont_compile = font_name_operand,
    .line_pcode = no_line,
};

language_hook_table language_hooks = language_hook_defaults;

void language_hooks_reset() { language_hooks = language_hook_defaults; }

bool font_name_is_expression(std::string_view name) {
  return (!name.empty() && name[0] == '"') || name.find('$') != std::string_view::npos;
}
