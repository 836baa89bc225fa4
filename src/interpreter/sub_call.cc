#include "interpreter/sub_call.h"

#include <algorithm>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "interpreter/executor.h"
#include "language/block_lines.h"
#include "language/eval.h"
#include "language/operands.h"
#include "language/subroutines.h"
#include "language/variables.h"

sub_run_state sub_run;

namespace {

bool debug_on() { return (settings.debug_flags & debug_sub_call) != 0; }

void print_stack(const eval_stack& stack, int last) {
  for (int i = 0; i <= last; ++i)
    msg_printf("STACK IN SUBCALL, (%d) = %f \n", i, stack.numbers[static_cast<size_t>(i)]);
}

// Parameters np down to 1 take the top of the stack; those the stack has no
// value for are 0 or the empty text.
void bind_parameters(const sub_record& r, eval_stack& stack) {
  if (r.np > stack.sp) msg_printf("parameters in sub_call, not enough **\n");
  for (int j = r.np; j >= 1; --j) {
    int index = var_local_base - 1 + j;
    bool present = stack.sp >= 1;
    size_t top = static_cast<size_t>(stack.sp);
    if (r.types[j] == var_type_number)
      var_set(index, present ? stack.numbers[top] : 0.0);
    else
      var_set_str(index, present ? std::string_view(stack.strings[top]) : std::string_view(""));
    if (present) --stack.sp;
  }
}

void run_body(const sub_record& r) {
  if (debug_on()) msg_printf("SUB CALL ----- startline %d   end %d \n", r.start, r.end);
  int end_position = 0;
  for (int line = r.start + 1; line < r.end; ++line) {
    int plen = 0;
    const int32_t* p = program_line(line, plen);
    if (!p) break;
    if (debug_on()) msg_printf("=Call do pcode, line %d ", line);
    int at = line;
    do_pcode(line, p, plen, end_position);
    run_loop_head_now(line, at);
    if (debug_on()) msg_printf("AFTER DO_PCODE I = %d \n", line);
    if (sub_run.unwinding) break;
  }
}

}  // namespace

void sub_run_reset() { sub_run = sub_run_state{}; }

void sub_call(int slot, eval_stack& stack, int& type) {
  const sub_record* r = sub_get(slot);
  int caller_line = msg_current_line();
  double saved = sub_run.retval;
  if (sub_run.unwinding) {
    // A call inside a chain that is unwinding: nothing runs, no message again.
    if (r) stack.sp -= std::min<int>(r->np, stack.sp);
    stack.push_number(sub_run.retval);
    type = r ? r->result_type : 0;
    return;
  }
  ++sub_run.depth;
  bool framed = var_frame_push();
  stack.reserve(3);
  if (debug_on()) print_stack(stack, 3);
  if (r && framed) {
    bind_parameters(*r, stack);
    run_body(*r);
    msg_line(caller_line);
    if (debug_on()) msg_printf("FINISHED CALL ------\n");
  } else if (r) {
    // No frame for the locals: the recursion is too deep to go on.
    stack.sp -= std::min<int>(r->np, stack.sp);
    sub_run.unwinding = true;
  }
  stack.push_number(sub_run.retval);
  sub_run.retval = saved;
  var_frame_pop();
  if (--sub_run.depth == 0) sub_run.unwinding = false;
  msg_line(caller_line);
  if (debug_on()) print_stack(stack, stack.sp);
  type = r ? r->result_type : 0;
}

void do_sub(int& line, const int32_t* p, int& cp) {
  const sub_record* r = sub_get(operand_code(p, cp));
  // A definition without its END SUB has no range; the line never goes back.
  if (r && r->end > line) line = r->end;
}

void do_return(const int32_t* p, int& cp) { sub_run.retval = operand_number(p, cp); }
