// Running another program: found on the PATH, started with its arguments as
// they are (no shell ever sees them), waited for.
#ifndef VUX_PLATFORM_RUN_PROGRAM_H
#define VUX_PLATFORM_RUN_PROGRAM_H

#include <string>
#include <string_view>
#include <vector>

// How a run of another program ended.
struct program_outcome {
  bool started = false;  // false: it could not be started, error tells why
  int error = 0;         // errno of the failed start
  int status = -1;       // exit status, or 128 + the signal that ended it
};

// The full path of the executable file name in the first absolute folder of
// PATH that holds one; empty when there is none. Empty and relative PATH
// entries are passed over, so the current folder never supplies the program.
std::string platform_find_program(std::string_view name);

// Runs the program at path with args as its argument list (args[0] is the
// name it sees), standard input from /dev/null and the other streams shared,
// and waits for it to end. A given_fd of 0 or more is the program's
// descriptor 3 (it may write there through /dev/fd/3).
program_outcome platform_run_program(const std::string& path, const std::vector<std::string>& args,
                                     int given_fd = -1);

// Ends the program platform_run_program is waiting for, if any, and waits
// until it is gone: SIGTERM, and SIGKILL when it is still there after two
// seconds. Safe inside a signal handler; a signal that ends this program
// calls it first, so no program it started outlives it.
void platform_end_running_program();

#endif
