// Reading text files a whole line or a line piece at a time, as a C text
// stream would, with a carriage return before a line feed dropped (files
// written on DOS).
#ifndef VUX_PLATFORM_TEXT_FILE_H
#define VUX_PLATFORM_TEXT_FILE_H

#include <cstdio>
#include <string>

class text_reader {
 public:
  text_reader() = default;
  ~text_reader();
  text_reader(const text_reader&) = delete;
  text_reader& operator=(const text_reader&) = delete;

  // Opens a regular file for reading, its name found ignoring case where it
  // does not exist as written. On failure returns false and error() holds
  // errno; a directory (EISDIR), a device or a FIFO (EINVAL) is refused.
  bool open(const std::string& path);
  // Reads what standard input holds, whatever it is (a pipe, a terminal, a
  // file). False with error() set when there is no standard input.
  bool open_standard_input();
  void close();
  bool is_open() const { return file_ != nullptr; }

  // Reads at most max_chars characters, stopping after a line feed, into out
  // (the line feed kept), like fgets with a buffer of max_chars + 1 bytes.
  // Returns false when nothing could be read.
  bool read_piece(std::string& out, size_t max_chars);
  // Reads one whole line, whatever its length, into out (the line feed kept
  // when it has one). out keeps its room, so a reader that reuses one string
  // allocates only when a line is longer than any before. Returns false when
  // nothing could be read.
  bool read_line(std::string& out) { return read_piece(out, std::string::npos); }

  // True once a read has met the end of the file, or the file failed.
  bool at_end() const { return at_end_; }
  bool failed() const { return failed_; }
  int error() const { return error_; }

 private:
  int next_char();
  bool fill();

  FILE* file_ = nullptr;
  char buffer_[8192];
  size_t pos_ = 0;
  size_t len_ = 0;
  bool at_end_ = false;
  bool failed_ = false;
  int error_ = 0;
};

// Removes one line end (a line feed) from the end of text, if there is one.
void strip_line_end(std::string& text);

#endif

// True when path names a regular file; otherwise false with error set to
// errno (EISDIR for a directory, EINVAL for a device, FIFO or socket). Every
// opener of an input file asks this first.
bool platform_regular_file(const std::string& path, int& error);

// The path itself when it exists; otherwise the path with each folder and the
// file name that do not exist as written replaced by the entry that matches
// ignoring case (DOS scripts name files in any case), or the path unchanged
// when some component matches nothing.
std::string resolve_name_case(const std::string& path);
