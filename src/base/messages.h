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

// Source text shown by the "=== " echo for a line number. Empty until the
// driver installs its own (slot to source) map; null puts the empty one back.
using msg_echo_source = std::string (*)(int line);
void msg_set_echo_source(msg_echo_source source);

// Formats like printf, cuts at 80 characters, prefixes "%d: " with msg.line and,
// the first time a line is reported, echoes its source text.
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

// What fatal_exit does once its texts are out, before _exit(1). The default
// does nothing; a harness that runs many programs in one process installs one
// that leaves the program (it must not return to the caller of fatal_exit).
using msg_fatal_end = void (*)();
void msg_set_fatal_end(msg_fatal_end end);

#endif
