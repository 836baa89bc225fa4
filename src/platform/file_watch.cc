/*
 * Runs a job in a forked child while reading the records it sends through a pipe, and sleeps on
 * inotify until a watched name changes. Both waits go through wait_for, where the held signals are
 * let in; their handler only sets stop.requested, which the loops around the waits test.
 * watch_hold_stop_signals has to run before either wait, since it fills the mask they use. A
 * change_watch is opened first, then given its files, then drained or waited on.
 */
#include "platform/file_watch.h"

#include <fcntl.h>
#include <poll.h>
#include <signal.h>
#include <strings.h>
#include <sys/inotify.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>

#include "platform/platform.h"

namespace {

struct stop_state {
  volatile sig_atomic_t requested = 0;
  bool held = false;
  sigset_t unblocked{};  // the mask the program started with
};

stop_state stop;

void on_stop_signal(int) { stop.requested = 1; }

// Waits for fds with the stop signals let through; -1 with EINTR when one came.
int wait_for(pollfd* fds, nfds_t count, int timeout_ms) {
  // 1500 ms becomes 1 s and 500000000 ns; a negative timeout waits without limit.
  timespec timeout{timeout_ms / 1000, (timeout_ms % 1000) * 1000000L};
  // ppoll changes the mask and sleeps in one step, so a signal that comes after the caller tested
  // stop.requested still interrupts the wait.
  return ppoll(fds, count, timeout_ms < 0 ? nullptr : &timeout, &stop.unblocked);
}

void restore_signals() {
  // The default actions return before the mask opens, so a signal already pending in the child
  // ends it instead of setting its copy of the flag.
  for (int signo : platform_ending_signals) signal(signo, SIG_DFL);
  sigprocmask(SIG_SETMASK, &stop.unblocked, nullptr);
}

[[noreturn]] void be_the_child(const std::function<int(int)>& job, int log_fd) {
  restore_signals();
  int status = job(log_fd);
  std::fflush(stdout);
  std::fflush(stderr);
  std::exit(status);
}

// Reads what the child sends until it closes its end; passes a stop on once.
std::string read_records(int fd, pid_t child) {
  std::string records;
  bool passed_on = false;
  char buffer[4096];
  for (;;) {
    if (stop.requested && !passed_on) {
      kill(child, SIGINT);
      passed_on = true;
    }
    pollfd p{fd, POLLIN, 0};
    if (wait_for(&p, 1, -1) < 0) {
      if (errno == EINTR) continue;
      break;
    }
    ssize_t n = read(fd, buffer, sizeof buffer);
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) break;
    records.append(buffer, static_cast<size_t>(n));
  }
  return records;
}

int wait_status_of(pid_t child) {
  int wait_status = 0;
  while (waitpid(child, &wait_status, 0) < 0)
    if (errno != EINTR) return 1;
  // An exit with 3 gives 3; an end by SIGINT, signal 2, gives 130.
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  if (slash == std::string::npos) return ".";
  // "a/b.tex" gives "a", "/b.tex" gives "/" and "b.tex" gives ".".
  return slash == 0 ? "/" : path.substr(0, slash);
}

std::string name_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

constexpr uint32_t change_events = IN_CLOSE_WRITE | IN_MOVED_TO | IN_CREATE;

// Reads the waiting events; true when one names a watched file.
bool read_events(change_watch& w) {
  alignas(inotify_event) char buffer[16 * (sizeof(inotify_event) + NAME_MAX + 1)];
  bool changed = false;
  for (;;) {
    ssize_t n = read(w.fd, buffer, sizeof buffer);
    // The descriptor does not block, so read fails once the queue is empty; a match does not end
    // the loop early, which leaves no old events behind.
    if (n <= 0) return changed;
    for (ssize_t at = 0; at < n;) {
      const auto* event = reinterpret_cast<const inotify_event*>(buffer + at);
      // Records differ in length, as len counts the name with its padding; stepping on here keeps
      // the continues below from looping forever.
      at += static_cast<ssize_t>(sizeof(inotify_event) + event->len);
      if (!(event->mask & change_events) || event->len == 0) continue;
      auto names = w.names.find(event->wd);
      if (names == w.names.end()) continue;
      for (const std::string& name : names->second)
        if (strcasecmp(name.c_str(), event->name) == 0) changed = true;
    }
  }
}

}  // namespace

void watch_hold_stop_signals() {
  if (stop.held) return;
  stop.held = true;
  sigset_t blocked;
  sigemptyset(&blocked);
  for (int signo : platform_ending_signals) sigaddset(&blocked, signo);
  sigprocmask(SIG_BLOCK, &blocked, &stop.unblocked);
  // The waits and the child must receive these signals even if the program was started with them
  // blocked.
  for (int signo : platform_ending_signals) sigdelset(&stop.unblocked, signo);
  struct sigaction action {};
  action.sa_handler = on_stop_signal;
  sigemptyset(&action.sa_mask);
  for (int signo : platform_ending_signals) sigaction(signo, &action, nullptr);
}

bool watch_stop_requested() { return stop.requested != 0; }

child_outcome watch_run_child(const std::function<int(int)>& job) {
  child_outcome outcome;
  int ends[2];
  if (pipe2(ends, O_CLOEXEC) != 0) return outcome;
  // Text still buffered at the fork would be printed by both processes.
  std::fflush(stdout);
  std::fflush(stderr);
  pid_t child = fork();
  if (child < 0) {
    close(ends[0]);
    close(ends[1]);
    return outcome;
  }
  if (child == 0) {
    close(ends[0]);
    be_the_child(job, ends[1]);
  }
  // While the parent holds a write end, read_records would never see the end of the pipe.
  close(ends[1]);
  // Reading comes before waiting: a child blocked on a full pipe would never exit.
  outcome.records = read_records(ends[0], child);
  close(ends[0]);
  outcome.status = wait_status_of(child);
  return outcome;
}

file_stamp file_stamp_of(const std::string& path) {
  struct stat info {};
  // Two stamps of a missing file compare equal.
  if (stat(path.c_str(), &info) != 0) return {};
  return {true, info.st_dev, info.st_ino, info.st_size,
          static_cast<int64_t>(info.st_mtim.tv_sec) * 1000000000 + info.st_mtim.tv_nsec};
}

bool change_watch_open(change_watch& w) {
  w.fd = inotify_init1(IN_NONBLOCK | IN_CLOEXEC);
  return w.fd >= 0;
}

void change_watch_close(change_watch& w) {
  if (w.fd >= 0) close(w.fd);
  w = change_watch{};
}

std::vector<unwatched_file> change_watch_files(change_watch& w,
                                               const std::vector<std::string>& paths) {
  std::vector<unwatched_file> unwatched;
  std::map<int, std::vector<std::string>> names;
  for (const std::string& path : paths) {
    // The same folder under two spellings is one watch: the system knows it by its inode.
    int wd = inotify_add_watch(w.fd, folder_of(path).c_str(), change_events | IN_ONLYDIR);
    if (wd >= 0)
      names[wd].push_back(name_of(path));
    else
      unwatched.push_back({path, errno});
  }
  // Old watches go only after the new ones are added, so a folder in both lists is watched without
  // a gap.
  for (const auto& [wd, old] : w.names)
    if (!names.contains(wd)) inotify_rm_watch(w.fd, wd);
  w.names = std::move(names);
  return unwatched;
}

void change_watch_drain(change_watch& w) { read_events(w); }

bool change_watch_wait(change_watch& w, int quiet_ms) {
  bool changed = false;
  while (!stop.requested) {
    pollfd p{w.fd, POLLIN, 0};
    int ready = wait_for(&p, 1, changed ? quiet_ms : -1);
    if (ready < 0) {
      if (errno == EINTR) continue;
      return false;
    }
    if (ready == 0) return true;  // quiet since the last change
    // read_events stands first so that it runs even when changed is set; unread events would make
    // the next wait return at once. With quiet_ms 100, events at 0 and 60 ms end the wait near
    // 160.
    changed = read_events(w) || changed;
  }
  return false;
}
