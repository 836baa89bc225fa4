// The program's voice: numbered messages on standard output, the status
// line, single keys, Escape polling and the fatal exit.
#ifndef VUX_DRIVER_CONSOLE_H
#define VUX_DRIVER_CONSOLE_H

#include <csignal>
#include <string>
#include <string_view>

// A message text is cut after this many characters, line end included.
constexpr size_t msg_max_text = 80;
// Pending text that would grow past this is dropped before new text is added.
constexpr size_t msg_max_pending = 170;

struct message_state {
  int line = 0;          // msg_line: the line being compiled or run
  int last_echoed = 0;   // msg_line at the start of the last message
  int new_message = 0;   // 1 while a begun message has no line end yet
  int count = 0;         // msg_count: messages begun since the last reset
  std::string pending;   // text not yet ended by a line end
};

struct console_state {
  volatile sig_atomic_t abort_flag = 0;
  bool status_shown = false;
  bool aborting = false;  // fatal_exit has begun: the status line is silent
};

extern message_state msg;
extern console_state console;

// Source text shown by the "=== " echo for a line number. The source buffer's
// line_text until the driver installs its own (slot to source) map.
using msg_echo_source = std::string (*)(int line);
void msg_set_echo_source(msg_echo_source source);

// Formats like printf, cuts at 80 characters, prefixes "%d: " with msg.line and,
// the first time a line is reported, echoes its source text.
void msg_printf(const char* format, ...) __attribute__((format(printf, 1, 2)));

// Collects text and writes each completed line to standard output.
void msg_emit(std::string_view text);

// Back to the start-of-run state: no messages, nothing pending or echoed.
void msg_reset();

// Shows a short text on the status line (standard error).
void status_line(std::string_view text);

// Key codes of read_key beyond plain characters.
constexpr int key_none = -1;  // end of input: no key at all
constexpr int key_enter = 222;
constexpr int key_escape = 208;

// Waits for one key and maps it through the key tables; key_none at end of input.
int read_key();

// 1 when the run is to stop (Escape waiting, or abort_flag set), else 0.
int check_abort();

// Ends the program with the aborting texts and exit status 1.
[[noreturn]] void fatal_exit(std::string_view text);

// Menu mode: interrupt sets abort_flag, fatal signals end through fatal_exit.
void install_handlers();

#endif
