/*
 * Turns key presses into command codes, watches for a request to stop and reacts to caught
 * signals, all around the one shared console state. read_key tries the tables in a fixed order and
 * shows a prompt through status_line when a key needs a second one. An Escape found by
 * check_abort_poll and an interrupt passed to console_signal both end up in abort_flag, which
 * check_abort reads. The other caught signals go to fatal_exit instead.
 */
#include "driver/console.h"

#include <unistd.h>

#include <cctype>
#include <cstdio>

#include "base/messages.h"
#include "platform/platform.h"

console_state console;

namespace {

struct key_entry {
  int key;
  int code;
};

// PC scan codes of the special keys.
constexpr key_entry scan_table[] = {
    {0x0E, 227}, {0x4D, 203}, {0x4B, 202}, {0x48, 200}, {0x53, 211}, {0x50, 201},
    {0x4A, 206}, {0x3B, 226}, {0x3C, 233}, {0x3D, 234}, {0x3E, 232}, {0x3F, 238},
    {0x43, 237}, {0x44, 236}, {0x49, 205}, {0x51, 204}, {0x47, 219}, {0x4F, 218},
};

constexpr key_entry control_table[] = {
    {13, 222}, {3, 235},  {4, 220},  {5, 238},  {8, 226},  {19, 242},
    {20, 223}, {12, 231}, {21, 228}, {25, 206}, {26, 208}, {27, 208},
};

// Letters here and in the Ctrl-Q table must be lower case, because second_key_letter folds the key
// before the lookup.
constexpr key_entry ctrl_k_table[] = {
    {'b', 212}, {'v', 217}, {'k', 215}, {'c', 214}, {'y', 213}, {'u', 216}, {'p', 216},
    {'r', 224}, {'w', 225}, {'m', 237}, {'l', 234}, {'d', 236}, {'s', 233}, {'x', 235},
};

constexpr key_entry ctrl_q_table[] = {{'f', 229}, {'c', 209}, {'r', 210}};

// The first match wins. 0 means not found, so no entry may use 0 as its code.
template <size_t n>
int lookup(const key_entry (&table)[n], int key) {
  for (const key_entry& e : table)
    if (e.key == key) return e.code;
  return 0;
}

constexpr int ctrl_k = 11;
constexpr int ctrl_q = 17;
constexpr int alt_x_scan = 0x2D;
constexpr int alt_x_code = 241;

// The second key of a Ctrl-K or Ctrl-Q pair: Ctrl-B counts as b.
int second_key_letter(const raw_key& key) {
  int c = key.character;
  // Ctrl-B arrives as 2, and 2 + 0x60 is 98, the letter b.
  if (c < 32) c += 0x60;
  return std::tolower(c);
}

}  // namespace

void console_clear_abort() { console.abort_flag = 0; }

void console_reset() {
  console.abort_flag = 0;
  console.status_shown = false;
  // With 1 the next check_abort counts down to 0 and goes straight to the poll.
  console.calls_to_clock = 1;
  console.last_poll = {};
}

void status_line(std::string_view text) {
  if (msg_aborting()) return;
  console.status_shown = true;
  platform_status_write(text);
}

int read_key() {
  for (;;) {
    std::optional<raw_key> key = platform_read_key();
    if (!key) return key_none;
    if (key->scan == alt_x_scan && key->alt) return alt_x_code;
    // Scan codes go before characters: scan code 0x0E gives 227 even if its character is 8, which
    // control_table maps to 226.
    if (int code = lookup(scan_table, key->scan)) return code;

    if (key->character == ctrl_k || key->character == ctrl_q) {
      bool block = key->character == ctrl_k;
      status_line(block ? "^K  B=begin block,  P=Paste,  Y=Cut,  K=End block"
                        : "^Q  F=Find string,  R=Top of file,  C=End of file");
      std::optional<raw_key> second = platform_read_key();
      if (!second) return key_none;
      int letter = second_key_letter(*second);
      if (int code = block ? lookup(ctrl_k_table, letter) : lookup(ctrl_q_table, letter))
        return code;
      status_line(block ? "Unrecognized block command" : "Unrecognized Quick movement command");
      // Both keys of an unknown pair are used up; the wait starts again with a fresh key.
      continue;
    }
    if (int code = lookup(control_table, key->character)) return code;
    return key->character;
  }
}

namespace {

// True when the terminal is due to be polled again.
bool escape_poll_due() {
  auto now = std::chrono::steady_clock::now();
  if (now - console.last_poll < escape_poll_interval) return false;
  console.last_poll = now;
  return true;
}

}  // namespace

int check_abort_poll() {
  // Reloaded before any return: the next 63 calls of check_abort stay cheap and the 64th comes
  // back here. Left at 0, every call would.
  console.calls_to_clock = escape_clock_stride;
  if (!platform_stdin_is_terminal() || !escape_poll_due()) return 0;
  if (!platform_escape_waiting()) return 0;
  // The flag stays set, so later calls of check_abort return 1 without polling until it is
  // cleared.
  console.abort_flag = 1;
  return 1;
}

namespace {

void on_floating_point_error(int signo, int code) {
  std::printf("Floating point error %d %d \n", signo, code);
  // No case has a break; each relies on fatal_exit not returning.
  switch (code) {
    case FPE_FLTDIV: fatal_exit("Divide by zero \n");
    case FPE_INTDIV: fatal_exit("Interger Divide by zero \n");
    case FPE_FLTOVF:
    case FPE_INTOVF: fatal_exit("Numeric overflow \n");
    default: fatal_exit("Floating point Exit handler called");
  }
}

void on_fatal_signal(int signo, int code) {
  char text[64];
  std::snprintf(text, sizeof text, "Exit handler called %d %d \n", signo, code);
  fatal_exit(text);
}

// Does not end the run: the work in progress continues until the next check_abort sees the flag.
void on_interrupt(int, int) {
  static const char text[] = "Abort key\n";
  if (write(STDOUT_FILENO, text, sizeof text - 1) < 0) {
    // nothing to do: the flag below is what matters
  }
  console.abort_flag = 1;
}

}  // namespace

void console_signal(int signo, int code) {
  if (signo == SIGFPE)
    on_floating_point_error(signo, code);
  else if (signo == SIGINT)
    on_interrupt(signo, code);
  else
    on_fatal_signal(signo, code);
}

void install_handlers() {
  for (int signo : {SIGFPE, SIGABRT, SIGILL, SIGSEGV, SIGTERM, SIGINT})
    platform_catch_signal(signo);
}
