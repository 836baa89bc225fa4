// The program's voice: numbered messages on standard output, each line's
// source echoed the first time it is reported, and the fatal exit.
#ifndef VUX_BASE_MESSAGES_H
#define VUX_BASE_MESSAGES_H

#include <string>
#include <string_view>

// A message text is cut after this many characters, line end included.
constexpr size_t msg_max_text = 80;
// Pending text that would grow past this is dropped before new text is added.
constexpr size_t msg_max_pending = 170;

struct message_state {
  int line = 0;              // msg_line: the line being compiled or run, set by whoever does it
  int last_echoed = 0;       // msg_line at the start of the last message
  bool new_message = false;  // a begun message has no line end yet
  int count = 0;             // msg_count: messages begun since counting started
  bool aborting = false;     // fatal_exit has begun: the status line stays silent
  std::string pending;       // text not yet ended by a line end
};

extern message_state msg;

// Every later message is about this line (compiled or run).
inline void msg_line(int line) { msg.line = line; }
// The line later messages are about.
inline int msg_current_line() { return msg.line; }
// fatal_exit has begun.
inline bool msg_aborting() { return msg.aborting; }

// Remembers the line of its last report, so that a line that a loop or a
// graph runs again and again reports once.
struct once_per_line {
  int line = -1;
  // True the first time it is asked on the current line.
  bool due() {
    if (line == msg.line) return false;
    line = msg.line;
    return true;
  }
};

// Formats like printf, cuts at 80 characters, prefixes "%d: " with msg.line and,
// the first time a line is reported, echoes its source text (the echo_source hook).
void msg_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Prints "Reason: " and the system's description of error (an errno value)
// on standard error, after the messages written so far: the line that says
// why a file named in the message before it could not be opened or read.
// after follows the description (" {name}" where the line names the file);
// label replaces "Reason: " where a report has always spelt it otherwise.
void msg_reason(int error, std::string_view after = {}, std::string_view label = "Reason: ");

// Collects text and writes each completed line to standard output.
void msg_emit(std::string_view text);

// Messages are counted (and echoes remembered) from here on: compilation begins.
void msg_start_counting();
// Messages begun since counting started.
int msg_count();

// Back to the start-of-program state: no messages, nothing pending or echoed.
void msg_reset();

// Ends the program with the aborting texts and exit status 1. Safe inside a
// signal handler: it flushes, restores the terminal and calls _exit.
[[noreturn]] void fatal_exit(std::string_view text);

// Test seam: what fatal_exit does once its texts are out, before _exit(1).
// The program leaves it doing nothing; a harness that runs many programs in
// one process (tests, the fuzz targets) sets one that leaves the program
// instead (it must not return to the caller of fatal_exit).
struct message_test_seam_table {
  void (*fatal_end)();
};

extern message_test_seam_table msg_test_seams;

// Back to the default (a test that changed the seam).
void msg_test_seams_reset();

#endif
