#include "graphics/hooks.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsHooks, DefaultsAreHarmless) {
  graphics_hooks_reset();
  ghooks.font_load(3);
  ghooks.font_free_memory();
  ghooks.text_reset_active();
  EXPECT_EQ(ghooks.font_get_encoding(3), 0);
  EXPECT_EQ(ghooks.font_get_name(3), "");
  EXPECT_EQ(ghooks.mychar(3, 'a'), 0);
  EXPECT_EQ(ghooks.cvtfont("RM"), 1);
  double x1 = 1, y1 = 1, x2 = 1, y2 = 1;
  ghooks.font_char_bbox(3, 'a', x1, y1, x2, y2);
  EXPECT_EQ(x1 + y1 + x2 + y2, 0);
}

TEST(GraphicsHooks, ResetPutsTheDefaultsBack) {
  ghooks.font_get_encoding = [](int) { return 9; };
  graphics_hooks_reset();
  EXPECT_EQ(ghooks.font_get_encoding(1), 0);
}

}  // namespace
