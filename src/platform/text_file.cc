#include "platform/text_file.h"

#include <dirent.h>
#include <strings.h>
#include <sys/stat.h>

#include <cerrno>

text_reader::~text_reader() { close(); }

bool text_reader::open(const std::string& path) {
  close();
  at_end_ = failed_ = false;
  error_ = 0;
  pos_ = len_ = 0;
  file_ = std::fopen(path.c_str(), "rb");
  if (!file_ && errno == ENOENT) {
    std::string other = resolve_name_case(path);
    if (other != path) file_ = std::fopen(other.c_str(), "rb");
    if (!file_) errno = ENOENT;
  }
  if (!file_) {
    error_ = errno;
    return false;
  }
  struct stat info {};
  if (fstat(fileno(file_), &info) == 0 && S_ISDIR(info.st_mode)) {
    close();
    error_ = EISDIR;
    errno = EISDIR;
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

int text_reader::next_char() {
  if (pos_ == len_ && !fill()) return EOF;
  return static_cast<unsigned char>(buffer_[pos_++]);
}

bool text_reader::read_piece(std::string& out, size_t max_chars) {
  out.clear();
  while (out.size() < max_chars) {
    int c = next_char();
    if (c == EOF) break;
    if (c == '\r') {
      int after = next_char();
      if (after == '\n') {
        c = '\n';
      } else if (after != EOF) {
        --pos_;  // the character after a lone CR is read next time
      }
    }
    out.push_back(static_cast<char>(c));
    if (c == '\n') break;
  }
  return !out.empty();
}

void strip_line_end(std::string& text) {
  if (!text.empty() && text.back() == '\n') text.pop_back();
}

std::string resolve_name_case(const std::string& path) {
  struct stat info {};
  if (stat(path.c_str(), &info) == 0) return path;
  size_t slash = path.rfind('/');
  std::string folder = slash == std::string::npos ? "." : path.substr(0, slash + 1);
  std::string base = slash == std::string::npos ? path : path.substr(slash + 1);
  if (base.empty()) return path;
  DIR* dir = opendir(folder.c_str());
  if (!dir) return path;
  std::string found;
  while (dirent* entry = readdir(dir)) {
    if (strcasecmp(entry->d_name, base.c_str()) == 0) {
      found = entry->d_name;
      break;
    }
  }
  closedir(dir);
  if (found.empty()) return path;
  return slash == std::string::npos ? found : folder + found;
}
