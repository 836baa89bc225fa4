#include "language/number_text.h"

#include <algorithm>
#include <charconv>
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

}  // namespace

double number_prefix(std::string_view text) {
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
