/*
 * Exercises the conversions between vectors and polar form, a bounded string copy and a debug dump
 * by direct calls, checking the values returned or the captured standard output. The fixture
 * resets settings and messages on both sides of a test, so a debug bit set in one cannot change
 * what another prints.
 */
#include "graphics/geometry.h"

#include <gtest/gtest.h>

#include <cmath>
#include <cstring>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"

namespace {

class Geometry : public testing::Test {
 protected:
  void SetUp() override {
    settings_reset();
    msg_reset();
  }
  void TearDown() override {
    settings_reset();
    msg_reset();
  }
};

struct polar_case {
  double dx, dy, r, angle;
};

void PrintTo(const polar_case& c, std::ostream* os) { *os << "(" << c.dx << ", " << c.dy << ")"; }

class XyPolar : public Geometry, public testing::WithParamInterface<polar_case> {};

TEST_P(XyPolar, GivesLengthAndAngle) {
  const polar_case& c = GetParam();
  // No expected length or angle is -1, so a call that fails to write its outputs cannot pass.
  double r = -1, angle = -1;
  xy_polar(c.dx, c.dy, r, angle);
  EXPECT_DOUBLE_EQ(r, c.r);
  EXPECT_NEAR(angle, c.angle, 1e-12);
}

INSTANTIATE_TEST_SUITE_P(Vectors, XyPolar,
                         testing::Values(polar_case{0, -2, 2, -90}, polar_case{0, 3, 3, 90},
                                         polar_case{-1, 0, 1, 180}, polar_case{1, 0, 1, 0},
                                         polar_case{1, 1, std::sqrt(2.0), 45},
                                         polar_case{-1, -1, std::sqrt(2.0), -135},
                                         polar_case{3, -4, 5, -53.13010235415598}));

TEST_F(Geometry, ZeroVectorIsReportedAndLeavesTheOutputs) {
  double r = 7, angle = 8;
  EXPECT_EQ(capture_stdout([&] { xy_polar(0, 0, r, angle); }),
            "0: Cannot work out angle of zero length vector\n");
  EXPECT_EQ(r, 7);
  EXPECT_EQ(angle, 8);
}

TEST_F(Geometry, PolarToVector) {
  double dx, dy;
  polar_xy(2, 90, dx, dy);
  EXPECT_NEAR(dx, 0, 1e-8);
  EXPECT_NEAR(dy, 2, 1e-12);
  polar_xy(1, 180, dx, dy);
  EXPECT_NEAR(dx, -1, 1e-12);
  EXPECT_NEAR(dy, 0, 1e-8);
}

TEST_F(Geometry, BoundedCopyCutsAndTerminates) {
  char dst[6];
  std::memset(dst, 'x', sizeof dst);
  // The limit leaves out the terminator: five characters plus the zero fill all six bytes.
  bounded_copy(dst, "abcdefgh", 5);
  EXPECT_STREQ(dst, "abcde");
  std::memset(dst, 'x', sizeof dst);
  bounded_copy(dst, "ab", 5);
  EXPECT_STREQ(dst, "ab");
  // Besides ending the text, the copy puts a zero at the limit index, overwriting the 'x' there.
  EXPECT_EQ(dst[5], '\0');
  bounded_copy(dst, "", 0);
  EXPECT_STREQ(dst, "");
}

TEST_F(Geometry, WordHalvesDumpOnlyUnderTheTablesDebugBit) {
  // Four words are dumped, low half first in hex, so 0x00010002 gives 2 1; the fifth, 99, must not
  // appear.
  const int32_t words[] = {0x00010002, 0x12345678, -1, 7, 99};
  EXPECT_EQ(capture_stdout([&] { word_halves_dump(words); }), "");
  settings.debug_flags = debug_fonts;
  EXPECT_EQ(capture_stdout([&] { word_halves_dump(words); }),
            "0: GP> 2 1  5678 1234  ffff ffff  7 0  \n");
}

}  // namespace
