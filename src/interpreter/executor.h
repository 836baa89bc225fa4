// The command executor: runs the compiled p-code of one line.
#ifndef VUX_INTERPRETER_EXECUTOR_H
#define VUX_INTERPRETER_EXECUTOR_H

#include <cstdint>
#include <string>

// Characters of one WRITE or FWRITE line, and of a text operand.
constexpr size_t write_line_max = 79;
constexpr size_t string_buffer_max = 254;

struct run_state {
  int skip_to_else = 0;
  int skip_to_endif = 0;
  int skip_to_next = 0;
  int if_depth = 0;
  int skip_loop_depth = 0;
  int loop_reentry = 0;
  int size_done = 0;     // the page is open (SIZE, or the default size)
  int can_fillpath = 0;  // the device fills paths (arrow heads are filled)
  bool started = false;  // the once-only start work is done
  std::string string_buffer;
  std::string write_line;
};

extern run_state run;

// Clears the skip modes and nesting counters before compiling.
void run_reset();

// Back to the start-of-program state, started flag included, with the block
// stacks, the loop stack and the subroutine result (tests).
void run_state_reset_all();

// Runs one line. line may be moved (loops, SUB, blocks reading their own
// lines); the caller goes on with line + 1. end receives the final position.
void do_pcode(int& line, const int32_t* pcode, int plen, int& end);

// Calls that go up to the driver, installed at start-up.
struct executor_hook_table {
  // Compiles and runs the named file line by line (BIGFILE). Default: nothing.
  void (*bigfile_run)(const std::string& name);
};
extern executor_hook_table exec_hooks;

// Back to the default: BIGFILE runs nothing.
void exec_hooks_reset();

#endif
