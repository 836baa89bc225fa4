/*
 * Looks up an executable on PATH, starts it with posix_spawn and blocks until it ends.
 * running_child joins the normal path to the signal path: platform_run_program sets it while the
 * ending signals are blocked, and platform_end_running_program, registered as a cleanup, takes it
 * to stop and reap the child. It holds one process number, so one program at a time can be
 * tracked.
 */
#include "platform/run_program.h"

#include <fcntl.h>
#include <signal.h>
#include <spawn.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>

#include "platform/platform.h"

extern char** environ;

namespace {

// The regular-file test is needed because a folder with search permission also passes X_OK.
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

// Spawn attributes that give the program the signal mask this one had
// before it blocked the ending signals.
struct spawn_attributes {
  posix_spawnattr_t attributes{};
  bool ready = false;
  explicit spawn_attributes(const sigset_t& mask) {
    // The flag is required as well: without POSIX_SPAWN_SETSIGMASK the stored mask is not applied.
    ready = posix_spawnattr_init(&attributes) == 0 &&
            posix_spawnattr_setsigmask(&attributes, &mask) == 0 &&
            posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK) == 0;
  }
  ~spawn_attributes() {
    if (ready) posix_spawnattr_destroy(&attributes);
  }
  spawn_attributes(const spawn_attributes&) = delete;
  spawn_attributes& operator=(const spawn_attributes&) = delete;
};

// The program being waited for, read by the signal handler; 0 when none.
volatile sig_atomic_t running_child = 0;

// Polls every 10 ms and reaps the child when it has ended. An error other than EINTR, such as no
// such child, also counts as gone.
bool gone_within(pid_t child, int milliseconds) {
  timespec pause{0, 10 * 1000 * 1000};
  for (int waited = 0; waited <= milliseconds; waited += 10) {
    pid_t got = waitpid(child, nullptr, WNOHANG);
    if (got == child || (got < 0 && errno != EINTR)) return true;
    nanosleep(&pause, nullptr);
  }
  return false;
}

int wait_for(pid_t child) {
  int raw = 0;
  while (waitpid(child, &raw, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  // A child that exits with 3 gives 3; one ended by SIGKILL, signal 9, gives 137.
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
    // Cuts off the entry just taken before any continue, so the loop moves on. "/usr/bin:bin:/bin"
    // tries /usr/bin, passes over bin, then tries /bin.
    folders = colon == std::string_view::npos ? std::string_view{} : folders.substr(colon + 1);
    if (folder.empty() || folder[0] != '/') continue;
    std::string candidate(folder);
    if (candidate.back() != '/') candidate += '/';
    candidate += name;
    if (is_executable_file(candidate)) return candidate;
  }
  return "";
}

program_outcome platform_run_program(const std::string& path, const std::vector<std::string>& args,
                                     int given_fd) {
  program_outcome outcome;
  std::vector<char*> argv;
  argv.reserve(args.size() + 1);
  // The pointers lead into the strings of args, which must stay unchanged until the spawn returns.
  for (const std::string& arg : args) argv.push_back(const_cast<char*>(arg.c_str()));
  argv.push_back(nullptr);

  spawn_actions files;
  if (!files.ready || posix_spawn_file_actions_addopen(&files.actions, STDIN_FILENO, "/dev/null",
                                                       O_RDONLY, 0) != 0) {
    outcome.error = errno ? errno : ENOMEM;
    return outcome;
  }
  // Copied above the low numbers first, so that the copy onto 3 always
  // clears close-on-exec.
  int given_copy = given_fd >= 0 ? fcntl(given_fd, F_DUPFD_CLOEXEC, 10) : -1;
  if (given_fd >= 0 &&
      (given_copy < 0 || posix_spawn_file_actions_adddup2(&files.actions, given_copy, 3) != 0)) {
    outcome.error = errno ? errno : EBADF;
    if (given_copy >= 0) close(given_copy);
    return outcome;
  }
  // Registered on each run; a repeat is dropped, so it takes one cleanup slot.
  platform_on_ending_signals(platform_end_running_program);
  // What this program has buffered must come before anything the other prints.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = 0;
  int failed = 0;
  {
    // Held while the program starts, so that its number is known before a
    // signal can ask for it.
    ending_signals_held held;
    // With the blocked mask inherited, the child would not receive the SIGTERM from
    // platform_end_running_program and would last until SIGKILL.
    spawn_attributes attributes(held.before());
    failed = attributes.ready ? posix_spawn(&child, path.c_str(), &files.actions,
                                            &attributes.attributes, argv.data(), environ)
                              : ENOMEM;
    if (failed == 0) running_child = child;
  }
  if (given_copy >= 0) close(given_copy);
  if (failed != 0) {
    outcome.error = failed;
    return outcome;
  }
  outcome.started = true;
  outcome.status = wait_for(child);
  // Once the child is reaped the system may reuse its number, so it must not stay here for a later
  // signal.
  running_child = 0;
  return outcome;
}

void platform_end_running_program() {
  pid_t child = running_child;
  if (child <= 0) return;
  // Cleared before the kill, so a further call finds nothing to end.
  running_child = 0;
  // The handler may interrupt code that is about to read errno, so the calls below must not change
  // it.
  int saved_errno = errno;
  kill(child, SIGTERM);
  if (!gone_within(child, 2000)) {
    kill(child, SIGKILL);
    while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {}
  }
  errno = saved_errno;
}
