#include "driver/watch.h"

#include <cerrno>
#include <climits>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <ctime>
#include <map>
#include <set>
#include <vector>

#include "base/settings.h"
#include "platform/file_log.h"
#include "platform/file_watch.h"

namespace {

std::string clock_text() {
  std::time_t now = std::time(nullptr);
  std::tm local{};
  localtime_r(&now, &local);
  char text[16];
  std::strftime(text, sizeof text, "%H:%M:%S", &local);
  return text;
}

// The files whose change starts a new run: the script and what the run read,
// but not the program's own data, nor a file the run wrote itself (one it
// writes and reads back would otherwise start it again and again).
std::vector<std::string> inputs_of(const std::string& script, const child_outcome& run) {
  std::vector<std::string> written = file_log_parse(run.records, file_use::written);
  std::set<std::string> left_out(written.begin(), written.end());
  left_out.insert(script);
  std::vector<std::string> inputs{script};
  for (const std::string& name : file_log_parse(run.records, file_use::read)) {
    if (left_out.contains(name)) continue;
    if (!settings.exe_dir.empty() && name.starts_with(settings.exe_dir)) continue;
    inputs.push_back(name);
  }
  return inputs;
}

// The inputs, and for a link the file it leads to as well, whose folder is
// where an editor saves it.
std::vector<std::string> watched_paths(const std::vector<std::string>& inputs) {
  std::vector<std::string> paths = inputs;
  for (const std::string& input : inputs) {
    char real[PATH_MAX];
    if (realpath(input.c_str(), real) && input != real) paths.emplace_back(real);
  }
  return paths;
}

std::map<std::string, file_stamp> stamps_of(const std::vector<std::string>& paths) {
  std::map<std::string, file_stamp> stamps;
  for (const std::string& path : paths) stamps[path] = file_stamp_of(path);
  return stamps;
}

// Whether a file known before the run changed while it ran: its events were
// mixed with those of the run's own files and have been let go.
bool changed_since(const std::map<std::string, file_stamp>& before,
                   const std::vector<std::string>& paths) {
  for (const std::string& path : paths) {
    auto known = before.find(path);
    if (known != before.end() && file_stamp_of(path) != known->second) return true;
  }
  return false;
}

// Tells of the files that cannot be watched, but not of a missing folder of
// a file the script reads, which it has reported itself. False when the
// script itself cannot be watched: nothing would ever start a run.
bool report_unwatched(const std::string& script, const std::vector<unwatched_file>& unwatched) {
  bool script_watched = true;
  for (const unwatched_file& u : unwatched) {
    bool is_script = u.path == script;
    if (is_script) script_watched = false;
    if (is_script || u.error != ENOENT)
      std::printf("Unable to watch {%s}: %s \n", u.path.c_str(), std::strerror(u.error));
  }
  std::fflush(stdout);
  return script_watched;
}

std::string outcome_text(int status, const std::string& figure) {
  if (status == 0) return figure + " written";
  if (status == 1) return "nothing written (status 1), an earlier " + figure + " stays as it was";
  if (status == 2) return "status 2: the figure or a copy asked for could not be written";
  return "the run ended by signal " + std::to_string(status - 128) + ", an earlier " + figure +
         " stays as it was";
}

void report(const std::string& script, const std::string& figure, int status, size_t files) {
  std::printf("%s %s: %s; watching %zu file%s, Ctrl-C ends\n", clock_text().c_str(),
              script.c_str(), outcome_text(status, figure).c_str(), files, files == 1 ? "" : "s");
  std::fflush(stdout);
}

}  // namespace

int watch_script(const std::string& script, const std::string& figure,
                 const std::function<int(int log_fd)>& run) {
  change_watch watch;
  if (!change_watch_open(watch)) {
    std::perror("No watch on the script's files");
    return 1;
  }
  watch_hold_stop_signals();
  int last_status = 1;
  std::vector<std::string> paths{script};
  for (;;) {
    std::map<std::string, file_stamp> before = stamps_of(paths);
    child_outcome outcome = watch_run_child(run);
    if (watch_stop_requested()) break;
    last_status = outcome.status;
    std::vector<std::string> inputs = inputs_of(script, outcome);
    paths = watched_paths(inputs);
    bool script_watched = report_unwatched(script, change_watch_files(watch, paths));
    change_watch_drain(watch);
    report(script, figure, outcome.status, inputs.size());
    if (!script_watched) break;
    if (changed_since(before, paths)) continue;
    if (!change_watch_wait(watch, watch_quiet_ms)) break;
  }
  change_watch_close(watch);
  return last_status;
}
