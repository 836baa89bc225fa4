// IF ... ELSE ... END IF, FOR ... NEXT and UNTIL ... NEXT. There are no jump
// targets: lines that must not run are passed over one by one in a skip mode
// (the flow record below), and a loop repeats by moving the line number back
// to its head.
#ifndef VUX_INTERPRETER_CONTROL_H
#define VUX_INTERPRETER_CONTROL_H

#include <array>
#include <cstdint>

// Loops nested at once (entries 1 to 29); a 30th loop is refused, its body skipped.
constexpr int max_loop_depth = 29;
// A FOR with step 0 whose variable stays on its end would repeat for ever:
// it is stopped once its body has run this many times.
constexpr int for_zero_step_limit = 100000;

struct loop_entry {
  int head = 0;     // line number of the FOR or UNTIL line
  double step = 0;  // FOR only, fixed at the first execution
  int passes = 0;   // returns to the head so far, one per run of the body (FOR with step 0)
};

struct loop_stack_state {
  int depth = 0;                                         // 0: no loop active
  std::array<loop_entry, max_loop_depth + 1> entries{};  // 1..depth; entry 0 never used
};

extern loop_stack_state loop_stack;

// The skip modes and what they count while lines are passed over.
struct flow_state {
  bool to_else = false;       // a false IF: up to its ELSE or END IF
  bool to_endif = false;      // after a taken branch: up to END IF
  bool to_next = false;       // a finished or refused loop: up to its NEXT
  int if_depth = 0;           // IF blocks opened inside the skipped lines
  int loop_depth = 0;         // loops opened inside the skipped lines
  bool loop_reentry = false;  // NEXT sent the run back to a loop head
};

extern flow_state flow;

// No skip mode, no pending return to a loop head (before compiling; tests).
void flow_reset();

// Lines are being passed over rather than run.
inline bool flow_skipping() { return flow.to_else || flow.to_endif || flow.to_next; }

// No loop active (start of the program; tests).
void loop_stack_reset();

// Loops active at once.
int loop_levels();
// Ends the loop levels above depth: their head lines are gone (the lines of
// a big file, which are kept only while they run).
void loop_levels_end_above(int depth);

// The executed commands. line is the line being run; NEXT moves it to one
// before the loop head so that the caller's + 1 lands on the head.
void do_if(const int32_t* p, int& cp);
void do_else();
void do_for(int line, const int32_t* p, int& cp);
void do_until(int line, const int32_t* p, int& cp);
void do_next(int& line);

// In a skip mode: inspects one line (its code and p-code) only for the nesting
// of IF blocks and loops, and ends the skip mode at the matching line.
void skip_line(int code, const int32_t* p, int plen);

#endif
