#include "language/number_text.h"

#include <algorithm>
#include <charconv>
#include <cstdint>
#include <cstdlib>
#include <cstring>

namespace {

bool is_digit(char c) { return c >= '0' && c <= '9'; }

// The length of the numeric prefix of text, 0 when it holds no digit.
size_t prefix_length(std::string_view text) {
  size_t i = 0;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  size_t digits = 0;
  while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  if (i < text.size() && text[i] == '.') {
    ++i;
    while (i < text.size() && is_digit(text[i])) ++i, ++digits;
  }
  if (digits == 0) return 0;
  if (i < text.size() && (text[i] == 'E' || text[i] == 'e')) {
    size_t e = i + 1;
    if (e < text.size() && (text[e] == '+' || text[e] == '-')) ++e;
    if (e < text.size() && is_digit(text[e])) {
      i = e;
      while (i < text.size() && is_digit(text[i])) ++i;
    }
  }
  return i;
}

// 10^0 .. 10^22 are exact doubles.
constexpr double exact_powers[] = {1e0,  1e1,  1e2,  1e3,  1e4,  1e5,  1e6,  1e7,
                                   1e8,  1e9,  1e10, 1e11, 1e12, 1e13, 1e14, 1e15,
                                   1e16, 1e17, 1e18, 1e19, 1e20, 1e21, 1e22};

// The common short number ("-12.375", "4.5E-3"): at most 19 digits that
// make an integer below 2^53 and a power of ten up to 22 make the value one
// exact integer times or over one exact power, which IEEE arithmetic rounds
// correctly. False when the text is not of that kind; the general reading
// then decides.
bool short_decimal(std::string_view text, double& value) {
  const char* p = text.data();
  const char* const end = p + text.size();
  auto digit = [&end](const char* at) { return at < end && is_digit(*at); };
  bool negative = false;
  if (p < end && (*p == '+' || *p == '-')) negative = *p++ == '-';
  uint64_t mantissa = 0;
  const char* q = p;
  while (digit(q)) mantissa = mantissa * 10 + static_cast<uint64_t>(*q++ - '0');
  long digits = q - p;
  int scale = 0;
  if (q < end && *q == '.') {
    const char* fraction = ++q;
    while (digit(q)) mantissa = mantissa * 10 + static_cast<uint64_t>(*q++ - '0');
    scale = -static_cast<int>(q - fraction);
    digits += q - fraction;
  }
  constexpr uint64_t exact_limit = uint64_t{1} << 53;
  if (digits == 0 || digits > 19 || mantissa >= exact_limit) return false;
  if (q + 1 < end && (*q == 'E' || *q == 'e')) {
    const char* e = q + 1;
    bool down = false;
    if (*e == '+' || *e == '-') down = *e++ == '-';
    if (digit(e)) {
      int exponent = 0;
      while (digit(e) && exponent < 1000) exponent = exponent * 10 + (*e++ - '0');
      if (digit(e)) return false;
      scale += down ? -exponent : exponent;
      q = e;
    }
  }
  if (static_cast<size_t>(q - text.data()) > number_text_max || scale < -22 || scale > 22)
    return false;
  double m = static_cast<double>(mantissa);
  value = scale >= 0 ? m * exact_powers[scale] : m / exact_powers[-scale];
  if (negative) value = -value;
  return true;
}

}  // namespace

double number_prefix(std::string_view text) {
  double fast;
  if (short_decimal(text, fast)) return fast;
  size_t n = std::min(prefix_length(text), number_text_max);
  if (n == 0) return 0;
  const char* first = text.data();
  const char* last = first + n;
  // from_chars takes no plus sign; the value after it is the same.
  const char* start = *first == '+' ? first + 1 : first;
  double v = 0;
  auto r = std::from_chars(start, last, v);
  if (r.ec == std::errc() && r.ptr == last) return v;
  // Out of range (or a cut prefix that ends oddly): strtod decides.
  char copy[number_text_max + 1];
  std::memcpy(copy, first, n);
  copy[n] = '\0';
  return std::strtod(copy, nullptr);
}
