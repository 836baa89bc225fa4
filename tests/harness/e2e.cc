#include "harness/e2e.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <set>
#include <thread>

namespace fs = std::filesystem;

namespace {

// The user and group nobody.
constexpr unsigned nobody_id = 65534;

std::vector<std::string> environment_for(const e2e_run& run) {
  std::vector<std::string> env;
  // A variable the run names replaces the one kept from this process.
  for (const char* keep : {"PATH", "HOME", "LANG", "ASAN_OPTIONS", "UBSAN_OPTIONS", "LSAN_OPTIONS"})
    if (const char* value = std::getenv(keep); value && !run.env.contains(keep))
      env.push_back(std::string(keep) + "=" + value);
  for (const auto& [name, value] : run.env) env.push_back(name + "=" + value);
  return env;
}

// With VUX_E2E_KEEP set to a folder, every run's output streams and written
// files are copied there under the test's name, so that the outputs of two
// builds can be compared file by file.
void keep_outputs(const e2e_result& result) {
  const char* keep = std::getenv("VUX_E2E_KEEP");
  if (!keep || !*keep) return;
  const testing::TestInfo* test = testing::UnitTest::GetInstance()->current_test_info();
  std::string name = test ? std::string(test->test_suite_name()) + "." + test->name() : "unnamed";
  for (char& c : name)
    if (c == '/') c = '_';
  fs::path base = fs::path(keep) / name;
  int n = 0;
  while (fs::exists(base / std::to_string(n))) ++n;
  fs::path to = base / std::to_string(n);
  fs::create_directories(to);
  write_file(to / ".stdout", result.out);
  write_file(to / ".stderr", result.err);
  for (const std::string& file : result.written) {
    fs::create_directories((to / file).parent_path());
    std::error_code ignored;
    fs::copy_file(result.dir / file, to / file, ignored);
  }
}

// The binary and its data folders copied where the user nobody can reach
// them: the build may lie in a folder only its owner may enter. Made once,
// removed when the tests end.
std::string binary_for_nobody(const std::string& binary) {
  static temp_dir copy;
  static std::map<std::string, std::string> copies;
  auto known = copies.find(binary);
  if (known != copies.end()) return known->second;
  fs::path from = fs::path(binary).parent_path();
  fs::path to = copy.dir() / std::to_string(copies.size());
  fs::create_directories(to);
  open_to_nobody(copy.dir());
  open_to_nobody(to);
  std::error_code failed;
  fs::copy_file(binary, to / "vux", failed);
  for (const char* data : {"font", "exe"})
    if (fs::exists(from / data)) fs::copy(from / data, to / data, fs::copy_options::recursive, failed);
  if (failed) ADD_FAILURE() << "cannot copy " << binary << " for nobody: " << failed.message();
  return copies[binary] = (to / "vux").string();
}

}  // namespace

bool become_nobody() {
  if (geteuid() != 0) return true;
  return setgroups(0, nullptr) == 0 && setgid(nobody_id) == 0 && setuid(nobody_id) == 0;
}

void open_to_nobody(const fs::path& folder) {
  if (geteuid() == 0) chmod(folder.c_str(), 0755);
}

bool e2e_result::has_file(const std::string& name) const { return fs::exists(dir / name); }
std::string e2e_result::file(const std::string& name) const { return read_file(dir / name); }

namespace {

// Writes the run's files into dir and its standard input into io.
void lay_out(const e2e_run& run, const fs::path& dir, const fs::path& io) {
  fs::create_directories(io);
  for (const auto& [name, text] : run.files) write_file(dir / name, text);
  write_file(io / "stdin", run.stdin_text);
  if (run.prepare) run.prepare(dir);
}

// Starts the program in dir (or its subfolder), its streams in io; feeds a
// piped standard input whole before returning.
pid_t start_program(const e2e_run& run, const fs::path& dir, const fs::path& io) {
  bool drop_privileges = run.unprivileged && geteuid() == 0;
  if (drop_privileges) chmod(dir.c_str(), 0777);
  const fs::path start = run.subfolder.empty() ? dir : dir / run.subfolder;

  std::string binary = run.binary.empty() ? VUX_BINARY : run.binary;
  if (drop_privileges) binary = binary_for_nobody(binary);
  std::vector<std::string> args{binary};
  args.insert(args.end(), run.args.begin(), run.args.end());
  std::vector<std::string> env = environment_for(run);

  int pipe_ends[2] = {-1, -1};
  if (run.stdin_pipe && pipe2(pipe_ends, O_CLOEXEC) != 0) ADD_FAILURE() << "no pipe";
  pid_t pid = fork();
  if (pid == 0) {
    if (chdir(start.c_str()) != 0) _exit(127);
    std::string in_path = run.stdin_closed ? "/dev/null" : (io / "stdin").string();
    int in = run.stdin_pipe ? pipe_ends[0] : open(in_path.c_str(), O_RDONLY);
    signal(SIGPIPE, SIG_DFL);
    int out = open((io / "stdout").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    int err = open((io / "stderr").c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
    dup2(in, 0);
    dup2(out, 1);
    dup2(err, 2);
    if (run.file_size_limit > 0) {
      // A write past the limit then fails with EFBIG instead of ending the program.
      signal(SIGXFSZ, SIG_IGN);
      rlimit limit{static_cast<rlim_t>(run.file_size_limit),
                   static_cast<rlim_t>(run.file_size_limit)};
      if (setrlimit(RLIMIT_FSIZE, &limit) != 0) _exit(127);
    }
    if (drop_privileges && !become_nobody()) _exit(127);
    std::vector<char*> argv, envp;
    for (auto& a : args) argv.push_back(a.data());
    argv.push_back(nullptr);
    for (auto& e : env) envp.push_back(e.data());
    envp.push_back(nullptr);
    execve(binary.c_str(), argv.data(), envp.data());
    _exit(127);
  }
  if (run.stdin_pipe) {
    // The program may end before reading it all: a refused write, not a signal.
    close(pipe_ends[0]);
    signal(SIGPIPE, SIG_IGN);
    std::string_view rest = run.stdin_text;
    while (!rest.empty()) {
      ssize_t n = write(pipe_ends[1], rest.data(), rest.size());
      if (n <= 0) break;
      rest.remove_prefix(static_cast<size_t>(n));
    }
    close(pipe_ends[1]);
  }
  return pid;
}

int status_of(int wait_status) {
  return WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
}

// The streams, and the files written beside those the run was given.
void collect(const e2e_run& run, const fs::path& io, e2e_result& result) {
  result.out = read_file(io / "stdout");
  result.err = read_file(io / "stderr");
  fs::remove_all(io);
  std::set<std::string> given;
  for (const auto& [name, text] : run.files) given.insert(name);
  for (const auto& entry : fs::recursive_directory_iterator(result.dir)) {
    if (entry.is_symlink() || !entry.is_regular_file()) continue;
    std::string name = fs::relative(entry.path(), result.dir).string();
    if (!given.count(name)) result.written.push_back(name);
  }
  keep_outputs(result);
}

}  // namespace

e2e_result run_vux(const e2e_run& run) {
  e2e_result result;
  result.dir = result.folder.dir();
  const fs::path io = result.dir / ".io";
  lay_out(run, result.dir, io);
  pid_t pid = start_program(run, result.dir, io);
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = status_of(wait_status);
  collect(run, io, result);
  return result;
}

e2e_process::e2e_process(const e2e_run& run) : run_(run) {
  dir = folder_.dir();
  io_ = dir / ".io";
  lay_out(run_, dir, io_);
  pid_ = start_program(run_, dir, io_);
}

e2e_process::~e2e_process() {
  if (pid_ <= 0) return;
  kill(pid_, SIGKILL);
  waitpid(pid_, nullptr, 0);
}

std::string e2e_process::out() const { return read_file(io_ / "stdout"); }
std::string e2e_process::err() const { return read_file(io_ / "stderr"); }

bool e2e_process::wait_until(const std::function<bool()>& done, int timeout_ms) const {
  auto deadline = std::chrono::steady_clock::now() + std::chrono::milliseconds(timeout_ms);
  while (!done()) {
    if (std::chrono::steady_clock::now() > deadline) return false;
    std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  return true;
}

e2e_result e2e_process::stop(int signo, int timeout_ms) {
  e2e_result result;
  if (pid_ > 0) {
    kill(pid_, signo);
    int wait_status = 0;
    bool ended = wait_until([&] { return waitpid(pid_, &wait_status, WNOHANG) == pid_; },
                            timeout_ms);
    if (!ended) {
      kill(pid_, SIGKILL);
      waitpid(pid_, &wait_status, 0);
    }
    result.status = ended ? status_of(wait_status) : -1;
    pid_ = 0;
  }
  result.folder = std::move(folder_);
  result.dir = dir;
  collect(run_, io_, result);
  return result;
}

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}
