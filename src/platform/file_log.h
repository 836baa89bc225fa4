// The files a run reads and writes, told to whoever watches the run (vux
// --watch runs the script again when one of the files it read changes).
#ifndef VUX_PLATFORM_FILE_LOG_H
#define VUX_PLATFORM_FILE_LOG_H

#include <set>
#include <string>
#include <vector>

// How each file reached the log.
enum class file_use : char { read = 'R', written = 'W' };

struct file_log_state {
  int fd = -1;                              // where the records go; none when -1
  std::set<std::string> told[2];            // names already sent, read and written
};

extern file_log_state file_log;

// From here on every file opened for reading or writing is sent to fd, once
// each, as a record of file_log_parse (a child tells its parent through a pipe).
void file_log_start(int fd);

// Notes a file opened (or tried) by name. Nothing when no one listens.
void file_log_note(file_use use, const std::string& name);

// The names of one use in records as file_log_note sends them.
std::vector<std::string> file_log_parse(const std::string& records, file_use use);

// Stops sending and forgets what was sent.
void file_log_reset();

#endif
