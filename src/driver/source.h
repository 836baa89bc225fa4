// The source buffer: the loaded script as lines numbered from 1.
#ifndef VUX_DRIVER_SOURCE_H
#define VUX_DRIVER_SOURCE_H

#include <string>
#include <string_view>

// Room made at start-up, and the slack kept free as lines are stored.
constexpr int source_initial_capacity = 500;
constexpr int source_growth_slack = 300;

struct source_buffer {
  char** lines = nullptr;  // lines[n] for 1 <= n <= count; entry 0 unused
  int count = 0;
  int capacity = 0;
};

extern source_buffer src;

// Makes the line array n entries long, keeping the lines already stored.
void textexpand(int n);

// Reads the file into the buffer, a whole line per entry whatever its
// length, without its line end; a missing, unreadable or empty file leaves
// the default script "size 24 18" and an empty line. False, reported, when
// the file is missing, no regular file or cannot be read whole: the caller
// then runs nothing. The name "-" reads standard input.
bool load_script(const std::string& name);

// The script name that stands for standard input.
constexpr std::string_view script_from_stdin = "-";

// Line n; "[EOB]" just past the last line, empty beyond it.
std::string_view line_text(int n);

// Frees every line and the array (tests start each case clean).
void source_reset();

#endif
