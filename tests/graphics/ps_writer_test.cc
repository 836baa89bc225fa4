/*
 * Compares the PostScript number formatting with the C library's printf and checks the buffered
 * file writer. The formatting tests run both over the same doubles: chosen edge cases, random
 * values, short decimals, near ties and the neighbours of powers of ten. The writer tests send
 * text and numbers through one buffer, close it, and read the file back. Closing comes before
 * reading because bytes may still wait in the buffer. The writer departs from printf in one point:
 * numbers too small for a PostScript real become a plain zero.
 */
#include "graphics/ps_writer.h"

#include <gtest/gtest.h>

#include <cerrno>
#include <cfloat>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <limits>
#include <random>
#include <vector>

#include "harness/temp_dir.h"

namespace {

std::string printf_g(double v) {
  char text[ps_number_room];
  std::snprintf(text, sizeof text, "%g", v);
  return text;
}

std::string printf_f(double v) {
  char text[ps_number_room];
  std::snprintf(text, sizeof text, "%f", v);
  return text;
}

std::string ours_g(double v) {
  char text[ps_number_room];
  // The string's extent comes from what ps_format_g returns, not from a terminating zero.
  return std::string(text, ps_format_g(text, v));
}

std::string ours_f(double v) {
  char text[ps_number_room];
  return std::string(text, ps_format_f(text, v));
}

// Values where "%g" changes form or rounds a tie.
std::vector<double> edge_values() {
  // "%g" keeps six digits and turns to the exponent form below 1e-4 and from 1e6 on, judged after
  // rounding: 999999.4 stays 999999, while 999999.5 becomes 1e+06.
  std::vector<double> v = {0.0,         -0.0,
                           1.0,         -1.0,
                           0.5,         1e-5,
                           1e-4,        9.99999e-5,
                           9.999995e-5, 0.0001,
                           999999.0,    999999.5,
                           9999995.0,   999999.4,
                           1e6,         1e-6,
                           123456.5,    1234565.0,
                           2.5,         0.125,
                           1.5e-5,      0.15,
                           0.25,        0.35,
                           1.0000005,   28.346472,
                           42.519708,   284.46456692913387,
                           1e15,        1e16,
                           1e17,        1e300,
                           1e-300,      1e308,
                           DBL_MAX,     DBL_MIN,
                           -DBL_MIN,    DBL_TRUE_MIN,
                           5e-324,      2.2250738585072009e-308,
                           1.234565,    1.2345650000000001,
                           0.3,         2.0 / 3.0,
                           1.0 / 255.0, 128.0 / 255.0};
  // Mantissas next to 10 carry into a new digit when rounded, here at every exponent from -40 to
  // 40 and in both signs.
  for (double m : {1.0, 5.0, 9.5, 9.99999, 9.999995, 9.9999949, 1.23456789})
    for (int e = -40; e <= 40; ++e) {
      v.push_back(m * std::pow(10.0, e));
      v.push_back(-m * std::pow(10.0, e));
    }
  return v;
}

TEST(PsNumber, GeneralFormMatchesPrintfOnEdgeValues) {
  for (double v : edge_values()) ASSERT_EQ(ours_g(v), printf_g(v)) << "value " << v;
  // Fixed texts as well, so the test does not rest on printf alone. The sign of a negative zero is
  // kept.
  EXPECT_EQ(ours_g(-0.0), "-0");
  EXPECT_EQ(ours_g(1e-5), "1e-05");
  EXPECT_EQ(ours_g(999999.5), "1e+06");
  EXPECT_EQ(ours_g(0.0001), "0.0001");
}

TEST(PsNumber, GeneralFormMatchesPrintfOnInfinityAndNan) {
  double inf = std::numeric_limits<double>::infinity();
  double nan = std::numeric_limits<double>::quiet_NaN();
  for (double v : {inf, -inf, nan, -nan}) EXPECT_EQ(ours_g(v), printf_g(v));
}

TEST(PsNumber, GeneralFormMatchesPrintfOnRandomDoubles) {
  // A fixed seed gives the same values in every run, so a failure can be repeated.
  std::mt19937_64 random(20261222);
  std::uniform_real_distribution<double> mantissa(-10.0, 10.0);
  std::uniform_int_distribution<int> exponent(-12, 12);
  for (int i = 0; i < 200000; ++i) {
    double v = mantissa(random) * std::pow(10.0, exponent(random));
    ASSERT_EQ(ours_g(v), printf_g(v)) << "value " << v;
  }
  // Random bit patterns reach the whole range of doubles, which the first loop's scaled values do
  // not. Infinities stay in; NaN patterns are skipped.
  for (int i = 0; i < 200000; ++i) {
    uint64_t bits = random();
    double v;
    std::memcpy(&v, &bits, sizeof v);
    if (std::isnan(v)) continue;
    ASSERT_EQ(ours_g(v), printf_g(v)) << "bits " << bits;
  }
}

TEST(PsNumber, GeneralFormMatchesPrintfOnShortDecimals) {
  // Coordinates as scripts write them: a few decimals, where ties are common.
  for (int i = -200000; i <= 200000; i += 7) {
    double v = i / 1000.0;
    ASSERT_EQ(ours_g(v), printf_g(v)) << "value " << v;
    // Scaled down, the values are at most 2e-5 in size, so the same digits are tried in exponent
    // form.
    ASSERT_EQ(ours_g(v * 1e-7), printf_g(v * 1e-7)) << "value " << v * 1e-7;
  }
}

TEST(PsNumber, GeneralFormMatchesPrintfOnSevenDigitDecimals) {
  // A seventh digit of 5 is a tie or close to one: both roundings are tried
  // at every decimal exponent the short form meets.
  std::mt19937_64 random(20261224);
  std::uniform_int_distribution<long> digits(1000000, 9999999);
  for (int e = -13; e <= 9; ++e) {
    double scale = std::pow(10.0, std::abs(e));
    for (int i = 0; i < 20000; ++i) {
      long m = digits(random);
      // Every other number gets a last digit of 5: 1234567 becomes 1234565.
      if (i % 2 == 0) m = m / 10 * 10 + 5;
      // Powers of ten up to 1e13 are exact doubles, so the division rounds once. Multiplying by
      // 1e-13, which is not exact, would add a second error and move the value off the tie.
      double v = e < 0 ? static_cast<double>(m) / scale : static_cast<double>(m) * scale;
      ASSERT_EQ(ours_g(v), printf_g(v)) << "digits " << m << " exponent " << e;
      ASSERT_EQ(ours_g(-v), printf_g(-v)) << "digits " << m << " exponent " << e;
    }
  }
}

TEST(PsNumber, GeneralFormMatchesPrintfOnNeighboursOfPowersOfTen) {
  // Where the exponent changes: the largest values below and the smallest above.
  for (int e = -6; e <= 16; ++e) {
    double p = std::pow(10.0, e);
    // 0.99999949999 of a power rounds down to 9.99999 of the decade below; 0.99999950001 rounds up
    // to the power itself.
    for (double v : {p, p * 0.9999995, p * 0.99999949999, p * 0.99999950001, p * 1.0000005}) {
      double below = v;
      for (int step = 0; step < 40; ++step) {
        ASSERT_EQ(ours_g(below), printf_g(below)) << "value " << below;
        // Steps to the next double towards zero, so 40 adjacent values are tried from each start.
        below = std::nextafter(below, 0.0);
      }
    }
  }
}

TEST(PsNumber, FixedFormMatchesPrintf) {
  for (double v : edge_values()) {
    if (std::fabs(v) > 1e30) continue;
    ASSERT_EQ(ours_f(v), printf_f(v)) << "value " << v;
  }
  EXPECT_EQ(ours_f(0.5), "0.500000");
  // "%f" writes 301 digits before the point here, so ps_number_room has to hold over 300
  // characters.
  EXPECT_EQ(ours_f(1e300), printf_f(1e300));
}

class PsWriter : public testing::Test {
 protected:
  temp_dir folder;
  // Initialised from folder, which must therefore stay declared above it.
  std::string path = folder.path("out.ps");
};

TEST_F(PsWriter, WritesNumbersAndTextThroughOneBuffer) {
  ps_writer out;
  ASSERT_TRUE(out.open(path));
  out.put("a ");
  // put_gs writes a space after each number, the other calls do not, hence the explicit spaces and
  // newline.
  out.put_gs({1.5, -0.0, 1e-5});
  out.put_d(-42);
  out.put(' ');
  out.put_f(2.0);
  out.put('\n');
  for (int i = 0; i < 20000; ++i) out.put_g(i);
  EXPECT_TRUE(out.close());
  std::string text = read_file(path);
  EXPECT_EQ(text.substr(0, 30), "a 1.5 -0 1e-05 -42 2.000000\n01");
  // The head is 28 bytes. The numbers 0 to 19999 follow without separators, grouped by digit
  // count, for 88,918 bytes in all. That is more than the 64 KiB buffer holds, so it is emptied on
  // the way.
  EXPECT_EQ(text.size(), 28u + 10 + 90 * 2 + 900 * 3 + 9000 * 4 + 10000 * 5);
  EXPECT_FALSE(out.take_failure());
}

TEST_F(PsWriter, NumbersTooSmallForPostScriptRealsAreWrittenAsZero) {
  ps_writer out;
  ASSERT_TRUE(out.open(path));
  // Below the smallest normal single-precision real, both signs, every form.
  out.put_gs({1e-300, -4e-300, 9.99989e-321, DBL_TRUE_MIN, -1.1e-38, 1.17549e-38});
  out.put_f(-1e-300);
  out.put(' ');
  // At the limit and above it, and zero itself, as "%g" writes them.
  out.put_gs({1.2e-38, -1.5e-38, 1e-30, 0.0, -0.0});
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read_file(path), "0 0 0 0 0 0 0.000000 1.2e-38 -1.5e-38 1e-30 0 -0 ");
}

TEST_F(PsWriter, TextsLongerThanTheBufferAndNumbersAtItsEdgeArriveWhole) {
  // Texts of many sizes around the buffer's (64 KiB), numbers between them.
  ps_writer out;
  ASSERT_TRUE(out.open(path));
  std::string want;
  // One byte less than the buffer, just its size, one more, and over three times as much.
  for (size_t size :
       {size_t{1}, size_t{65535}, size_t{65536}, size_t{65537}, size_t{200000}, size_t{3}}) {
    // Each size gives another letter, so a lost or misplaced piece shows in the comparison.
    std::string text(size, static_cast<char>('a' + size % 26));
    out.put(text);
    out.put_g(-1234.5678);
    out.put_f(1e300);
    want += text + "-1234.57" + printf_f(1e300);
  }
  // Asked before closing, when part of the text may not have reached the file yet.
  EXPECT_EQ(out.position(), want.size()) << "the bytes handed to the file and those buffered";
  EXPECT_TRUE(out.close());
  EXPECT_EQ(read_file(path), want);
  ASSERT_TRUE(out.open(path));
  EXPECT_EQ(out.position(), 0u) << "counted from the opening";
  out.flush();
  // Follows a flush with nothing buffered, which must not disturb the count.
  out.put("ab");
  EXPECT_EQ(out.position(), 2u);
}

TEST_F(PsWriter, DropsTextWhileClosedAndReportsAnOpenFailure) {
  ps_writer out;
  out.put("nothing");
  EXPECT_FALSE(out.is_open());
  EXPECT_FALSE(out.open("/nonexistent-folder/x.ps"));
  // errno is read straight after the failed open, before another call can overwrite it.
  EXPECT_EQ(errno, ENOENT);
  // Closing a writer that holds no file counts as success: the dropped text is not reported as a
  // failure.
  EXPECT_TRUE(out.close());
}

}  // namespace
