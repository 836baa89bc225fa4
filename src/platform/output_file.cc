#include "platform/output_file.h"

#include <fcntl.h>
#include <linux/magic.h>
#include <sys/random.h>
#include <sys/stat.h>
#include <sys/vfs.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <ctime>
#include <exception>

#include "platform/platform.h"
#include "platform/run_program.h"

output_file_state output_file;

namespace {

// Links followed from one name before it counts as a loop, as the system counts.
constexpr int max_link_hops = 40;
// Names tried for one temporary file before giving up.
constexpr int max_temp_tries = 100;
// Room kept in a file name (255 bytes) for the dots and the unpredictable part.
constexpr size_t max_temp_base = 200;
// The unpredictable part: 12 characters of 36, about 62 bits.
constexpr size_t temp_part_length = 12;
constexpr std::string_view temp_part_alphabet = "abcdefghijklmnopqrstuvwxyz0123456789";

pending_output& slot_ref(output_slot slot) { return output_file.slots[static_cast<int>(slot)]; }

// Everything up to and including the last "/"; empty for a name in the current folder.
std::string folder_of(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? std::string() : path.substr(0, slash + 1);
}

std::string file_part(const std::string& path) {
  size_t slash = path.rfind('/');
  return slash == std::string::npos ? path : path.substr(slash + 1);
}

uint64_t mix(uint64_t x) {
  x += 0x9e3779b97f4a7c15ull;
  x = (x ^ (x >> 30)) * 0xbf58476d1ce4e5b9ull;
  x = (x ^ (x >> 27)) * 0x94d049bb133111ebull;
  return x ^ (x >> 31);
}

std::string random_part() {
  unsigned char bytes[temp_part_length];
  if (getrandom(bytes, sizeof bytes, GRND_NONBLOCK) != static_cast<ssize_t>(sizeof bytes)) {
    // Without the system's generator: the clock, the process and a count.
    static uint64_t count = 0;
    timespec now{};
    clock_gettime(CLOCK_REALTIME, &now);
    uint64_t state =
        mix(static_cast<uint64_t>(now.tv_nsec) ^ (static_cast<uint64_t>(now.tv_sec) << 20) ^
            (static_cast<uint64_t>(getpid()) << 40) ^ ++count);
    for (unsigned char& b : bytes) {
      state = mix(state);
      b = static_cast<unsigned char>(state);
    }
  }
  std::string part;
  for (unsigned char b : bytes) part += temp_part_alphabet[b % temp_part_alphabet.size()];
  return part;
}

void end_outputs() {
  // The program writing a copy goes first, so it cannot write on.
  platform_end_running_program();
  output_discard_all();
}

void install_cleanup() {
  static bool installed = false;
  if (installed) return;
  installed = true;
  std::atexit(output_discard_all);
  std::set_terminate([] {
    output_discard_all();
    std::abort();
  });
  platform_on_ending_signals(end_outputs);
}

// The system's rule for links in shared folders such as /tmp, which a
// resolution done here would otherwise step round.
bool may_follow(const std::string& folder, const struct stat& link) {
  struct stat info {};
  if (stat(folder.empty() ? "." : folder.c_str(), &info) != 0) return true;
  bool shared = (info.st_mode & S_ISVTX) && (info.st_mode & S_IWOTH);
  return !shared || link.st_uid == geteuid() || link.st_uid == info.st_uid;
}

// The links of /proc (/dev/stdout leads to /proc/self/fd/1) stand for open
// files, not for names: what they lead to is written as it is.
bool in_proc(const std::string& folder) {
  struct statfs info {};
  return statfs(folder.empty() ? "." : folder.c_str(), &info) == 0 &&
         info.f_type == PROC_SUPER_MAGIC;
}

struct resolved_target {
  output_way way = output_way::replace;
  std::string path;
  int error = 0;
};

// Follows the links of name to the file an output of it replaces or writes.
resolved_target resolve_target(const std::string& name) {
  resolved_target t{output_way::replace, name, 0};
  for (int hops = 0;; ++hops) {
    struct stat info {};
    if (lstat(t.path.c_str(), &info) != 0) {
      if (errno != ENOENT) t.error = errno;
      return t;
    }
    if (!S_ISLNK(info.st_mode)) {
      if (!S_ISREG(info.st_mode)) t.way = output_way::direct;
      return t;
    }
    std::string folder = folder_of(t.path);
    if (hops == max_link_hops) {
      t.error = ELOOP;
      return t;
    }
    if (in_proc(folder)) {
      t.way = output_way::direct;
      return t;
    }
    if (!may_follow(folder, info)) {
      t.error = EACCES;
      return t;
    }
    std::string target(static_cast<size_t>(info.st_size > 0 ? info.st_size : 255) + 1, '\0');
    ssize_t n = readlink(t.path.c_str(), target.data(), target.size());
    if (n < 0 || static_cast<size_t>(n) >= target.size()) {
      t.error = n < 0 ? errno : ENAMETOOLONG;
      return t;
    }
    target.resize(static_cast<size_t>(n));
    t.path = !target.empty() && target[0] == '/' ? target : folder + target;
  }
}

// A device, a FIFO or an open file of /proc; a regular file starts empty.
int open_direct(const std::string& path) {
  int fd = open(path.c_str(), O_WRONLY | O_NOCTTY | O_CLOEXEC);
  if (fd < 0) return -1;
  struct stat info {};
  if (fstat(fd, &info) == 0 && S_ISREG(info.st_mode) && ftruncate(fd, 0) != 0) {
    int error = errno;
    close(fd);
    errno = error;
    return -1;
  }
  return fd;
}

int counted_failure(int error) {
  ++output_file.failures;
  errno = error;
  return -1;
}

}  // namespace

void output_file_reset() {
  for (pending_output& out : output_file.slots) {
    out.pending = 0;
    out.final_name.clear();
    out.temp_name.clear();
    out.way = output_way::replace;
  }
  output_file.failures = 0;
}

bool output_names_stdout(const std::string& name) {
  if (name == "-") return true;
  struct stat named {
  }, out{};
  if (stat(name.c_str(), &named) != 0 || fstat(STDOUT_FILENO, &out) != 0) return false;
  // A terminal or /dev/null is written as it is; a file or a pipe would get
  // the messages mixed into the figure.
  return named.st_dev == out.st_dev && named.st_ino == out.st_ino && !S_ISCHR(out.st_mode);
}

bool output_claim_stdout(const std::string& name) {
  std::fflush(stdout);
  int kept = fcntl(STDOUT_FILENO, F_DUPFD_CLOEXEC, 3);
  if (kept < 0) return false;
  if (dup2(STDERR_FILENO, STDOUT_FILENO) < 0) {
    int error = errno;
    close(kept);
    errno = error;
    return false;
  }
  output_file.stdout_fd = kept;
  output_file.stdout_name = name;
  return true;
}

int create_temporary_beside(const std::string& path, std::string& temp_name,
                            temp_name_source source) {
  std::string base = file_part(path);
  if (base.size() > max_temp_base) base.resize(max_temp_base);
  std::string stem = folder_of(path) + "." + base + ".";
  for (int tries = 0; tries < max_temp_tries; ++tries) {
    std::string candidate = stem + (source ? source() : random_part()) + ".tmp";
    int fd = open(candidate.c_str(),
                  O_WRONLY | O_CREAT | O_EXCL | O_NOFOLLOW | O_NOCTTY | O_CLOEXEC, 0666);
    if (fd >= 0) {
      temp_name = candidate;
      return fd;
    }
    if (errno != EEXIST) return -1;
  }
  errno = EEXIST;
  return -1;
}

int output_begin(output_slot slot, const std::string& name) {
  output_discard(slot);
  install_cleanup();
  pending_output& out = slot_ref(slot);
  out.final_name = name;
  out.temp_name.clear();
  out.way = output_way::replace;
  if (slot == output_slot::figure && output_file.stdout_fd >= 0 &&
      name == output_file.stdout_name) {
    out.way = output_way::standard_output;
    int fd = fcntl(output_file.stdout_fd, F_DUPFD_CLOEXEC, 0);
    return fd >= 0 ? fd : counted_failure(errno);
  }
  resolved_target target = resolve_target(name);
  out.final_name = target.path;
  out.way = target.way;
  if (target.error != 0) return counted_failure(target.error);
  if (target.way == output_way::direct) {
    int fd = open_direct(target.path);
    return fd >= 0 ? fd : counted_failure(errno);
  }
  // A signal between the file's making and its record would leave it behind.
  ending_signals_held held;
  std::string temp;
  int fd = create_temporary_beside(target.path, temp);
  if (fd < 0) return counted_failure(errno);
  out.temp_name = temp;
  out.pending = 1;
  return fd;
}

const std::string& output_target(output_slot slot) { return slot_ref(slot).final_name; }

output_way output_way_of(output_slot slot) { return slot_ref(slot).way; }

std::string output_temp_name(output_slot slot) {
  const pending_output& out = slot_ref(slot);
  return out.pending ? out.temp_name : std::string();
}

bool output_commit(output_slot slot) {
  pending_output& out = slot_ref(slot);
  if (!out.pending) return true;
  if (std::rename(out.temp_name.c_str(), out.final_name.c_str()) != 0) {
    int error = errno;
    output_discard(slot);
    counted_failure(error);
    return false;
  }
  out.pending = 0;
  return true;
}

void output_discard(output_slot slot) {
  pending_output& out = slot_ref(slot);
  if (!out.pending) return;
  out.pending = 0;
  int error = errno;
  unlink(out.temp_name.c_str());
  errno = error;
}

void output_abandon(output_slot slot) {
  int error = errno;
  output_discard(slot);
  ++output_file.failures;
  errno = error;
}

void output_discard_all() {
  for (int i = 0; i < output_slot_count; ++i) output_discard(static_cast<output_slot>(i));
}

bool output_write_all(int fd, std::string_view bytes) {
  while (!bytes.empty()) {
    ssize_t n = write(fd, bytes.data(), bytes.size());
    if (n < 0 && errno == EINTR) continue;
    if (n <= 0) {
      if (n == 0) errno = EIO;
      return false;
    }
    bytes.remove_prefix(static_cast<size_t>(n));
  }
  return true;
}

int output_failures() { return output_file.failures; }
