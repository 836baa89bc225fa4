#include "platform/file_log.h"

#include "platform/output_file.h"

file_log_state file_log;

namespace {

std::set<std::string>& told_of(file_use use) {
  return file_log.told[use == file_use::read ? 0 : 1];
}

}  // namespace

void file_log_start(int fd) {
  file_log_reset();
  file_log.fd = fd;
}

// A record is the use's letter, the name and a NUL: a file name holds no NUL.
void file_log_note(file_use use, const std::string& name) {
  if (file_log.fd < 0 || name.empty() || !told_of(use).insert(name).second) return;
  std::string record(1, static_cast<char>(use));
  record += name;
  record += '\0';
  output_write_all(file_log.fd, record);
}

std::vector<std::string> file_log_parse(const std::string& records, file_use use) {
  std::vector<std::string> names;
  for (size_t at = 0; at < records.size();) {
    size_t end = records.find('\0', at);
    if (end == std::string::npos) break;  // cut short: the writer ended mid-record
    if (records[at] == static_cast<char>(use)) names.push_back(records.substr(at + 1, end - at - 1));
    at = end + 1;
  }
  return names;
}

void file_log_reset() { file_log = file_log_state{}; }
