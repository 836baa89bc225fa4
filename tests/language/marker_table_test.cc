/*
 * Checks the global marker table and the codes that cvtmarker gives for its entries: a positive
 * position for a font marker, a negative one for a subroutine marker, and 0 with a message for an
 * unknown name. Definitions stay in the table after a test, so the fixture cuts it back to the
 * built-ins before each one.
 */
#include "language/marker_table.h"

#include <gtest/gtest.h>

#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "language/pass.h"

namespace {

class MarkerTable : public testing::Test {
 protected:
  void SetUp() override {
    program_reset();
    marker_table_keep_builtins();
    console.start();
  }
  void TearDown() override {
    console.stop();
    program_reset();
  }
  // What was printed since the test began or the last call.
  std::string output() { return console.take(); }
  stdout_capture console;
};

TEST_F(MarkerTable, BuiltInsAreRegisteredInOrder) {
  ASSERT_EQ(markers.fonts.size(), 41u);
  EXPECT_EQ(markers.builtin_count, 41);
  EXPECT_EQ(cvtmarker("DOT"), 1);
  EXPECT_EQ(cvtmarker("FCIRCLE"), 3);
  EXPECT_EQ(cvtmarker("ASTERISK"), 21);
  EXPECT_EQ(cvtmarker("FLOWER"), 41);
  // Codes count from 1 and the vector from 0, so code 3 is entry 2.
  const font_marker& fcircle = markers.fonts[2];
  EXPECT_EQ(fcircle.font_name, "VUXMARK");
  EXPECT_EQ(fcircle.ch, 4);
  EXPECT_DOUBLE_EQ(fcircle.scale, 0.7);
  EXPECT_EQ(fcircle.font, 0);  // offsets given
  EXPECT_EQ(markers.fonts[31].name, "PLANE");
  EXPECT_EQ(markers.fonts[31].font, -1);  // dx 0: centred at first use
  EXPECT_EQ(output(), "");
}

TEST_F(MarkerTable, LaterDefinitionsWin) {
  EXPECT_EQ(cvtmarker("DIAMONDZ"), 27);
  // The new DOT is added after the 41 built-ins and found before entry 1. A subroutine marker of
  // the same name then comes before both and gives -1.
  g_defmarker("DOT", "RM", 46, 0, 0, 1, true);
  EXPECT_EQ(cvtmarker("DOT"), 42);
  g_defmarker_sub("DOT", "MY_DOT");
  EXPECT_EQ(cvtmarker("DOT"), -1);
}

TEST_F(MarkerTable, SubroutineMarkersAreReplacedByName) {
  g_defmarker_sub("A", "SUB1");
  g_defmarker_sub("B", "SUB2");
  // Stands for a subroutine number already looked up. Replacing A must set it back to -1, or the
  // marker would go on using the number found for SUB1.
  markers.subs[0].sub = 5;
  g_defmarker_sub("A", "SUB3");
  ASSERT_EQ(markers.subs.size(), 2u);
  EXPECT_EQ(markers.subs[0].sub_name, "SUB3");
  EXPECT_EQ(markers.subs[0].sub, -1);
  EXPECT_EQ(cvtmarker("B"), -2);
}

TEST_F(MarkerTable, UnknownNameIsReported) {
  EXPECT_EQ(cvtmarker("BLOB"), 0);
  EXPECT_EQ(output(), "0: Invalid marker name {BLOB} \n");
}

TEST_F(MarkerTable, SixtySecondFontMarkerIsRefused) {
  // Twenty definitions, M42 to M61, bring the 41 built-ins up to the limit of 61.
  for (int i = 42; i <= 61; ++i) g_defmarker("M" + std::to_string(i), "RM", 1, 0, 0, 1, true);
  EXPECT_EQ(markers.fonts.size(), 61u);
  EXPECT_EQ(output(), "");
  g_defmarker("ONE_TOO_MANY", "RM", 1, 0, 0, 1, true);
  EXPECT_EQ(markers.fonts.size(), 61u);
  EXPECT_EQ(output(), "0: Too many markers defined \n");
}

TEST_F(MarkerTable, ThirtyFirstSubroutineMarkerIsRefused) {
  for (int i = 1; i <= max_sub_markers; ++i) g_defmarker_sub("S" + std::to_string(i), "SUB");
  g_defmarker_sub("S1", "OTHER");  // a replacement still works at the limit
  EXPECT_EQ(output(), "");
  g_defmarker_sub("S31", "SUB");
  EXPECT_EQ(markers.subs.size(), 30u);
  EXPECT_EQ(output(), "0: Too many subroutine markers defined \n");
}

TEST_F(MarkerTable, ResetKeepsTheBuiltInsOnly) {
  markers.fonts[0].font = 7;  // looked up during a run: kept
  g_defmarker("NEW", "RM", 1, 0, 0, 1, true);
  g_defmarker_sub("S", "SUB");
  marker_table_keep_builtins();
  EXPECT_EQ(markers.fonts.size(), 41u);
  EXPECT_TRUE(markers.subs.empty());
  EXPECT_EQ(markers.fonts[0].font, 7);
  // A second call finds nothing to remove and must leave the built-ins whole.
  marker_table_keep_builtins();
  EXPECT_EQ(markers.fonts.size(), 41u);
}

}  // namespace
