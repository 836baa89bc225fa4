/*
 * Runs scripts through the whole program inside this process and has Ghostscript render the
 * figures they leave. The first fuzz_setup call builds a temporary folder and moves into it, and
 * the other steps find their files through the shared fuzz record. fuzz_run_script resets the
 * program before and after a run and catches the exception that stands for a fatal exit.
 * fuzz_render_or_abort then skips figures it has met before and aborts on a refusal, apart from
 * the tolerated number failures.
 */
#include "harness.h"

#include <fcntl.h>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iterator>
#include <set>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/driver.h"
#include "driver/program_reset.h"
#include "driver/source.h"
#include "driver/wiring.h"
#include "interpreter/executor.h"

extern char** environ;

fuzz_workspace fuzz;

namespace {

namespace fs = std::filesystem;

// Thrown by the fatal-exit end so that one input's fatal exit ends only its run.
struct fatal_exit_reached {};

// fuzz_setup installs this as the fatal end, and the throw unwinds to the catch in
// fuzz_run_script.
void leave_by_exception() { throw fatal_exit_reached{}; }

// Registered with atexit. The error_code keeps a failed removal from throwing during exit.
// std::abort runs no atexit handlers, so the folder stays behind after a finding.
void remove_workspace() {
  std::error_code ignored;
  if (!fuzz.dir.empty()) fs::remove_all(fuzz.dir, ignored);
}

// Figures already rendered, by their contents: the same figure again needs no
// second Ghostscript run.
std::set<size_t>& rendered_figures() {
  static std::set<size_t> seen;
  return seen;
}

bool holds_non_finite(const std::string& figure) {
  for (const char* word : {"nan", "inf", "NAN", "INF"}) {
    size_t at = figure.find(word);
    while (at != std::string::npos) {
      // The word counts only where a number could begin: "-inf" after a space matches, while
      // "(inf" does not.
      bool starts = at == 0 || figure[at - 1] == ' ' || figure[at - 1] == '-' ||
                    figure[at - 1] == '[' || figure[at - 1] == '\n';
      if (starts) return true;
      at = figure.find(word, at + 1);
    }
  }
  return false;
}

// Ghostscript on path; its messages go to log. True when it reported no error.
bool ghostscript_accepts(const std::string& path, bool eps_mode, const std::string& log) {
  // The timeout command ends a run that takes longer than 60 seconds with a non-zero status, so a
  // figure that hangs Ghostscript is treated as refused.
  std::vector<std::string> args = {"timeout",   "60",
                                   "gs",        "-q",
                                   "-dSAFER",   "-dBATCH",
                                   "-dNOPAUSE", "-sDEVICE=pgmraw",
                                   "-r20",      "-sOutputFile=/dev/null"};
  if (eps_mode) args.push_back("-dEPSCrop");
  args.push_back(path);
  std::vector<char*> argv;
  // These pointers lead into the strings of args, which must not change until the child has been
  // spawned.
  for (std::string& a : args) argv.push_back(a.data());
  argv.push_back(nullptr);
  posix_spawn_file_actions_t actions;
  posix_spawn_file_actions_init(&actions);
  posix_spawn_file_actions_addopen(&actions, 0, "/dev/null", O_RDONLY, 0);
  posix_spawn_file_actions_addopen(&actions, 1, log.c_str(), O_WRONLY | O_CREAT | O_TRUNC, 0644);
  // File actions run in the order they were added, so descriptor 1 is already the log when
  // standard error is made a copy of it.
  posix_spawn_file_actions_adddup2(&actions, 1, 2);
  pid_t child = 0;
  int spawned = posix_spawnp(&child, "timeout", &actions, nullptr, argv.data(), environ);
  posix_spawn_file_actions_destroy(&actions);
  if (spawned != 0) {
    std::fprintf(stderr, "fuzz: cannot start Ghostscript\n");
    std::abort();
  }
  int status = 0;
  waitpid(child, &status, 0);
  std::string said = fuzz_read(log);
  // A zero exit status is not enough: the figure is also refused when the log contains "Error".
  return WIFEXITED(status) && WEXITSTATUS(status) == 0 && said.find("Error") == std::string::npos;
}

void keep_known_finding(const std::string& figure, const std::string& said) {
  ++fuzz.known;
  fs::path folder = fs::path(fuzz.data_source) / "known-findings";
  std::error_code ignored;
  fs::create_directories(folder, ignored);
  // The name comes from a hash of the contents, so meeting the same figure in a later session
  // overwrites its files instead of adding more.
  std::string stem = (folder / std::to_string(std::hash<std::string>{}(figure))).string();
  std::ofstream(stem + ".ps", std::ios::binary) << figure;
  std::ofstream(stem + ".log", std::ios::binary) << said;
}

constexpr std::string_view file_marker = "!FILE ";
constexpr size_t max_file_name = 24;

// A part of the input under one of these names would overwrite the script, the answer or a result
// of the run itself.
bool own_file(std::string_view name) {
  for (std::string_view own : {"in.vux", "out.ps", "out.eps", "gs.log", "answer.txt"})
    if (name == own) return true;
  return false;
}

bool usable_file_name(std::string_view name) {
  if (name.empty() || name.size() > max_file_name || name[0] == '.' || own_file(name)) return false;
  // No slash is allowed, which together with the ban on a leading dot keeps the name inside the
  // working folder.
  for (char c : name)
    if (!((c >= 'a' && c <= 'z') || (c >= '0' && c <= '9') || c == '_' || c == '.' || c == '-'))
      return false;
  return true;
}

// Where the next "!FILE " line starts in input, from at on; npos when none.
size_t next_marker(std::string_view input, size_t at) {
  // Here at must be the start of a line: the marker is tested there and then after each newline,
  // so "!FILE " in the middle of a line does not count.
  while (at < input.size()) {
    if (input.substr(at, file_marker.size()) == file_marker) return at;
    size_t end = input.find('\n', at);
    if (end == std::string_view::npos) break;
    at = end + 1;
  }
  return std::string_view::npos;
}

// The files the last input wrote beside its script.
std::vector<std::string>& extra_files() {
  static std::vector<std::string> names;
  return names;
}

}  // namespace

void fuzz_setup() {
  if (!fuzz.dir.empty()) return;
  fuzz.data_source = VUX_FUZZ_DATA_DIR;
  std::string base = fuzz.data_source + "/fuzz-work-XXXXXX";
  // mkdtemp replaces the X characters in place, so base holds the real folder name afterwards.
  if (!mkdtemp(base.data())) std::abort();
  fuzz.dir = base + "/";
  std::atexit(remove_workspace);
  fs::copy(fuzz.data_source + "/font", fuzz.dir + "font", fs::copy_options::recursive);
  fs::copy(fuzz.data_source + "/exe", fuzz.dir + "exe", fs::copy_options::recursive);
  if (chdir(fuzz.dir.c_str()) != 0) std::abort();
  if (!std::freopen("/dev/null", "w", stdout)) std::abort();
  fuzz_write("answer.txt", "n\n");
  msg_test_seams.fatal_end = leave_by_exception;
}

std::string fuzz_path(const std::string& name) { return fuzz.dir + name; }

void fuzz_write(const std::string& name, std::string_view bytes) {
  std::ofstream out(fuzz_path(name), std::ios::binary | std::ios::trunc);
  out.write(bytes.data(), static_cast<std::streamsize>(bytes.size()));
}

std::string fuzz_read(const std::string& name) {
  // Full paths, such as the figure's, are read as they stand, and other names are taken inside the
  // folder. A file that cannot be opened gives an empty string.
  std::ifstream in(name[0] == '/' ? name : fuzz_path(name), std::ios::binary);
  return std::string(std::istreambuf_iterator<char>(in), std::istreambuf_iterator<char>());
}

std::string_view fuzz_split_files(std::string_view input) {
  fuzz_setup();
  std::error_code ignored;
  for (const std::string& name : extra_files()) fs::remove(fuzz_path(name), ignored);
  extra_files().clear();
  size_t marker = next_marker(input, 0);
  // Without a marker the count is npos, and the whole input is the script. For "a\n!FILE b.dat\n1
  // 2\n" the marker is at 2, the name starts at 8 and the body at 14. The returned view points
  // into input, which must outlive it.
  std::string_view script = input.substr(0, marker);
  while (marker != std::string_view::npos) {
    size_t name_at = marker + file_marker.size();
    size_t line_end = input.find('\n', name_at);
    std::string_view name = input.substr(name_at, line_end - name_at);
    size_t body_at = line_end == std::string_view::npos ? input.size() : line_end + 1;
    // Moves on before the name is checked, so that a dropped part still leads to the next one.
    marker = next_marker(input, body_at);
    if (!usable_file_name(name)) continue;
    fuzz_write(std::string(name), input.substr(body_at, marker - body_at));
    extra_files().emplace_back(name);
  }
  return script;
}

std::string fuzz_run_script(std::string_view script, bool eps_mode) {
  fuzz_setup();
  std::string figure = fuzz_path(eps_mode ? "out.eps" : "out.ps");
  std::error_code ignored;
  // A figure left by an earlier input would otherwise pass the existence test at the end.
  fs::remove(figure, ignored);
  fuzz_write("in.vux", script);
  // Reopened for each run, so that the answer is read from its beginning again.
  if (!std::freopen(fuzz_path("answer.txt").c_str(), "r", stdin)) std::abort();

  program_reset();
  mem_reserve();
  settings.exe_dir = fuzz.dir;
  settings.paper_size = 3;
  settings.eps_mode = eps_mode;
  settings.out_name = figure;
  settings.script_name = fuzz_path("in.vux");
  settings.file_given = true;
  install_hooks();
  bool completed = true;
  try {
    textexpand(source_initial_capacity);
    load_script(settings.script_name);
    run_set_line_budget(fuzz_line_budget);
    compile_and_run();
  } catch (const fatal_exit_reached&) {
    completed = false;
  }
  // Reached after a fatal exit too, so a run that stopped halfway leaves no state for the next
  // input.
  program_reset();
  std::fflush(stdout);
  return completed && fs::exists(figure) ? figure : std::string();
}

void fuzz_render_or_abort(const std::string& path, bool eps_mode) {
  std::string figure = fuzz_read(path);
  // Only hashes are kept. insert reports false for one already present, and the figure is then
  // neither rendered nor counted again.
  if (!rendered_figures().insert(std::hash<std::string>{}(figure)).second) return;
  ++fuzz.rendered;
  std::string log = fuzz_path("gs.log");
  if (ghostscript_accepts(path, eps_mode, log)) return;
  std::string said = fuzz_read(log);
  bool numbers_kind = holds_non_finite(figure) || said.find("limitcheck") != std::string::npos;
  // Setting the variable to any value, even an empty one, turns the tolerance off.
  if (numbers_kind && !std::getenv("VUX_FUZZ_STRICT")) {
    keep_known_finding(figure, said);
    return;
  }
  std::fprintf(stderr, "fuzz: Ghostscript refused the figure:\n%s\n", said.c_str());
  std::abort();
}

void fuzz_run_and_render(std::string_view script, bool eps_mode) {
  std::string figure = fuzz_run_script(script, eps_mode);
  if (!figure.empty()) fuzz_render_or_abort(figure, eps_mode);
}
