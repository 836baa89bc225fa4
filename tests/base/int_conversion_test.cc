// Numbers held to an int range: truncation within it, the nearer end beyond
// it, NaN to the value nearest 0, and one report per line for the checked form.
#include "base/int_conversion.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"

namespace {

constexpr double inf = std::numeric_limits<double>::infinity();
constexpr double nan = std::numeric_limits<double>::quiet_NaN();

// One row: v held to lo..hi must give want. within is judged on the truncated value: 255.99 counts
// as inside 0..255 because it becomes 255, while 256 does not.
struct int_case {
  double v;
  int lo, hi;
  int want;
  bool within;
};

// GoogleTest finds this by argument-dependent lookup, so it must stay in the namespace of
// int_case; a failing row is then named by its value and range.
void PrintTo(const int_case& c, std::ostream* os) {
  *os << c.v << " in [" << c.lo << ", " << c.hi << "]";
}

class HeldInt : public testing::TestWithParam<int_case> {};

TEST_P(HeldInt, TruncatesWithinTheRangeAndHoldsTheRest) {
  const int_case& c = GetParam();
  EXPECT_EQ(held_int(c.v, c.lo, c.hi), c.want);
  EXPECT_EQ(int_within(c.v, c.lo, c.hi), c.within);
}

// A double holds every 32-bit int exactly, so the rows at the ends of int test the true boundary
// and not a rounded neighbour.
const int_case int_cases[] = {
    // Truncation towards zero, as C converts.
    {2.9, int_lowest, int_highest, 2, true},
    {-2.9, int_lowest, int_highest, -2, true},
    {-0.5, 0, 255, 0, true},
    {255.99, 0, 255, 255, true},
    {-0.0, int_lowest, int_highest, 0, true},
    {5e-324, int_lowest, int_highest, 0, true},
    // The ends of int itself and just beyond them.
    {2147483647.0, int_lowest, int_highest, int_highest, true},
    {2147483647.5, int_lowest, int_highest, int_highest, true},
    {2147483648.0, int_lowest, int_highest, int_highest, false},
    {-2147483648.0, int_lowest, int_highest, int_lowest, true},
    {-2147483648.9, int_lowest, int_highest, int_lowest, true},
    {-2147483649.0, int_lowest, int_highest, int_lowest, false},
    {1e15, int_lowest, int_highest, int_highest, false},
    {-1e300, int_lowest, int_highest, int_lowest, false},
    {inf, int_lowest, int_highest, int_highest, false},
    {-inf, int_lowest, int_highest, int_lowest, false},
    // A narrower range.
    {300, 0, 255, 255, false},
    {256, 0, 255, 255, false},
    {-1, 0, 255, 0, false},
    {-inf, 0, 255, 0, false},
    // NaN: the value of the range nearest 0.
    {nan, int_lowest, int_highest, 0, false},
    {-nan, 0, 255, 0, false},
    {nan, 1, 99, 1, false},
    {nan, -9, -1, -1, false},
};

INSTANTIATE_TEST_SUITE_P(Values, HeldInt, testing::ValuesIn(int_cases));

// Message and conversion state outlives a test, so it is reset on both sides of each one;
// otherwise a line number used twice could find its report already spent.
class CheckedInt : public testing::Test {
 protected:
  void SetUp() override {
    settings_reset();
    msg_reset();
    int_conversion_reset();
    console.start();
  }
  void TearDown() override {
    console.stop();
    msg_reset();
    int_conversion_reset();
  }
  stdout_capture console;
};

TEST_F(CheckedInt, AValueWithinTheRangeIsConvertedSilently) {
  msg_line(3);
  EXPECT_EQ(checked_int(12.7, "NTICKS"), 12);
  // Both ends are given here; the calls without them are held to the whole range of int.
  EXPECT_EQ(checked_int(-4, "Code", -5, 5), -4);
  EXPECT_EQ(console.take(), "");
}

TEST_F(CheckedInt, AValueBeyondTheRangeIsHeldAndReportedWithItsName) {
  msg_line(3);
  EXPECT_EQ(checked_int(1e15, "NSUBTICKS"), int_highest);
  msg_line(4);
  EXPECT_EQ(checked_int(nan, "Digit"), 0);
  msg_line(5);
  EXPECT_EQ(checked_int(300, "CHR$ code", 0, 255), 255);
  // No echo source is installed, so the echo after === is empty; the number before the colon is
  // the one last given to msg_line.
  EXPECT_EQ(console.take(),
            "=== \n3: NSUBTICKS {1e+15} not finite or out of range, using 2147483647 \n"
            "=== \n4: Digit {nan} not finite or out of range, using 0 \n"
            "=== \n5: CHR$ code {300} not finite or out of range, using 255 \n");
}

TEST_F(CheckedInt, ALineReportsOnceHoweverOftenItRuns) {
  msg_line(7);
  // The first pass multiplies by 0 and gives -0.0, which is in range and silent. The second, with
  // -1e300, makes the one report; the other 48 are held to 0 without a word.
  for (int i = 0; i < 50; ++i) EXPECT_EQ(checked_int(-1e300 * i, "Count", 0, 10), 0);
  msg_line(8);
  // A new line number reports again, even under the same name.
  EXPECT_EQ(checked_int(inf, "Count", 0, 10), 10);
  EXPECT_EQ(console.take(),
            "=== \n7: Count {-1e+300} not finite or out of range, using 0 \n"
            "=== \n8: Count {inf} not finite or out of range, using 10 \n");
}

}  // namespace
