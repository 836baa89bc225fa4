// The output figure is written to a temporary file beside its final name and
// renamed over it only when the page is complete, so a run that fails, is
// killed or is refused never destroys the figure an earlier run wrote.
#ifndef VUX_PLATFORM_OUTPUT_FILE_H
#define VUX_PLATFORM_OUTPUT_FILE_H

#include <string>

struct output_file_state {
  std::string final_name;
  std::string temp_name;  // empty when writing straight to final_name
  // Read by the signal handler: set only while temp_name is complete.
  volatile bool pending = false;
};

extern output_file_state output_file;

// Forgets a pending file without removing it (tests).
void output_file_reset();

// The path to write the output named name to: a new temporary name in the same
// folder, or name itself when name exists and is no regular file (a device
// such as /dev/null). From here on an exit, an uncaught failure, or SIGTERM,
// SIGINT, SIGHUP or SIGQUIT left at their default removes the temporary file.
std::string output_begin(const std::string& name);

// Renames the temporary file over the final name; false (errno set) when that
// fails, the temporary file then removed.
bool output_commit();

// Removes the temporary file if one is pending. Safe inside a signal handler.
void output_discard();

#endif
