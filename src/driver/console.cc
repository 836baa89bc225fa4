#include "driver/console.h"

#include <unistd.h>

#include <cctype>
#include <cstdarg>
#include <cstdio>
#include <cstdlib>

#include "driver/settings.h"
#include "driver/source.h"
#include "platform/platform.h"

message_state msg;
console_state console;

namespace {

std::string echo_from_source_buffer(int line) { return std::string(line_text(line)); }

msg_echo_source echo_source = echo_from_source_buffer;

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

constexpr key_entry ctrl_k_table[] = {
    {'b', 212}, {'v', 217}, {'k', 215}, {'c', 214}, {'y', 213}, {'u', 216}, {'p', 216},
    {'r', 224}, {'w', 225}, {'m', 237}, {'l', 234}, {'d', 236}, {'s', 233}, {'x', 235},
};

constexpr key_entry ctrl_q_table[] = {{'f', 229}, {'c', 209}, {'r', 210}};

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
  if (c < 32) c += 0x60;
  return std::tolower(c);
}

std::string vformat(const char* format, va_list args) {
  char small[256];
  va_list copy;
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

void msg_set_echo_source(msg_echo_source source) {
  echo_source = source ? source : echo_from_source_buffer;
}

void msg_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  if (text.size() > msg_max_text) text.resize(msg_max_text);

  std::string out;
  if (msg.new_message == 0) {
    ++msg.count;
    if (msg.line != msg.last_echoed && settings.trace_on == 0)
      msg_emit("=== " + echo_source(msg.line) + "\n");
    msg.last_echoed = msg.line;
    out = std::to_string(msg.line) + ": ";
    msg.new_message = 1;
  }
  out += text;
  msg_emit(out);
}

void msg_emit(std::string_view text) {
  if (text.size() + msg.pending.size() > msg_max_pending) msg.pending.clear();
  msg.pending.append(text);
  size_t end;
  while ((end = msg.pending.find('\n')) != std::string::npos) {
    msg.new_message = 0;
    platform_status_hide();
    write_stdout(std::string_view(msg.pending).substr(0, end + 1));
    platform_status_show();
    msg.pending.erase(0, end + 1);
  }
}

void msg_reset() {
  msg = message_state{};
  console.abort_flag = 0;
}

void status_line(std::string_view text) {
  if (console.aborting) return;
  console.status_shown = true;
  platform_status_write(text);
}

int read_key() {
  for (;;) {
    std::optional<raw_key> key = platform_read_key();
    if (!key) return key_none;
    if (key->scan == alt_x_scan && key->alt) return alt_x_code;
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
      continue;
    }
    if (int code = lookup(control_table, key->character)) return code;
    return key->character;
  }
}

int check_abort() {
  if (console.abort_flag) return 1;
  if (!platform_escape_waiting()) return 0;
  console.abort_flag = 1;
  return 1;
}

void fatal_exit(std::string_view text) {
  if (platform_stdout_is_terminal()) platform_sleep_ms(1000);
  console.aborting = true;
  platform_status_finish();
  platform_clear_screen();
  std::string shown(text);
  std::printf("\n\n\n\n %s \nVux is aborting, Attempting to save file in abort.vux\n",
              shown.c_str());
  settings.script_name = "abort.vux";
  std::printf("File is now saved (hopefully)\n");
  if (shown.find("alloc") != std::string::npos || shown.find("Init") != std::string::npos) {
    std::printf("\nVUX is short of memory!!\n\n");
    std::printf("If you are using very large datasets you should try\n");
    std::printf("the BIGFILE option, otherwise you probably have too\n");
    std::printf("many memory resident programs on your pc and to make VUX work\n");
    std::printf("you should remove these from your CONFIG.SYS and AUTOEXEC.BAT\n");
    std::printf("\n  (make coppies of these files before altering them)\n");
  }
  std::fflush(stdout);
  std::fflush(stderr);
  platform_restore_terminal();
  // No atexit handlers or destructors: this may run inside a signal handler.
  _exit(1);
}

namespace {

void on_floating_point_error(int signo, int code) {
  std::printf("Floating point error %d %d \n", signo, code);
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

void on_interrupt(int, int) {
  static const char text[] = "Abort key\n";
  if (write(STDOUT_FILENO, text, sizeof text - 1) < 0) {
    // nothing to do: the flag below is what matters
  }
  console.abort_flag = 1;
}

}  // namespace

void install_handlers() {
  platform_on_signal(SIGFPE, on_floating_point_error);
  for (int signo : {SIGABRT, SIGILL, SIGSEGV, SIGTERM}) platform_on_signal(signo, on_fatal_signal);
  platform_on_signal(SIGINT, on_interrupt);
}
