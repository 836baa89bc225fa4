#include "platform/text_file.h"

#include <sys/stat.h>

#include <cerrno>

text_reader::~text_reader() { close(); }

bool text_reader::open(const std::string& path) {
  close();
  at_end_ = failed_ = false;
  error_ = 0;
  pos_ = len_ = 0;
  file_ = std::fopen(path.c_str(), "rb");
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
