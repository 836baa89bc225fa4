// The one buffered stream of the PostScript output, with number formatting
// that prints exactly what C's "%g", "%f" and "%d" print, without printf.
// Numbers too small for PostScript's reals are written as 0.
#ifndef VUX_GRAPHICS_PS_WRITER_H
#define VUX_GRAPHICS_PS_WRITER_H

#include <cmath>
#include <cstdio>
#include <initializer_list>
#include <memory>
#include <string>
#include <string_view>

// PostScript's reals are single precision, whose smallest normal number is
// about 1.1755e-38: one below it is not a real every interpreter takes (and
// Ghostscript makes most of them 0). The limit lies a little above, so that
// rounding to six digits never writes a kept number below it.
constexpr double ps_min_number = 1.2e-38;

// The number PostScript is given for v: 0 for a nonzero v too small for its reals.
inline double ps_written(double v) { return v != 0 && std::fabs(v) < ps_min_number ? 0.0 : v; }

// The number PostScript reads where put_g writes v: ps_written(v) rounded to
// its six digits. Geometry that PostScript must be able to draw is judged on it.
double ps_as_written(double v);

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
  void put_g(double v);  // "%g" of ps_written(v)
  void put_f(double v);  // "%f" of ps_written(v)
  void put_d(long v);    // "%d"
  // "%g " for each value, a blank after every number.
  void put_gs(std::initializer_list<double> values);

  // Hands the buffer to the file; false (errno set) when the write failed.
  bool flush();

  // Bytes written since the file was opened (buffered ones included).
  size_t position() const { return flushed_ + used_; }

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
  size_t flushed_ = 0;
  bool failed_ = false;
  bool unreported_ = false;
  int error_ = 0;
};

#endif
