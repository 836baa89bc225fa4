// Watching files for changes (inotify), running one job at a time in a child
// process that tells which files it used, and ending both on Ctrl-C: what
// vux --watch needs from the system.
#ifndef VUX_PLATFORM_FILE_WATCH_H
#define VUX_PLATFORM_FILE_WATCH_H

#include <sys/types.h>

#include <cstdint>
#include <functional>
#include <map>
#include <string>
#include <vector>

// The interrupt, termination, hang-up and quit signals are held from here on:
// they only ask the watch to stop, which the waits below notice.
void watch_hold_stop_signals();
// Whether one of them has come.
bool watch_stop_requested();

// How a job in a child ended.
struct child_outcome {
  int status = 1;       // exit status, or 128 + the signal that ended it
  std::string records;  // what its file log sent (file_log_parse reads them)
};

// Runs job in a child process with the signals as the program found them,
// gives it the descriptor its file log is to send to (file_log_start), and
// waits for it. A stop asked for meanwhile is passed on to the child as an
// interrupt, which ends it the way Ctrl-C does.
child_outcome watch_run_child(const std::function<int(int log_fd)>& job);

// What tells a changed file from the same one: which file, its size and time.
struct file_stamp {
  bool exists = false;
  dev_t device = 0;
  ino_t inode = 0;
  off_t size = 0;
  int64_t modified_ns = 0;
  bool operator==(const file_stamp&) const = default;
};
file_stamp file_stamp_of(const std::string& path);

// Folders watched, each with the names in it that count. A file is known by
// its folder and its name, not by its inode, so a file an editor replaces by
// renaming a new one over it is still seen; names match ignoring case, as
// the readers find them.
struct change_watch {
  int fd = -1;
  std::map<int, std::vector<std::string>> names;  // watch descriptor to file names
};

// False (errno set) when the system gives no watch.
bool change_watch_open(change_watch& w);
void change_watch_close(change_watch& w);

// A file that cannot be watched, and the system's reason (errno).
struct unwatched_file {
  std::string path;
  int error = 0;
};

// Watches exactly the files of paths (relative ones from the current folder).
// Returns those whose folder could not be watched (one that does not exist
// among them), which are left out.
std::vector<unwatched_file> change_watch_files(change_watch& w,
                                               const std::vector<std::string>& paths);

// Forgets the changes seen so far.
void change_watch_drain(change_watch& w);

// Waits until one of the files was written, created or renamed into place,
// and then until quiet_ms passed without another change, so that a save in
// several steps counts once. False when a stop was asked for instead.
bool change_watch_wait(change_watch& w, int quiet_ms);

#endif
