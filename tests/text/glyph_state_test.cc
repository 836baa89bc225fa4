// A character or marker drawn as a call of its procedure leaves the core and
// the device exactly as drawing it inline does (bounds, current point, path
// segments, selected font, ...): every character of every vector font and
// every built-in marker, outside and inside a path, under a turned matrix.
#include <gtest/gtest.h>

#include <cstring>
#include <set>
#include <sstream>
#include <string>

#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/markers.h"
#include "graphics/primitives.h"
#include "language/marker_table.h"
#include "text/font_table.h"
#include "text/font_wiring.h"
#include "text/myfont.h"

namespace {

// What the drawing leaves that later output depends on, as text to compare.
std::string state_now() {
  std::ostringstream s;
  s.precision(17);
  s << "cur " << g.curx << " " << g.cury << " path " << gcore.path_x << " " << gcore.path_y
    << " has " << gcore.has_point << " inline " << g.xinline << " inpath " << g.inpath << " bounds "
    << gcore.xmin << " " << gcore.ymin << " " << gcore.xmax << " " << gcore.ymax << " hei " << g.hei
    << " width " << g.lwidth << " join " << g.ljoin << " colour " << g.color << " fill " << g.fill
    << " depth " << gcore.depth << " | segments " << dev.segments << " fill " << dev.fill
    << " colour " << dev.color << " join " << dev.written.join << " font " << dev.cache_font << " "
    << dev.cache_plane << " " << dev.cache_size << " in_path " << dev.in_path;
  return s.str();
}

class GlyphState : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    marker_table_reset();
    marker_table_keep_builtins();
    open_page(20, 20);
    g_move(10, 10);
    g_rotate(30);
    g_scale(1.5, 0.8);
  }
  void TearDown() override {
    font_page_test::TearDown();
    marker_table_reset();
  }

  // The same state before each drawing: a colour, the pen at (x, y), in or
  // out of a path, the bounds and the segment count set, a line pending when
  // asked for.
  static void start(bool in_path, bool pending, double x, double y) {
    g_set_color(0x01336699);
    g_set_path(in_path ? 1 : 0);
    g_move(x - 1, y);
    if (pending) g_line(x - 0.5, y);
    g_move(x, y);
    g_init_bounds();
    g_update_bounds(x - 3, y - 3);
    d_set_segment_count(in_path ? 40 : 0);
  }

  // The state after draw, drawn as a call and then inline from the same start.
  template <typename draw_fn>
  void expect_same_state(const draw_fn& draw, const std::string& what) {
    std::string after[2];
    for (int form = 0; form < 2; ++form) {
      settings.debug_flags = form == 1 ? debug_inline_glyphs : 0;
      draw();
      after[form] = state_now();
    }
    settings.debug_flags = 0;
    EXPECT_EQ(after[0], after[1]) << what;
  }
};

TEST_F(GlyphState, EveryCharacterOfEveryVectorFontLeavesTheInlineState) {
  std::set<std::string> files;
  int drawn = 0;
  for (int font = 1; font < font_table_size; ++font) {
    if (font_get_name(font).empty() || font_get_encoding(font) <= last_postscript_encoding)
      continue;
    if (!files.insert(font_get_vector_file(font)).second) continue;
    for (int ch = 1; ch < 256; ++ch) {
      if (myfont_glyph_of(font, ch).shape.steps.empty()) continue;
      for (bool in_path : {false, true}) {
        expect_same_state(
            [&] {
              start(in_path, false, 3 + ch % 7, 2 + ch % 5);
              g_set_hei(0.4 + ch % 3);
              mychar(font, ch);
            },
            font_get_vector_file(font) + " " + std::to_string(ch) + (in_path ? " in a path" : ""));
        ++drawn;
      }
    }
  }
  EXPECT_GT(drawn, 1000);
  EXPECT_GE(files.size(), 10u);
}

TEST_F(GlyphState, EveryBuiltInMarkerLeavesTheInlineState) {
  for (int n = 1; n <= marker_font_count(); ++n)
    for (bool in_path : {false, true})
      for (bool pending : {false, true})
        expect_same_state(
            [&] {
              start(in_path, pending, 4 + n % 6, 3 + n % 4);
              g_set_hei(0.7);
              g_marker(n, 0.3 + n % 4 * 0.2);
            },
            marker_font_entry(n).name + (in_path ? " in a path" : "") +
                (pending ? " after a line" : ""));
}

TEST_F(GlyphState, AFontLineWidthAndAWhiteFillLeaveTheInlineState) {
  g_set_font_width(0.03);
  for (const char* name : {"CIRCLE", "WCIRCLE", "WDIAMOND", "CROSS", "DOT"})
    expect_same_state(
        [&] {
          start(false, false, 5, 5);
          g_marker(cvtmarker(name), 0.5);
          g_set_hei(0.5);
          mychar(cvtfont("PLSR"), 'A');
        },
        name);
}

}  // namespace
