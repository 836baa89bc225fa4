#include "language/hooks.h"

#include <algorithm>

#include "base/messages.h"
#include "language/eval.h"
#include "language/polish.h"
#include "language/subroutines.h"

namespace {

void drop_arguments(int slot, eval_stack& stack, int& type) {
  const sub_record* r = sub_get(slot);
  int np = r ? r->np : 0;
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

constexpr eval_hook_table default_eval_hooks = {
    .sub_call = drop_arguments,
    .text_measure = no_text,
    .text_end = at_origin,
    .get_xy = at_origin,
    .graph_x = unchanged,
    .graph_y = unchanged,
    .channel_eof = never_at_end,
    .device_type = no_device,
    .cvtfont = first_font,
};

void no_include(const std::string& name) {
  msg_printf("Unable to open input file {%s} \n", name.c_str());
}

void font_name_operand(const std::string& token, std::vector<int32_t>& words) {
  if ((!token.empty() && token[0] == '"') || token.find('$') != std::string::npos) {
    int position = static_cast<int>(words.size());
    int type = 0;
    polish("cvtfont(" + token + ")", words, position, type);
    words.resize(static_cast<size_t>(position));
    return;
  }
  words.push_back(expr_constant);
  words.push_back(1);
}

constexpr compile_hook_table default_compile_hooks = {
    .include_open = no_include,
    .cvtfont_compile = font_name_operand,
};

const int32_t* no_line(int, int& plen) {
  plen = 0;
  return nullptr;
}

constexpr program_hook_table default_program_hooks = {.line_pcode = no_line};

}  // namespace

eval_hook_table eval_hooks = default_eval_hooks;
compile_hook_table compile_hooks = default_compile_hooks;
program_hook_table program_hooks = default_program_hooks;

void eval_hooks_reset() { eval_hooks = default_eval_hooks; }
void compile_hooks_reset() { compile_hooks = default_compile_hooks; }
void program_hooks_reset() { program_hooks = default_program_hooks; }
