#include "platform/text_file.h"

#include <dirent.h>
#include <fcntl.h>
#include <strings.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstring>

#include "platform/file_log.h"

text_reader::~text_reader() { close(); }

bool text_reader::open(const std::string& path) {
  close();
  at_end_ = failed_ = false;
  error_ = 0;
  pos_ = len_ = 0;
  std::string name = resolve_name_case(path);
  file_log_note(file_use::read, name);
  // Checked before opening: opening a FIFO would wait for a writer, and a
  // device such as /dev/zero has no end to read to.
  if (!platform_regular_file(name, error_)) {
    errno = error_;
    return false;
  }
  file_ = std::fopen(name.c_str(), "rb");
  if (!file_) {
    error_ = errno;
    return false;
  }
  struct stat info {};
  if (fstat(fileno(file_), &info) != 0 || !S_ISREG(info.st_mode)) {
    close();  // replaced between the check and the opening
    error_ = errno = EINVAL;
    return false;
  }
  return true;
}

bool text_reader::open_standard_input() {
  close();
  at_end_ = failed_ = false;
  error_ = 0;
  pos_ = len_ = 0;
  // A descriptor of its own, so that closing the reader leaves standard input open.
  int fd = fcntl(STDIN_FILENO, F_DUPFD_CLOEXEC, 0);
  if (fd < 0) {
    error_ = errno;
    return false;
  }
  file_ = fdopen(fd, "rb");
  if (!file_) {
    error_ = errno;
    ::close(fd);
    return false;
  }
  return true;
}

void text_reader::close() {
  if (file_) std::fclose(file_);
  file_ = nullptr;
}

bool text_reader::fill() {
  if (!file_ || at_end_) return false;
  len_ = std::fread(buffer_, 1, sizeof buffer_, file_);
  pos_ = 0;
  if (len_ == 0) {
    if (std::ferror(file_)) {
      failed_ = true;
      error_ = errno;
    }
    at_end_ = true;
    return false;
  }
  return true;
}

namespace {

// The first line feed or carriage return of the n bytes at p, or nullptr.
const char* line_end_in(const char* p, size_t n) {
  const char* lf = static_cast<const char*>(std::memchr(p, '\n', n));
  size_t before = lf ? static_cast<size_t>(lf - p) : n;
  const char* cr = static_cast<const char*>(std::memchr(p, '\r', before));
  return cr ? cr : lf;
}

}  // namespace

int text_reader::next_char() {
  if (pos_ == len_ && !fill()) return EOF;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

bool text_reader::read_piece(std::string& out, size_t max_chars) {
  out.clear();
  while (out.size() < max_chars) {
    if (pos_ == len_ && !fill()) break;
    // Plain characters up to the next line end are copied as one run.
    const char* start = buffer_ + pos_;
    size_t run = std::min(len_ - pos_, max_chars - out.size());
    const char* stop = line_end_in(start, run);
    size_t plain = stop ? static_cast<size_t>(stop - start) : run;
    out.append(start, plain);
    pos_ += plain;
    if (!stop) continue;
    ++pos_;
    if (*stop == '\n') {
      out.push_back('\n');
      break;
    }
    // A carriage return: before a line feed the two are one line end.
    int after = next_char();
    if (after == '\n') {
      out.push_back('\n');
      break;
    }
    if (after != EOF) --pos_;  // the character after a lone CR is read next time
    out.push_back('\r');
  }
  return !out.empty();
}

void strip_line_end(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

bool platform_regular_file(const std::string& path, int& error) {
  struct stat info {};
  if (stat(path.c_str(), &info) != 0) {
    error = errno;
    return false;
  }
  if (S_ISREG(info.st_mode)) return true;
  error = S_ISDIR(info.st_mode) ? EISDIR : EINVAL;
  return false;
}

namespace {

bool exists(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0;
}

// The entry of folder named like name ignoring case, or empty.
std::string entry_ignoring_case(const std::string& folder, const std::string& name) {
  DIR* dir = opendir(folder.empty() ? "." : folder.c_str());
  if (!dir) return {};
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, name.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  return found;
}

}  // namespace

std::string resolve_name_case(const std::string& path) {
  if (path.empty() || exists(path)) return path;
  // Folder by folder: each component that does not exist as written is
  // replaced by the entry whose name matches it ignoring case.
  std::string built = path[0] == '/' ? "/" : "";
  size_t start = built.size();
  while (start <= path.size()) {
    size_t slash = path.find('/', start);
    size_t end = slash == std::string::npos ? path.size() : slash;
    std::string part = path.substr(start, end - start);
    if (!part.empty()) {
      std::string candidate = built + part;
      if (!exists(candidate)) {
        std::string found = entry_ignoring_case(built, part);
        if (found.empty()) return path;
        candidate = built + found;
      }
      built = candidate;
    }
    if (slash == std::string::npos) break;
    if (!built.empty() && built.back() != '/') built += '/';
    start = slash + 1;
  }
  return built.empty() ? path : built;
}
