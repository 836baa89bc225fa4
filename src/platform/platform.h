// The few services VUX needs from the operating system: its own location,
// the terminal, single keys, free memory, sleeping and signals.
#ifndef VUX_PLATFORM_PLATFORM_H
#define VUX_PLATFORM_PLATFORM_H

#include <signal.h>

#include <cstddef>
#include <optional>
#include <string>
#include <string_view>

// Full path of the running binary, read from /proc/self/exe; empty when unknown.
std::string platform_exe_path();

// Whether each standard stream is a terminal, found at the first question and
// remembered for the run.
bool platform_stdin_is_terminal();
bool platform_stdout_is_terminal();
bool platform_stderr_is_terminal();

// Writes one status text to standard error: rewritten in place on a terminal,
// one line per text otherwise.
void platform_status_write(std::string_view text);

// Ends a status line left open on a terminal so that later output starts clean.
void platform_status_finish();

// Around a line written to standard output: takes an open status line off the
// terminal, then draws it again below the line. Nothing without a terminal.
void platform_status_hide();
void platform_status_show();

// One key as a PC keyboard would report it: character, scan code, Alt held.
struct raw_key {
  int character = 0;
  int scan = 0;
  bool alt = false;
};

// Waits for one key: a raw key on a terminal, one character of standard input
// otherwise (a line feed counts as Enter). Nothing at end of input.
std::optional<raw_key> platform_read_key();

// Polls a terminal for a waiting Escape without blocking. Any other waiting
// key stays waiting for platform_read_key. Always false without a terminal.
bool platform_escape_waiting();

// Bytes of memory the system can still give (MemAvailable); -1 when unknown.
long long platform_free_memory();

// Zero-filled memory taken straight from the system in whole pages, for big
// stores given back piece by piece while others grow: a piece given back
// leaves the process at once, where the C library may keep a freed block.
// nullptr when the system has none.
void* platform_pages_take(size_t bytes);
// Gives back what platform_pages_take gave for the same number of bytes.
void platform_pages_give_back(void* pages, size_t bytes);

void platform_sleep_ms(int milliseconds);

// Clears a terminal screen; does nothing when standard output is not one.
void platform_clear_screen();

// Puts the terminal back as it was found; safe to call at any time.
void platform_restore_terminal();

// The signals that end the program unless it handles them: a kill, Ctrl-C,
// a closed terminal, Ctrl-backslash.
constexpr int platform_ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

// Holds the ending signals back while it lives, for a step a signal must not
// cut in two (a file made and recorded for removal); one that came meanwhile
// arrives when it ends.
class ending_signals_held {
 public:
  ending_signals_held();
  ~ending_signals_held();
  ending_signals_held(const ending_signals_held&) = delete;
  ending_signals_held& operator=(const ending_signals_held&) = delete;
  // The signal mask from before (for a program started meanwhile).
  const sigset_t& before() const { return before_; }

 private:
  sigset_t before_{};
};

// Runs cleanup (async-signal-safe, at most four are kept) when SIGTERM,
// SIGINT, SIGHUP or SIGQUIT, left at their default action, end the program:
// the latest registered first, then the signal ends the program as it would
// have. A signal given a handler of its own (menu mode) is left to it.
using platform_cleanup = void (*)();
void platform_on_ending_signals(platform_cleanup cleanup);

// Catches signal signo from now on: the terminal is restored and the signal
// hook (platform/hooks.h) handles it.
void platform_catch_signal(int signo);

#endif
