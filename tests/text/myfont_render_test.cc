// Every character of every vector font drawn on a page and rendered: each
// character inks the inside of its metric box and nothing lies outside the
// boxes.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "driver/wiring.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "harness/render.h"
#include "text/font_table.h"
#include "text/font_wiring.h"
#include "text/myfont.h"

namespace {

constexpr double height = 0.5;  // text height of the sheet
constexpr double cell_w = 1.2, cell_h = 1.5;
// Sixteen characters go in a row, the first row at this height. Code 255 lands in column 14 of row
// 15, at x = 0.3 + 16.8 = 17.1 and y = 24 - 22.5 = 1.5, still on the 20 by 26 page.
constexpr double top = 24;

// Both edges belong to the box, and y1 must be the smaller row, or contains would match nothing.
struct pixel_box {
  int x1, y1, x2, y2;
  bool contains(int x, int y) const { return x >= x1 && x <= x2 && y >= y1 && y <= y2; }
};

class VectorSheet : public page_test {
 protected:
  // GTEST_SKIP leaves SetUp at once, so the hooks stay uninstalled and the test body does not run;
  // TearDown still runs, so page_test::SetUp has to come first.
  void SetUp() override {
    page_test::SetUp();
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
    settings.exe_dir = data_dir;
    install_hooks();
  }
  void TearDown() override { page_test::TearDown(); }
};

TEST_F(VectorSheet, EveryCharacterOfEveryVectorFontInksItsOwnBox) {
  std::vector<int> fonts;
  for (int n = 1; n < font_table_size; ++n)
    if (!font_get_name(n).empty() && font_get_encoding(n) > font_last_postscript_encoding)
      fonts.push_back(n);
  ASSERT_EQ(fonts.size(), 13u);
  for (int font : fonts) {
    const std::string name = font_get_name(font);
    open_page(20, 26);
    g_set_hei(height);
    // Each drawn character with its metric box in pixels, one pixel wider all round.
    std::vector<std::pair<int, pixel_box>> drawn;
    for (int c = 1; c < vector_index_entries; ++c) {
      size_t length;
      myfont_pcode(font, c, length);
      // A length of one is a lone end operation: nothing would be inked, and the check for ink
      // below would fail.
      if (length <= 1) continue;
      double x = 0.3 + cell_w * ((c - 1) % 16), y = top - cell_h * ((c - 1) / 16);
      g_move(x, y);
      g_char(font, c);
      double x1, y1, x2, y2;
      font_char_bbox(font, c, x1, y1, x2, y2);
      drawn.push_back({c,
                       {user_pixel_x(x + x1 * height) - 1, user_pixel_y(y + y1 * height) - 1,
                        user_pixel_x(x + x2 * height) + 1, user_pixel_y(y + y2 * height) + 1}});
    }
    ASSERT_GE(drawn.size(), 12u) << name;
    close_page();
    rendered_page page = render_postscript(output);
    ASSERT_TRUE(page.ok) << name << page.gs_output;
    std::vector<int> ink_of(drawn.size(), 0);
    int strays = 0;
    for (int px = 0; px < page.width; ++px) {
      for (int py = 0; py < page.height; ++py) {
        // Any shade other than pure white counts as ink, and a pixel where boxes overlap counts
        // for each of them.
        if (page.at(px, py) == rgb::white) continue;
        bool owned = false;
        for (size_t i = 0; i < drawn.size(); ++i) {
          if (!drawn[i].second.contains(px, py)) continue;
          ++ink_of[i];
          owned = true;
        }
        if (!owned) ++strays;
      }
    }
    EXPECT_EQ(strays, 0) << name << ": ink outside every character's box";
    for (size_t i = 0; i < drawn.size(); ++i)
      EXPECT_GT(ink_of[i], 0) << name << " character " << drawn[i].first;
    // Each font gets a fresh start, and the data folder is set again after the resets, before the
    // next font is looked up.
    font_reset();
    myfont_reset();
    graphics_reset();
    settings.exe_dir = data_dir;
  }
}

}  // namespace
