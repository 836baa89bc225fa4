// Numbers read from data text: the longest decimal prefix of a value, read
// with std::from_chars and equal to what strtod gives for the same prefix.
#ifndef VUX_LANGUAGE_NUMBER_TEXT_H
#define VUX_LANGUAGE_NUMBER_TEXT_H

#include <cstddef>
#include <string_view>

// Longest number text converted; longer digit runs add nothing a double keeps.
constexpr size_t number_text_max = 64;

// The number at the start of text: an optional sign, digits with an optional
// point, an optional exponent (E or e, only when digits follow it). Only the
// first number_text_max characters of that prefix count. 0 when text starts
// with no digits; out-of-range values give what strtod gives (infinity, zero
// or a subnormal).
double number_prefix(std::string_view text);

#endif
