#include "platform/output_file.h"

#include <signal.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <exception>

output_file_state output_file;

namespace {

// Signals whose default action ends the process without a chance to tidy up.
constexpr int ending_signals[] = {SIGTERM, SIGINT, SIGHUP, SIGQUIT};

void on_ending_signal(int signo) {
  output_discard();
  // The handler was reset on entry: raised again, the signal ends the process
  // as it would have, with the same status.
  raise(signo);
}

// Where the run has its own handler (menu mode), that handler ends through
// fatal_exit, which removes the file itself.
void install_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(output_discard);
  std::set_terminate([] {
    output_discard();
    std::abort();
  });
  for (int signo : ending_signals) {
    struct sigaction current {};
    if (sigaction(signo, nullptr, &current) != 0 || current.sa_handler != SIG_DFL) continue;
    struct sigaction action {};
    action.sa_handler = on_ending_signal;
    action.sa_flags = static_cast<int>(SA_RESETHAND);
    sigemptyset(&action.sa_mask);
    sigaction(signo, &action, nullptr);
  }
}

bool is_other_than_regular(const std::string& name) {
  struct stat info {};
  return stat(name.c_str(), &info) == 0 && !S_ISREG(info.st_mode);
}

std::string temporary_name_for(const std::string& name) {
  size_t slash = name.rfind('/');
  std::string folder = slash == std::string::npos ? "" : name.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? name : name.substr(slash + 1);
  return folder + "." + base + "." + std::to_string(getpid()) + ".tmp";
}

}  // namespace

void output_file_reset() {
  output_file.pending = false;
  output_file.final_name.clear();
  output_file.temp_name.clear();
}

std::string output_begin(const std::string& name) {
  output_discard();
  output_file.final_name = name;
  output_file.temp_name.clear();
  if (is_other_than_regular(name)) return name;
  install_cleanup();
  output_file.temp_name = temporary_name_for(name);
  output_file.pending = true;
  return output_file.temp_name;
}

bool output_commit() {
  if (!output_file.pending) return true;
  bool ok = std::rename(output_file.temp_name.c_str(), output_file.final_name.c_str()) == 0;
  if (!ok) {
    int error = errno;
    output_discard();
    errno = error;
    return false;
  }
  output_file.pending = false;
  return true;
}

void output_discard() {
  if (!output_file.pending) return;
  output_file.pending = false;
  unlink(output_file.temp_name.c_str());
}
