// The one buffered stream of the PostScript output, with number formatting
// that prints exactly what C's "%g", "%f" and "%d" print, without printf.
#ifndef VUX_GRAPHICS_PS_WRITER_H
#define VUX_GRAPHICS_PS_WRITER_H

#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// Room for any double in "%g" (six digits) or "%f" form.
constexpr size_t ps_number_room = 352;

// Writes v as "%g" would into out (at least ps_number_room bytes); returns the length.
size_t ps_format_g(char* out, double v);
// Writes v as "%f" would; returns the length.
size_t ps_format_f(char* out, double v);

class ps_writer {
 public:
  ps_writer() = default;
  ~ps_writer();
  ps_writer(const ps_writer&) = delete;
  ps_writer& operator=(const ps_writer&) = delete;

  // Opens path for writing as text; false with errno set when it cannot.
  bool open(const std::string& path);
  // Writes to the open descriptor fd, which it now owns (closed also when
  // this fails); false with errno set when it cannot.
  bool open(int fd);
  // Writes what is buffered and closes; false when any write failed.
  bool close();
  bool is_open() const { return file_ != nullptr; }

  // Text is dropped while no file is open.
  void put(std::string_view text);
  void put(char c);
  void put_g(double v);  // "%g"
  void put_f(double v);  // "%f"
  void put_d(long v);    // "%d"
  // "%g " for each value, a blank after every number.
  void put_gs(std::initializer_list<double> values);

  // Hands the buffer to the file; false (errno set) when the write failed.
  bool flush();

  // True once after a failed write; error() then holds the system's errno.
  bool take_failure() {
    bool was = unreported_;
    unreported_ = false;
    return was;
  }
  int error() const { return error_; }

 private:
  // Takes file (null when it could not be opened) as the stream written to.
  bool start(std::FILE* file);
  // Room for n more bytes at buffer_ + used_.
  void reserve(size_t n) {
    if (used_ + n > flush_at) flush();
  }
  // Output is handed to the file in pieces of about this size; the buffer
  // holds a number more, so numbers are formatted straight into it.
  static constexpr size_t flush_at = 1 << 16;
  static constexpr size_t buffer_size = flush_at + ps_number_room;
  std::FILE* file_ = nullptr;
  std::unique_ptr<char[]> buffer_;
  size_t used_ = 0;
  bool failed_ = false;
  bool unreported_ = false;
  int error_ = 0;
};

#endif
