#include "harness/e2e.h"

#include <fcntl.h>
#include <grp.h>
#include <gtest/gtest.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <set>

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

}  // namespace

bool e2e_result::has_file(const std::string& name) const { return fs::exists(dir / name); }
std::string e2e_result::file(const std::string& name) const { return read_file(dir / name); }

e2e_result run_vux(const e2e_run& run) {
  e2e_result result;
  result.dir = result.folder.dir();
  const fs::path io = result.dir / ".io";
  fs::create_directories(io);
  for (const auto& [name, text] : run.files) write_file(result.dir / name, text);
  write_file(io / "stdin", run.stdin_text);
  if (run.prepare) run.prepare(result.dir);
  bool drop_privileges = run.unprivileged && geteuid() == 0;
  if (drop_privileges) chmod(result.dir.c_str(), 0755);
  const fs::path start = run.subfolder.empty() ? result.dir : result.dir / run.subfolder;

  std::string binary = run.binary.empty() ? VUX_BINARY : run.binary;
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
    if (drop_privileges &&
        (setgroups(0, nullptr) != 0 || setgid(nobody_id) != 0 || setuid(nobody_id) != 0))
      _exit(127);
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
  int wait_status = 0;
  waitpid(pid, &wait_status, 0);
  result.status = WIFEXITED(wait_status) ? WEXITSTATUS(wait_status) : 128 + WTERMSIG(wait_status);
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
  return result;
}
