#include "interpreter/control.h"

#include "base/messages.h"
#include "base/settings.h"
#include "language/operands.h"
#include "language/pcode.h"
#include "language/variables.h"

loop_stack_state loop_stack;
flow_state flow;

namespace {

bool debug_on() { return (settings.debug_flags & debug_do_pcode) != 0; }

// A new innermost loop level for the head on line; false (reported, and the
// body skipped up to its NEXT) when the stack is full.
bool push_loop(int line) {
  if (loop_stack.depth >= max_loop_depth) {
    msg_printf("Too many nested loops, loop not run (limit %d) \n", max_loop_depth);
    flow.to_next = true;
    return false;
  }
  loop_entry& e = loop_stack.entries[static_cast<size_t>(++loop_stack.depth)];
  e = loop_entry{};
  e.head = line;
  return true;
}

void end_loop() {
  flow.to_next = true;
  loop_stack.entries[static_cast<size_t>(loop_stack.depth)] = loop_entry{};
  --loop_stack.depth;
}

void for_first(int line, const int32_t* p, int& cp) {
  int index = operand_code(p, cp);
  double from = operand_number(p, cp);
  operand_number(p, cp);  // the end is read again at every repetition
  int block = cp;
  cp += qual::for_words;
  // A loop variable the compiler refused cannot count: the loop is not run.
  if (index == var_refused) {
    flow.to_next = true;
    return;
  }
  if (!push_loop(line)) return;
  var_set(index, from);
  loop_entry& e = loop_stack.entries[static_cast<size_t>(loop_stack.depth)];
  e.step = 1;
  if (int at = qualifier_operand(p, block, qual::for_step)) e.step = operand_number(p, at);
}

bool for_goes_on(double v, double to, double step) {
  return v == to || (v < to && step > 0) || (v > to && step < 0);
}

void for_again(const int32_t* p, int& cp) {
  int index = operand_code(p, cp);
  operand_number(p, cp);  // the start value is not used again
  double to = operand_number(p, cp);
  cp += qual::for_words;
  if (loop_stack.depth == 0) return;  // NEXT always leaves a level for its head
  loop_entry& e = loop_stack.entries[static_cast<size_t>(loop_stack.depth)];
  var_set(index, var_get(index) + e.step);
  double v = var_get(index);
  if (debug_on()) msg_printf("got back %f \n", v);
  if (!for_goes_on(v, to, e.step)) {
    end_loop();
    return;
  }
  // At its k-th return to the head the body has run k times.
  if (e.step == 0 && ++e.passes >= for_zero_step_limit) {
    msg_printf("FOR loop with step 0 stopped after %d passes \n", e.passes);
    end_loop();
  }
}

void skip_to_else_line(int code, const int32_t* p, int plen) {
  if (debug_on()) msg_printf("SKIP in skip findelse \n");
  if (code == cmd_else) {
    if (flow.if_depth == 0) flow.to_else = false;
  } else if (code == cmd_end && plen > 1) {
    if (end_line_type(p, plen) != block_if) return;
    if (flow.if_depth == 0)
      flow.to_else = false;
    else
      --flow.if_depth;
  } else if (code == cmd_if) {
    ++flow.if_depth;
  }
}

void skip_to_endif_line(int code, const int32_t* p, int plen) {
  if (debug_on()) msg_printf("SKIP, findendif \n");
  if (code == cmd_end && plen > 1) {
    int type = end_line_type(p, plen);
    if (type != block_if) {
      msg_printf("Wrong end %d \n", type);
    } else if (flow.if_depth == 0) {
      flow.to_endif = false;
    } else {
      --flow.if_depth;
    }
  } else if (code == cmd_if) {
    ++flow.if_depth;
  }
}

void skip_to_next_line(int code) {
  if (code == cmd_for || code == cmd_until) {
    ++flow.loop_depth;
  } else if (code == cmd_next) {
    if (flow.loop_depth == 0)
      flow.to_next = false;
    else
      --flow.loop_depth;
  }
}

}  // namespace

void loop_stack_reset() { loop_stack = loop_stack_state{}; }

int loop_levels() { return loop_stack.depth; }

void loop_levels_end_above(int depth) {
  while (loop_stack.depth > depth && loop_stack.depth > 0)
    loop_stack.entries[static_cast<size_t>(loop_stack.depth--)] = loop_entry{};
}

void flow_reset() { flow = flow_state{}; }

void do_if(const int32_t* p, int& cp) {
  double value = operand_number(p, cp);
  if (debug_on()) msg_printf("If expression = %f \n", value);
  if (value == 0) flow.to_else = true;
}

void do_else() { flow.to_endif = true; }

// The flag is taken before the operands are evaluated: a subroutine they call
// may run loops of its own, whose heads must not see it.
bool take_reentry() {
  bool again = flow.loop_reentry;
  flow.loop_reentry = false;
  return again;
}

void do_for(int line, const int32_t* p, int& cp) {
  if (take_reentry())
    for_again(p, cp);
  else
    for_first(line, p, cp);
}

void do_until(int line, const int32_t* p, int& cp) {
  bool again = take_reentry();
  double value = operand_number(p, cp);
  if (!again && !push_loop(line)) return;
  if (value != 0) end_loop();
}

void do_next(int& line) {
  if (loop_stack.depth == 0) {
    msg_printf("Next without for\n");
    return;
  }
  line = loop_stack.entries[static_cast<size_t>(loop_stack.depth)].head - 1;
  if (debug_on())
    msg_printf("%%FOR   Setting line back to %d  nloop %d \n ", line, loop_stack.depth);
  flow.loop_reentry = true;
}

void skip_line(int code, const int32_t* p, int plen) {
  if (flow.to_else)
    skip_to_else_line(code, p, plen);
  else if (flow.to_endif)
    skip_to_endif_line(code, p, plen);
  else if (flow.to_next)
    skip_to_next_line(code);
}
