// The console around the messages: the status line, single keys, Escape
// polling and the signal handlers.
#ifndef VUX_DRIVER_CONSOLE_H
#define VUX_DRIVER_CONSOLE_H

#include <chrono>
#include <csignal>
#include <string_view>

// A terminal is polled for Escape at most this often: a poll is a system call,
// and lines run far faster than anyone presses a key.
constexpr std::chrono::milliseconds escape_poll_interval{5};
// Calls of check_abort between two looks at the clock.
constexpr int escape_clock_stride = 64;

struct console_state {
  volatile sig_atomic_t abort_flag = 0;  // the user asked to stop (Escape, interrupt)
  bool status_shown = false;
  int calls_to_clock = 1;  // check_abort calls until the clock is read again
  std::chrono::steady_clock::time_point last_poll{};  // the epoch: the first look polls
};

extern console_state console;

// Forgets an earlier request to stop (compilation begins; tests).
void console_clear_abort();
// Back to the start-of-program state: no request to stop, no status line
// shown, the next check_abort polls at once.
void console_reset();

// Shows a short text on the status line (standard error); nothing once
// fatal_exit has begun.
void status_line(std::string_view text);

// Key codes of read_key beyond plain characters.
constexpr int key_none = -1;  // end of input: no key at all
constexpr int key_enter = 222;
constexpr int key_escape = 208;

// Waits for one key and maps it through the key tables; key_none at end of input.
int read_key();

// The part of check_abort past its count of calls: the terminal test, the
// clock and the poll.
int check_abort_poll();

// 1 when the run is to stop (Escape waiting, or abort_flag set), else 0.
// Without a terminal on standard input it only reads the flag; with one it
// polls at the first call and then at most every escape_poll_interval.
// Inline: the driver asks before every line.
inline int check_abort() {
  if (console.abort_flag) return 1;
  if (--console.calls_to_clock > 0) return 0;
  return check_abort_poll();
}

// Menu mode: the signals below are caught and go to console_signal.
void install_handlers();
// A caught signal: an interrupt sets abort_flag; a floating-point error and
// the fatal signals (abort, illegal instruction, segment fault, termination)
// end the run through fatal_exit.
void console_signal(int signo, int code);

#endif
