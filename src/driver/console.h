// The console around the messages: the status line, single keys, Escape
// polling and the signal handlers.
#ifndef VUX_DRIVER_CONSOLE_H
#define VUX_DRIVER_CONSOLE_H

#include <csignal>
#include <string_view>

struct console_state {
  volatile sig_atomic_t abort_flag = 0;  // the user asked to stop (Escape, interrupt)
  bool status_shown = false;
};

extern console_state console;

// Forgets an earlier request to stop (compilation begins; tests).
void console_clear_abort();

// Shows a short text on the status line (standard error); nothing once
// fatal_exit has begun.
void status_line(std::string_view text);

// Key codes of read_key beyond plain characters.
constexpr int key_none = -1;  // end of input: no key at all
constexpr int key_enter = 222;
constexpr int key_escape = 208;

// Waits for one key and maps it through the key tables; key_none at end of input.
int read_key();

// 1 when the run is to stop (Escape waiting, or abort_flag set), else 0.
int check_abort();

// Menu mode: interrupt sets abort_flag, fatal signals end through fatal_exit.
void install_handlers();

#endif
