#include "graphics/ps_writer.h"

#include <array>
#include <bit>
#include <cerrno>
#include <charconv>
#include <cmath>
#include <cstdint>
#include <cstring>

#include <unistd.h>

namespace {

// The fast path scales by an exact power of ten in one multiplication or
// division. The scaled value stays below 2^20, so its one rounding is off
// by at most 2^-33: far less than the margin kept around a tie.
constexpr std::array<double, 23> exact_powers = [] {
  std::array<double, 23> p{};  // 10^0 .. 10^22 are exact doubles
  double x = 1;
  for (double& e : p) {
    e = x;
    x *= 10;
  }
  return p;
}();

// Closer to a half than this, the rounding of the scaled value is left to
// the exact conversion.
constexpr double tie_margin = 1e-7;

// The six significant digits of a (positive, in [1e-5, 1e15)) rounded to
// nearest, and its decimal exponent after rounding; false near a tie.
bool six_digits(double a, long& digits, int& exponent) {
  int binary = static_cast<int>((std::bit_cast<uint64_t>(a) >> 52) & 0x7ff) - 1023;
  // log10(2) ~ 1233/4096: a first guess of the exponent, one too small at
  // most; the powers of ten settle most values, the scaled value the rest.
  int e = (binary * 1233) >> 12;
  if (e >= -1 && e < 22 && a >= exact_powers[static_cast<size_t>(e + 1)]) ++e;
  for (int attempt = 0; attempt < 3; ++attempt) {
    int k = 5 - e;
    double s = k >= 0 ? a * exact_powers[static_cast<size_t>(k)]
                      : a / exact_powers[static_cast<size_t>(-k)];
    if (s >= 999999.5 + tie_margin) {
      ++e;
      continue;
    }
    if (s < 99999.5 - tie_margin) {
      --e;
      continue;
    }
    long whole = static_cast<long>(s);  // s is positive: truncation is the floor
    double fraction = s - static_cast<double>(whole);
    if (std::fabs(fraction - 0.5) < tie_margin) return false;
    digits = whole + (fraction > 0.5 ? 1 : 0);
    if (digits == 1000000) {
      digits = 100000;
      ++e;
    }
    if (digits < 100000) return false;
    exponent = e;
    return true;
  }
  return false;
}

// "00" to "99": two digits at a time.
constexpr std::array<char, 200> digit_pairs = [] {
  std::array<char, 200> t{};
  for (int i = 0; i < 100; ++i) {
    t[static_cast<size_t>(2 * i)] = static_cast<char>('0' + i / 10);
    t[static_cast<size_t>(2 * i + 1)] = static_cast<char>('0' + i % 10);
  }
  return t;
}();

void put_pair(char* out, long two) {
  std::memcpy(out, &digit_pairs[static_cast<size_t>(2 * two)], 2);
}

// The digits of "%g" with trailing zeros (and a bare point) removed. Digits
// are copied eight at a time, past what is kept: out has room for any
// number, and copies of one size compile to plain moves.
size_t write_g(char* out, bool negative, long digits, int exponent) {
  char d[16] = {};
  long low = digits % 10000;
  put_pair(d, digits / 10000);
  put_pair(d + 2, low / 100);
  put_pair(d + 4, low % 100);
  int last = 5;
  while (last > 0 && d[last] == '0') --last;
  char* w = out;
  if (negative) *w++ = '-';
  if (exponent < -4 || exponent >= 6) {
    *w++ = d[0];
    if (last > 0) {
      *w++ = '.';
      std::memcpy(w, d + 1, 8);
      w += last;
    }
    *w++ = 'e';
    *w++ = exponent < 0 ? '-' : '+';
    put_pair(w, exponent < 0 ? -exponent : exponent);
    w += 2;
  } else if (exponent >= 0) {
    // Six digits are written, then the point and the cut.
    size_t whole = static_cast<size_t>(exponent) + 1;
    std::memcpy(w, d, 8);
    w += whole;
    if (last > exponent) {
      *w++ = '.';
      std::memcpy(w, d + whole, 8);
      w += last - exponent;
    }
  } else {
    *w++ = '0';
    *w++ = '.';
    for (int i = -1; i > exponent; --i) *w++ = '0';
    std::memcpy(w, d, 8);
    w += last + 1;
  }
  return static_cast<size_t>(w - out);
}

}  // namespace

size_t ps_format_g(char* out, double v) {
  double a = std::fabs(v);
  long digits;
  int exponent;
  if (a >= 1e-5 && a < 1e15 && six_digits(a, digits, exponent))
    return write_g(out, std::signbit(v), digits, exponent);
  // Zero, the far ranges, infinities, NaN and near-ties: the exact conversion.
  auto result = std::to_chars(out, out + ps_number_room, v, std::chars_format::general, 6);
  return static_cast<size_t>(result.ptr - out);
}

double ps_as_written(double v) {
  if (!std::isfinite(v)) return v;
  char text[ps_number_room];
  size_t n = ps_format_g(text, ps_written(v));
  double read = 0;
  std::from_chars(text, text + n, read);
  return read;
}

size_t ps_format_f(char* out, double v) {
  auto result = std::to_chars(out, out + ps_number_room, v, std::chars_format::fixed, 6);
  return static_cast<size_t>(result.ptr - out);
}

ps_writer::~ps_writer() { close(); }

bool ps_writer::open(const std::string& path) { return start(std::fopen(path.c_str(), "w")); }

bool ps_writer::open(int fd) {
  if (fd < 0) return start(nullptr);
  std::FILE* file = fdopen(fd, "w");
  if (!file) {
    int error = errno;
    ::close(fd);
    errno = error;
  }
  return start(file);
}

bool ps_writer::start(std::FILE* file) {
  int error = errno;
  close();
  failed_ = false;
  unreported_ = false;
  file_ = file;
  errno = error;
  if (!file_) return false;
  // Left unfilled: only what is written is ever read, and untouched pages cost nothing.
  if (!buffer_) buffer_ = std::make_unique_for_overwrite<char[]>(buffer_size);
  used_ = 0;
  flushed_ = 0;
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
  used_ = 0;
  return ok && !failed_;
}

bool ps_writer::flush() {
  if (!file_) {
    used_ = 0;
    return true;
  }
  bool ok = true;
  if (used_ > 0) {
    errno = 0;
    ok = std::fwrite(buffer_.get(), 1, used_, file_) == used_;
    if (ok) ok = std::fflush(file_) == 0;
    flushed_ += used_;
    used_ = 0;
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
  // A text longer than the buffer goes out in pieces the buffer holds.
  while (text.size() > flush_at) {
    put(text.substr(0, flush_at));
    text.remove_prefix(flush_at);
  }
  reserve(text.size());
  std::memcpy(buffer_.get() + used_, text.data(), text.size());
  used_ += text.size();
}

void ps_writer::put(char c) {
  if (!file_) return;
  reserve(1);
  buffer_[used_++] = c;
}

void ps_writer::put_g(double v) {
  if (!file_) return;
  reserve(ps_number_room);
  used_ += ps_format_g(buffer_.get() + used_, ps_written(v));
}

void ps_writer::put_f(double v) {
  if (!file_) return;
  reserve(ps_number_room);
  used_ += ps_format_f(buffer_.get() + used_, ps_written(v));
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
