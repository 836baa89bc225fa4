// The command executor: runs the compiled p-code of one line.
#ifndef VUX_INTERPRETER_EXECUTOR_H
#define VUX_INTERPRETER_EXECUTOR_H

#include <cstdint>
#include <string>

#include "interpreter/control.h"

// Characters of one WRITE or FWRITE line, and of a text operand.
constexpr size_t write_line_max = 79;
constexpr size_t string_buffer_max = 254;

struct run_state {
  bool size_done = false;     // the page is open (SIZE, or the default size)
  bool can_fillpath = false;  // the device fills paths (arrow heads are filled)
  bool started = false;       // the once-only start work is done
  std::string string_buffer;
  std::string write_line;
  long long lines_left = -1;  // lines this run may still execute; negative: no limit
};

extern run_state run;

// Before a program is compiled and run: no skip mode, no page opened yet.
void run_begin_program();

// The page counts as opened, so the first command opens no default page (tests).
void run_mark_page_open();

// From here on at most lines more lines execute; every later line is passed
// over, so loops and recursion end and the page still closes. Harnesses that
// run untrusted scripts set it; a normal run has no limit.
void run_set_line_budget(long long lines);

// Back to the start-of-program state of the executor and of the blocks,
// loops and subroutine calls it drives, started flag included.
void executor_reset();

// Runs one line. line may be moved (loops, SUB, blocks reading their own
// lines); the caller goes on with line + 1. end receives the final position.
void do_pcode(int& line, const int32_t* pcode, int plen, int& end);

// For the callers that go on with line + 1 after do_pcode: when the line run
// (a NEXT on next_line) sent the run back to its loop head, runs the head's
// repetition at once, as do_pcode would run the head's line, and leaves line
// on the head, so that the caller goes on with the body, or passes over it
// when the loop ended: one line less for every pass of a loop. Nothing
// happens under a trace, debug output or a line budget, which see every line.
void run_loop_head(int& line, int next_line);
inline void run_loop_head_now(int& line, int next_line) {
  if (flow.loop_reentry) run_loop_head(line, next_line);
}

#endif
