// User subroutines at run time: SUB passes over a definition, RETURN sets the
// result, and sub_call runs the lines of a definition with its parameters
// bound to the local variables of a new frame.
#ifndef VUX_INTERPRETER_SUB_CALL_H
#define VUX_INTERPRETER_SUB_CALL_H

#include <cstdint>

struct eval_stack;  // language/eval.h

struct sub_run_state {
  double retval = 0;  // the current subroutine result, set by RETURN
  int depth = 0;      // calls running now
  // Set when a call hit the nesting limit: every call of the chain returns at
  // once and none starts, so a subroutine that calls itself twice cannot make
  // exponentially many calls. Cleared when the outermost call returns.
  bool unwinding = false;
};

extern sub_run_state sub_run;

// retval back to 0 (start of the program; tests).
void sub_run_reset();

// Runs subroutine slot: its parameters take the values on top of stack (the
// last one on top), which are consumed; the result is pushed and the result
// type (the record's, 0) reported. Missing arguments are reported and bound
// to 0 or the empty text; a call for which no frame can be opened (too deep a
// recursion) runs nothing, gives the result retval held before it and unwinds
// the whole chain of calls: the calls above it stop after their current line.
void sub_call(int slot, eval_stack& stack, int& type);

// SUB: line moves to the definition's END SUB line, so the body is passed over.
void do_sub(int& line, const int32_t* p, int& cp);
// RETURN: retval takes the expression's value; the call goes on.
void do_return(const int32_t* p, int& cp);

#endif
