#include "graphics/ps_writer.h"

#include <cerrno>
#include <charconv>

size_t ps_format_g(char* out, double v) {
  auto result = std::to_chars(out, out + ps_number_room, v, std::chars_format::general, 6);
  return static_cast<size_t>(result.ptr - out);
}

size_t ps_format_f(char* out, double v) {
  auto result = std::to_chars(out, out + ps_number_room, v, std::chars_format::fixed, 6);
  return static_cast<size_t>(result.ptr - out);
}

ps_writer::~ps_writer() { close(); }

bool ps_writer::open(const std::string& path) {
  close();
  failed_ = false;
  unreported_ = false;
  file_ = std::fopen(path.c_str(), "w");
  if (!file_) return false;
  buffer_.reserve(flush_at + ps_number_room);
  return true;
}

bool ps_writer::close() {
  if (!file_) return true;
  bool ok = flush();
  if (std::fclose(file_) != 0 && ok) {
    ok = false;
    failed_ = unreported_ = true;
    error_ = errno;
  }
  file_ = nullptr;
  buffer_.clear();
  return ok && !failed_;
}

bool ps_writer::flush() {
  if (!file_) {
    buffer_.clear();
    return true;
  }
  bool ok = true;
  if (!buffer_.empty()) {
    errno = 0;
    ok = std::fwrite(buffer_.data(), 1, buffer_.size(), file_) == buffer_.size();
    if (ok) ok = std::fflush(file_) == 0;
    buffer_.clear();
  }
  if (!ok) {
    failed_ = true;
    unreported_ = true;
    error_ = errno;
  }
  return ok;
}

void ps_writer::put(std::string_view text) {
  if (!file_) return;
  reserve(text.size());
  buffer_.append(text);
}

void ps_writer::put(char c) {
  if (!file_) return;
  reserve(1);
  buffer_.push_back(c);
}

void ps_writer::put_g(double v) {
  if (!file_) return;
  char number[ps_number_room];
  put(std::string_view(number, ps_format_g(number, v)));
}

void ps_writer::put_f(double v) {
  if (!file_) return;
  char number[ps_number_room];
  put(std::string_view(number, ps_format_f(number, v)));
}

void ps_writer::put_d(long v) {
  if (!file_) return;
  char number[24];
  auto result = std::to_chars(number, number + sizeof number, v);
  put(std::string_view(number, static_cast<size_t>(result.ptr - number)));
}

void ps_writer::put_gs(std::initializer_list<double> values) {
  for (double v : values) {
    put_g(v);
    put(' ');
  }
}
