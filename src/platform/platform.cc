/*
 * Talks to the terminal, memory and signals through POSIX and Linux calls, keeping its state in a
 * few file-level objects. The first key read or Escape poll on a terminal switches it to raw mode
 * and registers platform_restore_terminal with atexit and as a cleanup for the ending signals.
 * Bytes go from read_byte through read_terminal_key, and a key that platform_escape_waiting meets
 * by chance is parked in term.waiting for the next platform_read_key. The status functions share
 * three fields of term that record what the screen shows.
 */
#include "platform/platform.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <sys/mman.h>
#include <termios.h>
#include <unistd.h>

#include <cctype>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include "platform/hooks.h"

namespace {

struct terminal_state {
  bool saved = false;
  bool raw = false;
  termios original{};
  // A key read while polling for Escape that the next read_key must return.
  std::optional<raw_key> waiting;
  bool status_open = false;
  // Set only while status_open is: the line is erased from the screen but status_text still holds
  // it.
  bool status_hidden = false;
  std::string status_text;
};

terminal_state term;

// Whether standard input, output and error are terminals, asked once each:
// the answer does not change during a run, and asking costs a system call.
std::optional<bool> terminal_answers[3];

// The descriptor is also the array index, so only 0, 1 and 2 may be passed.
bool is_terminal(int fd) {
  std::optional<bool>& answer = terminal_answers[fd];
  if (!answer) answer = isatty(fd) == 1;
  return *answer;
}

// Raw mode lasts from the first key read to the program's end; atexit and the
// default-action signals put the terminal back on every way out.
void enter_raw_mode() {
  if (term.raw || !is_terminal(STDIN_FILENO)) return;
  // A restore clears raw but keeps saved, so the next key read enters raw mode again without
  // saving or registering a second time.
  if (!term.saved) {
    if (tcgetattr(STDIN_FILENO, &term.original) != 0) return;
    term.saved = true;
    std::atexit(platform_restore_terminal);
    platform_on_ending_signals(platform_restore_terminal);
  }
  termios raw = term.original;
  // ISIG stays on, so Ctrl-C still raises its signal. Without ICRNL, Enter arrives as 13, the
  // value platform_read_key also gives for a piped line feed.
  raw.c_lflag &= ~static_cast<tcflag_t>(ICANON | ECHO);
  raw.c_iflag &= ~static_cast<tcflag_t>(ICRNL);
  raw.c_cc[VMIN] = 1;
  raw.c_cc[VTIME] = 0;
  if (tcsetattr(STDIN_FILENO, TCSANOW, &raw) == 0) term.raw = true;
}

bool byte_ready(int timeout_ms) {
  pollfd p{STDIN_FILENO, POLLIN, 0};
  return poll(&p, 1, timeout_ms) > 0 && (p.revents & POLLIN);
}

// Bypasses stdio: bytes held in a FILE buffer would be invisible to the poll in byte_ready.
int read_byte() {
  unsigned char c;
  return read(STDIN_FILENO, &c, 1) == 1 ? c : -1;
}

struct sequence_key {
  const char* text;
  int scan;
};

// Terminal escape sequences of the keys that have PC scan codes.
constexpr sequence_key sequences[] = {
    {"[A", 0x48},   {"[B", 0x50},   {"[C", 0x4D},   {"[D", 0x4B},  {"[H", 0x47},
    {"[F", 0x4F},   {"[1~", 0x47},  {"[4~", 0x4F},  {"[5~", 0x49}, {"[6~", 0x51},
    {"[3~", 0x53},  {"OP", 0x3B},   {"OQ", 0x3C},   {"OR", 0x3D},  {"OS", 0x3E},
    {"[15~", 0x3F}, {"[20~", 0x43}, {"[21~", 0x44}, {"OH", 0x47},  {"OF", 0x4F},
};

// Reads the rest of a key that began with Escape, if more bytes follow at once.
raw_key read_escape_key() {
  raw_key key{27, 0x01, false};
  // Only silence tells a lone Escape from the start of a sequence, so a lone one is reported after
  // about 30 ms.
  if (!byte_ready(30)) return key;
  std::string tail;
  while (tail.size() < 6 && byte_ready(5)) {
    int c = read_byte();
    if (c < 0) break;
    tail.push_back(static_cast<char>(c));
    if (tail.size() == 1 && tail[0] != '[' && tail[0] != 'O') {
      // Escape followed by a plain key is how terminals send Alt.
      int ch = static_cast<unsigned char>(tail[0]);
      return raw_key{ch, (ch == 'x' || ch == 'X') ? 0x2D : 0, true};
    }
    // A letter or ~ ends a sequence, but not as its first byte, or "OP" would stop at "O". "[15~"
    // runs on through the digits and ends at ~.
    if (tail.size() >= 2 && (std::isalpha(static_cast<unsigned char>(c)) || c == '~')) break;
  }
  for (const auto& s : sequences)
    if (tail == s.text) return raw_key{0, s.scan, false};
  // An unknown sequence becomes an empty key, so its bytes do not turn up as typed characters.
  return raw_key{0, 0, false};
}

raw_key read_terminal_key(int first) {
  if (first == 27) return read_escape_key();
  if (first == 127) return raw_key{8, 0x0E, false};
  return raw_key{first, 0, false};
}

}  // namespace

std::string platform_exe_path() {
  std::string path(PATH_MAX, '\0');
  ssize_t n = readlink("/proc/self/exe", path.data(), path.size());
  if (n <= 0) return {};
  path.resize(static_cast<size_t>(n));
  return path;
}

bool platform_stdin_is_terminal() { return is_terminal(STDIN_FILENO); }
bool platform_stdout_is_terminal() { return is_terminal(STDOUT_FILENO); }
bool platform_stderr_is_terminal() { return is_terminal(STDERR_FILENO); }

void platform_status_write(std::string_view text) {
  std::string line;
  if (is_terminal(STDERR_FILENO)) {
    line = "\r";
    line.append(text);
    // Erases to the end of the line, or a shorter text would leave the tail of a longer one
    // showing.
    line += "\x1b[K";
    term.status_open = true;
    term.status_hidden = false;
    term.status_text.assign(text);
  } else {
    line.assign(text);
    line += '\n';
  }
  fflush(stdout);
  fwrite(line.data(), 1, line.size(), stderr);
  fflush(stderr);
}

void platform_status_finish() {
  if (!term.status_open) return;
  term.status_open = false;
  // A hidden line is already erased, so a line feed here would leave an empty line.
  if (term.status_hidden) {
    term.status_hidden = false;
    return;
  }
  fputc('\n', stderr);
  fflush(stderr);
}

void platform_status_hide() {
  if (!term.status_open || term.status_hidden) return;
  fputs("\r\x1b[K", stderr);
  fflush(stderr);
  term.status_hidden = true;
}

void platform_status_show() {
  if (!term.status_open || !term.status_hidden) return;
  fflush(stdout);
  std::string line = "\r" + term.status_text + "\x1b[K";
  fwrite(line.data(), 1, line.size(), stderr);
  fflush(stderr);
  term.status_hidden = false;
}

std::optional<raw_key> platform_read_key() {
  if (term.waiting) {
    raw_key key = *term.waiting;
    term.waiting.reset();
    return key;
  }
  fflush(stdout);
  if (!is_terminal(STDIN_FILENO)) {
    int c = getchar();
    if (c == EOF) return std::nullopt;
    if (c == '\n') c = 13;
    return raw_key{c, 0, false};
  }
  enter_raw_mode();
  int c = read_byte();
  if (c < 0) return std::nullopt;
  return read_terminal_key(c);
}

bool platform_escape_waiting() {
  // There is room for one parked key. While it is taken nothing more is read, so an Escape typed
  // after that key is seen only once platform_read_key has fetched it.
  if (term.waiting || !is_terminal(STDIN_FILENO)) return false;
  enter_raw_mode();
  if (!byte_ready(0)) return false;
  int c = read_byte();
  if (c < 0) return false;
  raw_key key = read_terminal_key(c);
  // The scan code matters: two Escapes in a row come back as character 27 with scan 0 and Alt, and
  // are parked like other keys. A lone Escape is used up here.
  if (key.character == 27 && key.scan == 0x01) return true;
  term.waiting = key;
  return false;
}

long long platform_free_memory() {
  // Read with one system call or two: a page is opened with this question.
  int fd = open("/proc/meminfo", O_RDONLY | O_CLOEXEC);
  if (fd < 0) return -1;
  char text[8192];
  size_t size = 0;
  ssize_t got;
  // One byte is kept free for the terminator that strstr needs.
  while (size < sizeof text - 1 && (got = read(fd, text + size, sizeof text - 1 - size)) > 0)
    size += static_cast<size_t>(got);
  close(fd);
  text[size] = '\0';
  const char* field = std::strstr(text, "MemAvailable:");
  if (!field) return -1;
  char* end = nullptr;
  long long kib = std::strtoll(field + std::strlen("MemAvailable:"), &end, 10);
  // An end that has not moved means no digits were found. The field counts units of 1024 bytes, so
  // 2048 gives 2097152.
  return end == field + std::strlen("MemAvailable:") ? -1 : kib * 1024;
}

void* platform_pages_take(size_t bytes) {
  void* pages = mmap(nullptr, bytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
  return pages == MAP_FAILED ? nullptr : pages;
}

void platform_pages_give_back(void* pages, size_t bytes) {
  if (pages) munmap(pages, bytes);
}

void platform_sleep_ms(int milliseconds) { usleep(static_cast<useconds_t>(milliseconds) * 1000); }

void platform_clear_screen() {
  if (!is_terminal(STDOUT_FILENO)) return;
  fputs("\x1b[2J\x1b[H", stdout);
  fflush(stdout);
}

void platform_restore_terminal() {
  // The raw flag makes a repeated call do nothing, as when both a signal and atexit lead here.
  if (term.saved && term.raw) {
    tcsetattr(STDIN_FILENO, TCSANOW, &term.original);
    term.raw = false;
  }
}

namespace {

constexpr int max_cleanups = 4;

struct ending_state {
  platform_cleanup cleanups[max_cleanups] = {};
  volatile sig_atomic_t count = 0;
  bool installed = false;
};

ending_state ending;

void on_ending_signal(int signo) {
  for (int i = ending.count - 1; i >= 0; --i) ending.cleanups[i]();
  // Blocked until the handler returns, the signal then ends the program with
  // its usual status.
  signal(signo, SIG_DFL);
  raise(signo);
}

void install_ending_handler() {
  if (ending.installed) return;
  ending.installed = true;
  for (int signo : platform_ending_signals) {
    struct sigaction current {};
    // A signal that is ignored or already handled keeps that setting, such as SIGHUP ignored under
    // nohup.
    if (sigaction(signo, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    sigemptyset(&action.sa_mask);
    // Blocks the other ending signals during the handler, so a second one cannot interrupt the
    // cleanups.
    for (int other : platform_ending_signals) sigaddset(&action.sa_mask, other);
    sigaction(signo, &action, nullptr);
  }
}

void dispatch_signal(int signo, siginfo_t* info, void*) {
  platform_restore_terminal();
  platform_hooks.signal(signo, info ? info->si_code : 0);
}
}  // namespace

ending_signals_held::ending_signals_held() {
  sigset_t ending;
  sigemptyset(&ending);
  for (int signo : platform_ending_signals) sigaddset(&ending, signo);
  sigprocmask(SIG_BLOCK, &ending, &before_);
}

// Puts back the exact earlier mask instead of unblocking, so an inner holder leaves an outer one
// in force.
ending_signals_held::~ending_signals_held() { sigprocmask(SIG_SETMASK, &before_, nullptr); }

void platform_on_ending_signals(platform_cleanup cleanup) {
  for (int i = 0; i < ending.count; ++i)
    if (ending.cleanups[i] == cleanup) return;
  if (ending.count < max_cleanups) {
    // The slot is filled before the count rises, because the handler calls each entry below count.
    ending.cleanups[ending.count] = cleanup;
    ending.count = ending.count + 1;
  }
  install_ending_handler();
}

// For an ending signal this replaces on_ending_signal, or makes install_ending_handler skip it
// when called first, so the registered cleanups no longer run by themselves for it. SA_RESTART
// lets an interrupted blocking read of a key carry on.
void platform_catch_signal(int signo) {
  if (signo <= 0 || signo >= NSIG) return;
  struct sigaction action {};
  action.sa_sigaction = dispatch_signal;
  action.sa_flags = SA_SIGINFO | SA_RESTART;
  sigemptyset(&action.sa_mask);
  sigaction(signo, &action, nullptr);
}
