/*
 * Checks the word-level helpers of p-code: packing text into 32-bit words and reading it back,
 * printing words as decimals, following a qualifier slot to its operand, and telling text blocks
 * from others. The word arrays are built by hand, so positions can be counted from their first
 * word.
 */
#include "language/pcode.h"

#include <gtest/gtest.h>

#include <cstring>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"

namespace {

TEST(PcodeText, PacksFourBytesAWordWithAZeroAndPadding) {
  struct text_case {
    const char* text;
    int words;
  };
  // The zero byte needs room too, so n characters take n / 4 + 1 words: 3 fit in one word, 4 need
  // a second.
  for (text_case c : {text_case{"", 1}, {"abc", 1}, {"abcd", 2}, {"abcdefg", 2}, {"abcdefgh", 3}}) {
    EXPECT_EQ(pcode_text_words(std::strlen(c.text)), c.words) << c.text;
    std::vector<int32_t> w = {45};
    pcode_put_text(w, c.text);
    ASSERT_EQ(static_cast<int>(w.size()), 1 + c.words) << c.text;
    EXPECT_EQ(std::memcmp(w.data() + 1, c.text, std::strlen(c.text)), 0);
    const char* bytes = reinterpret_cast<const char*>(w.data() + 1);
    for (size_t i = std::strlen(c.text); i < static_cast<size_t>(c.words) * 4; ++i)
      EXPECT_EQ(bytes[i], 0);
    int pos = 1;
    EXPECT_EQ(pcode_get_text(w.data(), static_cast<int>(w.size()), pos), c.text);
    EXPECT_EQ(pos, 1 + c.words);
  }
}

TEST(PcodeText, ReadingStopsAtTheEndOfTheLine) {
  std::vector<int32_t> w(2);
  std::memcpy(w.data(), "abcdefgh", 8);  // no zero byte at all
  int pos = 0;
  EXPECT_EQ(pcode_get_text(w.data(), 2, pos), "abcdefgh");
  EXPECT_EQ(pos, 2);
  // A position beyond the end gives an empty text instead of a read outside the array.
  pos = 5;
  EXPECT_EQ(pcode_get_text(w.data(), 2, pos), "");
}

TEST(PcodeListing, WordsAsDecimals) {
  const int32_t w[] = {7, -1, 0, 2147483647};
  EXPECT_EQ(pcode_words_text(w, 4), "7 -1 0 2147483647");
  EXPECT_EQ(pcode_words_text(w, 0), "");
}

TEST(PcodeListing, DumpPrintsSixWordsALine) {
  settings_reset();
  msg_reset();
  // Word 0 is also the command code, so 7 names the line ALINE.
  const int32_t w[] = {1, 2, 3, 4, 5, 6, 7};
  EXPECT_EQ(capture_stdout([&] { pcode_dump(w, 7); }),
            "0: pcode of ALINE, 7 words\n0:     0: 1 2 3 4 5 6\n0:     6: 7\n");
  const int32_t empty[] = {0};
  EXPECT_EQ(capture_stdout([&] { pcode_dump(empty, 1); }),
            "0: pcode of empty line, 1 words\n0:     0: 0\n");
  msg_reset();
}

TEST(QualifierBlock, OperandPositionFromTheSlotDistance) {
  // BOX 2 1 FILL RED: block at 11, slot 3 points 5 words on.
  std::vector<int32_t> w(20, 0);
  w[13] = 5;
  EXPECT_EQ(qualifier_operand(w.data(), 11, qual::box_fill), 18);
  // A zero distance means no operand, and the result is 0, not the slot's own position.
  EXPECT_EQ(qualifier_operand(w.data(), 11, qual::box_name), 0);
}

TEST(BlockTypes, TextBlocks) {
  for (int t = 0; t <= 21; ++t) {
    bool text = t == 9 || t == 10 || t == 11 || t == 12 || t == 13 || t == 14 || t == 16 || t == 18;
    EXPECT_EQ(is_text_block(t), text) << t;
  }
}

}  // namespace
