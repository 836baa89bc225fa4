/*
 * Checks number_prefix, which reads the decimal number at the start of a text, against written
 * values and against strtod. strtod is given no more than number_text_max characters, so that both
 * read the same stretch. The random tests use fixed seeds, so a failing text comes up again in the
 * next run.
 */
#include "language/number_text.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstdlib>
#include <cstring>
#include <random>
#include <string>

namespace {

// What strtod reads from the prefix that number_prefix takes.
double strtod_of(const std::string& text) {
  std::string cut = text.substr(0, number_text_max);
  return std::strtod(cut.c_str(), nullptr);
}

void expect_same(double got, double want, const std::string& text) {
  if (std::isnan(want)) return;
  // The bytes are compared because == takes 0 and -0 as equal, and no rounding difference is to be
  // let through.
  EXPECT_EQ(std::memcmp(&got, &want, sizeof got), 0)
      << "text [" << text << "] got " << got << " want " << want;
}

TEST(NumberPrefix, ReadsTheLongestDecimalPrefix) {
  // An exponent counts only when it has digits: "2E+" is 2 and "3E-x" is 3. Too large a number
  // becomes infinity, too small a one 0.
  struct number_case {
    const char* text;
    double value;
  } cases[] = {
      {"12", 12},
      {"-3.5", -3.5},
      {"+2", 2},
      {".25", 0.25},
      {"7.", 7},
      {"1E3", 1000},
      {"1e-2", 0.01},
      {"2E", 2},
      {"2E+", 2},
      {"3E-x", 3},
      {"4.5ABC", 4.5},
      {"1,2", 1},
      {"1.2.3", 1.2},
      {"-", 0},
      {"+", 0},
      {".", 0},
      {"", 0},
      {"E5", 0},
      {"abc", 0},
      {"0x1F", 0},
      {"-0", -0.0},
      {"1E400", HUGE_VAL},
      {"-1E400", -HUGE_VAL},
      {"1E-400", 0},
      {"4.9E-324", 4.9e-324},
      {"1e+308", 1e308},
      {"0.1", 0.1},
      {"123456789012345678901234567890", 1.2345678901234568e29},
  };
  for (const number_case& c : cases) {
    double got = number_prefix(c.text);
    expect_same(got, c.value, c.text);
    // strtod would read "0x1F" as hexadecimal: data text has no such numbers.
    if (!std::strchr(c.text, 'x')) expect_same(got, strtod_of(c.text), c.text);
  }
}

TEST(NumberPrefix, OnlyTheFirst64CharactersCount) {
  // The cut drops six digits, so the result is about 1.1e63 and not 1.1e69.
  std::string digits(70, '1');
  expect_same(number_prefix(digits), std::strtod(digits.substr(0, 64).c_str(), nullptr), digits);
  std::string fraction = "0." + std::string(61, '0') + "12345";  // the cut leaves 0.000...01
  expect_same(number_prefix(fraction), std::strtod(fraction.substr(0, 64).c_str(), nullptr),
              fraction);
  std::string exponent = std::string(62, '2') + "E5";  // the cut ends on the E
  expect_same(number_prefix(exponent), std::strtod(exponent.substr(0, 64).c_str(), nullptr),
              exponent);
}

TEST(NumberPrefix, AgreesWithStrtodOnRandomDecimalTexts) {
  std::mt19937_64 random(20261224);
  const char alphabet[] = "0123456789.+-eE";
  for (int i = 0; i < 200000; ++i) {
    std::string text;
    size_t len = 1 + random() % 24;
    // sizeof counts the terminating zero too, hence the - 1. Most of these texts are malformed,
    // which tests where the prefix ends.
    for (size_t k = 0; k < len; ++k) text += alphabet[random() % (sizeof alphabet - 1)];
    expect_same(number_prefix(text), strtod_of(text), text);
  }
  for (int i = 0; i < 200000; ++i) {
    char text[64];
    // The shift leaves 53 random bits, which a double holds exactly, and ldexp scales them by 2 to
    // a power from -150 to 49.
    std::snprintf(
        text, sizeof text, "%.*g", static_cast<int>(1 + random() % 17),
        std::ldexp(static_cast<double>(random() >> 11), static_cast<int>(random() % 200) - 150));
    expect_same(number_prefix(text), strtod_of(text), text);
  }
}

TEST(NumberPrefix, AgreesWithStrtodAroundTheShortFormsLimits) {
  // Up to 17 significant digits with point and exponent on both sides of 22.
  std::mt19937_64 random(7);
  for (int scale = -26; scale <= 26; ++scale)
    for (int i = 0; i < 4000; ++i) {
      std::string digits = std::to_string(random() % 100000000000000000ull);
      size_t point = random() % (digits.size() + 1);
      // With digits "12345", point 2, scale -3 and i = 0 the text is "-12.345e-3". The point may
      // also come first or last.
      std::string text = (i % 3 == 0 ? "-" : "") + digits.substr(0, point) + "." +
                         digits.substr(point) + "e" + std::to_string(scale);
      expect_same(number_prefix(text), strtod_of(text), text);
    }
}

}  // namespace
