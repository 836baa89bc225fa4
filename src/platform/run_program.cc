#include "platform/run_program.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>

extern char** environ;

namespace {

bool is_executable_file(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISREG(info.st_mode) && access(path.c_str(), X_OK) == 0;
}

// Ends the file actions however the spawn went.
struct spawn_actions {
  posix_spawn_file_actions_t actions{};
  bool ready = false;
  spawn_actions() { ready = posix_spawn_file_actions_init(&actions) == 0; }
  ~spawn_actions() {
    if (ready) posix_spawn_file_actions_destroy(&actions);
  }
  spawn_actions(const spawn_actions&) = delete;
  spawn_actions& operator=(const spawn_actions&) = delete;
};

int wait_for(pid_t child) {
  int raw = 0;
  while (waitpid(child, &raw, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  if (WIFEXITED(raw)) return WEXITSTATUS(raw);
  if (WIFSIGNALED(raw)) return 128 + WTERMSIG(raw);
  return -1;
}

}  // namespace

std::string platform_find_program(std::string_view name) {
  if (name.empty() || name.find('/') != std::string_view::npos) return "";
  const char* path = std::getenv("PATH");
  if (!path) return "";
  std::string_view folders = path;
  while (!folders.empty()) {
    size_t colon = folders.find(':');
    std::string_view folder = folders.substr(0, colon);
    folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate(folder);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return candidate;
  }
  return "";
}

program_outcome platform_run_program(const std::string& path,
                                     const std::vector<std::string>& args) {
  program_outcome outcome;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  spawn_actions files;
  if (!files.ready || posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null",
                                                       O_RDONLY, 0) != 0) {
    outcome.error = errno ? errno : ENOMEM;
    return outcome;
  }
  // What this program has buffered must come before anything the other prints.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = 0;
  int failed = posix_spawn(&child, path.c_str(), &files.actions, nullptr, argv.data(), environ);
  if (failed != 0) {
    outcome.error = failed;
    return outcome;
  }
  outcome.started = true;
  outcome.status = wait_for(child);
  return outcome;
}
