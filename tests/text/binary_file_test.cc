/*
 * Checks that reading a whole file succeeds for regular files only, and that the cursor decodes
 * little-endian fields and stops at the end of its bytes.
 */
#include "text/binary_file.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <string>
#include <vector>

namespace {

TEST(BinaryFile, ReadsRegularFilesOnly) {
  std::vector<unsigned char> bytes{1, 2, 3};
  EXPECT_TRUE(binary_read_all(std::string(VUX_SOURCE_DIR) + "/data/font/vuxmark.fve", bytes));
  EXPECT_GT(bytes.size(), 512u);
  EXPECT_FALSE(binary_read_all(std::string(VUX_SOURCE_DIR) + "/data/font/", bytes));
  EXPECT_TRUE(bytes.empty());
  EXPECT_FALSE(binary_read_all("/nonexistent/vux/file", bytes));
  EXPECT_FALSE(binary_read_all("", bytes));
}

TEST(BinaryFile, CursorReadsLittleEndianFieldsWithinBounds) {
  const std::vector<unsigned char> bytes{0x34, 0x12, 0xff, 0xff, 0x00, 0x00, 0x80, 0x3f, 0x01};
  binary_cursor in{bytes};
  EXPECT_EQ(in.int16(), 0x1234);
  EXPECT_EQ(in.int16(), -1);
  EXPECT_EQ(in.float32(), 1.0f);
  EXPECT_FALSE(in.bad);
  EXPECT_EQ(in.left(), 1u);
  // One byte is left but two are needed, so the result is 0 and bad is set.
  EXPECT_EQ(in.int16(), 0);
  EXPECT_TRUE(in.bad);
  EXPECT_FALSE(in.take(0)) << "a failed cursor stays failed";
}

}  // namespace
