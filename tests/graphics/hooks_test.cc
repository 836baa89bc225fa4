/*
 * Checks that a reset installs hooks that can be called at once and return zero or an empty
 * string, and that it replaces a hook set earlier.
 */
#include "graphics/hooks.h"

#include <gtest/gtest.h>

namespace {

TEST(GraphicsHooks, DefaultsAreHarmless) {
  graphics_hooks_reset();
  graphics_hooks.font_load(3);
  graphics_hooks.font_free_memory();
  graphics_hooks.text_active_reset();
  EXPECT_EQ(graphics_hooks.font_get_encoding(3), 0);
  EXPECT_EQ(graphics_hooks.font_get_name(3), "");
  EXPECT_EQ(graphics_hooks.mychar(3, 'a'), 0);
}

TEST(GraphicsHooks, ResetPutsTheDefaultsBack) {
  graphics_hooks.font_get_encoding = [](int) { return 9; };
  graphics_hooks_reset();
  EXPECT_EQ(graphics_hooks.font_get_encoding(1), 0);
}

}  // namespace
