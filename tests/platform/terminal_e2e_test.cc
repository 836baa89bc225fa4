// The real binary on a pseudo-terminal: Escape stops it, messages and the
// status line share the screen, and the terminal is left as it was found.
#include <gtest/gtest.h>
#include <pty.h>
#include <sys/wait.h>
#include <termios.h>
#include <unistd.h>
#include <utmp.h>

#include <filesystem>
#include <string>

#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

struct terminal_run {
  int status = -1;
  std::string screen;
  tcflag_t lflag_after = 0;
};

// Runs vux on script in a pseudo-terminal. The keys are typed at once, or,
// when prompt is given, only once the screen shows it: keys typed before the
// program turns echo off are echoed by the terminal at an unknown place.
terminal_run run_on_terminal(const fs::path& dir, const std::string& keys,
                             const std::string& prompt = "") {
  terminal_run result;
  int master = -1;
  int slave = -1;
  if (openpty(&master, &slave, nullptr, nullptr, nullptr) != 0) return result;
  bool typed = false;
  auto type_keys = [&] {
    typed = true;
    return write(master, keys.data(), keys.size()) >= 0;
  };
  // Keys typed at once are in the input before the program starts.
  if (prompt.empty() && !type_keys()) return result;
  pid_t pid = fork();
  if (pid == 0) {
    close(master);
    if (login_tty(slave) != 0 || chdir(dir.c_str()) != 0) _exit(127);
    execl(VUX_BINARY, VUX_BINARY, "fig", static_cast<char*>(nullptr));
    _exit(127);
  }
  close(slave);
  char buffer[4096];
  ssize_t n;
  while ((n = read(master, buffer, sizeof buffer)) > 0) {
    result.screen.append(buffer, static_cast<size_t>(n));
    if (!typed && result.screen.find(prompt) != std::string::npos && !type_keys()) break;
  }
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : -1;
  termios after{};
  if (tcgetattr(master, &after) == 0) result.lflag_after = after.c_lflag;
  close(master);
  return result;
}

// A folder of its own holding the script as fig.vux.
temp_dir script_dir(const std::string& script) {
  temp_dir folder;
  folder.write("fig.vux", script);
  return folder;
}

TEST(Terminal, EscapeStopsCompilingAndTheTerminalIsRestored) {
  temp_dir folder = script_dir("size 10 12\namove 1 1\naline 2 2\n");
  terminal_run r = run_on_terminal(folder.dir(), "\x1b");
  // Stopped after the first compiled line: nothing ran, no page was written.
  EXPECT_EQ(r.status, 1) << r.screen;
  EXPECT_FALSE(fs::exists(folder.path("fig.ps"))) << r.screen;
  EXPECT_TRUE(r.lflag_after & ICANON);
  EXPECT_TRUE(r.lflag_after & ECHO);
}

// The loop would run for minutes: only Escape, noticed while it runs, ends
// the test before its time limit.
TEST(Terminal, EscapeStopsALongLoopWhileItRuns) {
  temp_dir folder = script_dir("size 10 12\nfor i = 1 to 2000000000\nx = i\nnext i\namove 1 1\n");
  terminal_run r = run_on_terminal(folder.dir(), "\x1b", "Running...");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(r.lflag_after & ICANON);
}

TEST(Terminal, AKeyOtherThanEscapeLetsTheRunGoOn) {
  temp_dir folder = script_dir("size 10 12\namove 1 1\naline 2 2\n");
  terminal_run r = run_on_terminal(folder.dir(), "q");
  EXPECT_EQ(r.status, 0) << r.screen;
  EXPECT_TRUE(fs::exists(folder.path("fig.ps"))) << r.screen;
  EXPECT_TRUE(r.lflag_after & ICANON);
}

TEST(Terminal, MessagesTakeTheStatusLineOffAndItComesBackBelowThem) {
  temp_dir folder = script_dir("size 10 12\nfoo\n");
  terminal_run r = run_on_terminal(folder.dir(), "y", "Abort (Y/N)");
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(
      r.screen.find(
          "\rKVUX V3.3b,  Compiling...\x1b[K\r\x1b[K=== foo\r\n\rKVUX V3.3b,  Compiling...\x1b[K"),
      std::string::npos)
      << r.screen;
}

}  // namespace
