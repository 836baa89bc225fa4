// The command executor: runs the compiled p-code of one line.
#ifndef VUX_INTERPRETER_EXECUTOR_H
#define VUX_INTERPRETER_EXECUTOR_H

#include <cstdint>
#include <string>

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

#endif
