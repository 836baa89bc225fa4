// vux --watch: the figure follows its script, run again whenever the script
// or a file it read changes.
#ifndef VUX_DRIVER_WATCH_H
#define VUX_DRIVER_WATCH_H

#include <functional>
#include <string>

// How long the files must stay unchanged after a change before the next run:
// an editor's save in several steps starts one run.
constexpr int watch_quiet_ms = 100;

// Runs run (each time in a child process, which starts its file log on the
// descriptor it is given), then again whenever the script or a file the run
// read changes, until Ctrl-C; prints one line after each run. Returns the
// status of the last run that ended, 1 when none did.
int watch_script(const std::string& script, const std::string& figure,
                 const std::function<int(int log_fd)>& run);

#endif
