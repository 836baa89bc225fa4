// Vector characters drawn as PostScript paths: a hand-made vector file whose
// PostScript text is known exactly, path mode, bad p-code, and the state
// that drawing must leave alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "text/font_table.h"
#include "text/font_wiring.h"
#include "text/myfont.h"

namespace {

namespace fs = std::filesystem;

// A vector file with the given characters (code, p-code), offset 0 empty.
std::string vector_file(const std::vector<std::pair<int, std::vector<unsigned char>>>& chars) {
  std::vector<unsigned char> block = {0};
  std::vector<int> index(256, 0);
  for (const auto& [code, pcode] : chars) {
    index[static_cast<size_t>(code)] = static_cast<int>(block.size());
    block.insert(block.end(), pcode.begin(), pcode.end());
  }
  index[0] = static_cast<int>(block.size());
  std::string bytes;
  for (int v : index) {
    bytes.push_back(static_cast<char>(v & 0xff));
    bytes.push_back(static_cast<char>(v >> 8 & 0xff));
  }
  bytes.append(block.begin(), block.end());
  return bytes;
}

// 'A': width 40, a move, a line of 1000 (the long number form), a curve,
// close, fill, fill white, stroke. 'B': an unknown operation after a move.
const std::vector<unsigned char> glyph_a = {
    8, 40, 1, 0, 0, 2, 127, 0xE8, 0x03, 0, 3, 0, 100, 0, 100, 127, 0x18, 0xFC, 0, 4, 5, 7, 6, 0};
const std::vector<unsigned char> glyph_b = {1, 10, 246, 9, 2, 5, 5, 0};

class VectorDrawing : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    folder.write("exe/font/font.dat", "TST 3 vuxmark.fmt tst.fve\nODD 5 pstr.fmt tst.fve\n");
    folder.write("exe/font/tst.fve", vector_file({{'A', glyph_a}, {'B', glyph_b}}));
    for (const char* name : {"vuxmark.fmt", "pstr.fmt"})
      fs::copy_file(data_dir + "font/" + name, folder.path("exe/font") / name);
    // Not font_load: this font.dat has no font 1, the fallback of a font
    // without metrics, so loading such a font would end the run.
    graphics_hooks.font_get_encoding = font_get_encoding;
    graphics_hooks.font_get_name = font_get_name;
    graphics_hooks.mychar = mychar;
  }
  void TearDown() override { page_test::TearDown(); }
};

// 'A' at height 2 from (1, 1), as a procedure in design units written at
// its first use and a call with the height: it draws from the current point
// and strokes in the caller's matrix (kept on the stack below the scale).
const std::string procedure_a =
    "/G1 {gsave matrix currentmatrix exch currentpoint translate 1000 div dup dup scale "
    "1 setlinejoin newpath \n"
    "dup 40 mul dup 0 lt {pop} {dup 0.0002 lt {pop 0} if setlinewidth} ifelse \n"
    "0 0 moveto \n1000 0 lineto \n"
    "1000 100 1000 200 0 200 curveto \n"
    "closepath \n"
    "gsave fill grestore \n"
    "gsave 1 1 1 setrgbcolor \nfill grestore \n"
    "gsave 1 index setmatrix stroke grestore \n"
    "pop pop grestore} bind def \n";
const std::string call_a = "2 G1 \n";

// The same written inline (the debug bit for it).
const std::string drawn_a =
    "1 setlinejoin \n"
    " newpath 0.08 setlinewidth \n"
    "1 1 moveto \n1 1 moveto \n3 1 l \n"
    "3 1.2 3 1.4 1 1.4 curveto \n"
    "closepath \n"
    "gsave \n1 0 0 setrgbcolor \nfill \n1 0 0 setrgbcolor \ngrestore \n"
    "gsave \n1 1 1 setrgbcolor \nfill \n1 0 0 setrgbcolor \ngrestore \n"
    "1 0 0 setrgbcolor \n0.08 setlinewidth \n[] 0 setdash \n"
    "gsave \nstroke \ngrestore \n"
    "0 setlinejoin \n0.1 setlinewidth \n1 0 0 setrgbcolor \n"
    "1 1 m \n";

// What drawing leaves, which both forms must leave alike.
struct drawing_state {
  uint32_t color = 0, fill = 0;
  double width = 0, x = 0, y = 0;
  int join = 0, path = 0;
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  int segments = 0;
  bool operator==(const drawing_state&) const = default;
};

drawing_state drawing_now() {
  drawing_state s;
  g_get_color(s.color);
  g_get_fill(s.fill);
  g_get_line_width(s.width);
  g_get_line_join(s.join);
  g_get_xy(s.x, s.y);
  g_get_path(s.path);
  g_get_bounds(s.xmin, s.ymin, s.xmax, s.ymax);
  s.segments = d_segment_count();
  return s;
}

TEST_F(VectorDrawing, ACharacterBecomesAPathAtTheCurrentPointScaledByTheHeight) {
  open_page();
  g_set_color(0x01FF0000);
  g_set_fill(0x010000FF);
  g_set_line_width(0.1);
  g_set_hei(2);
  // Drawn three times from the same state: at the first call, at the next,
  // and inline.
  const std::string expected[] = {procedure_a + call_a, call_a, drawn_a};
  drawing_state after[3];
  for (int i = 0; i < 3; ++i) {
    settings.debug_flags = i == 2 ? debug_inline_glyphs : 0;
    g_move(1, 1);
    g_init_bounds();
    mark();
    EXPECT_EQ(mychar(3, 'A'), static_cast<int>(glyph_a.size()));
    EXPECT_EQ(since_mark(), expected[i]) << i;
    after[i] = drawing_now();
  }
  const drawing_state& s = after[0];
  EXPECT_EQ(s.color, 0x01FF0000u);
  EXPECT_EQ(s.fill, 0x010000FFu);
  EXPECT_EQ(s.width, 0.1);
  EXPECT_EQ(s.join, 0);
  EXPECT_EQ(s.x, 1);
  EXPECT_EQ(s.y, 1);
  EXPECT_EQ(s.path, 0);
  EXPECT_EQ(after[0], after[2]) << "the bounds and the segments counted are the same";
  EXPECT_EQ(after[1], after[2]);
}

TEST_F(VectorDrawing, TheDeviceDrawsHighEncodingsAndUnknownShortNamesFromVectors) {
  open_page();
  g_set_color(0x01FF0000);
  g_set_line_width(0.1);
  g_set_hei(2);
  g_move(1, 1);
  // Both fonts are drawn from one vector file: one procedure for its 'A'.
  for (int font : {3, 5}) {
    mark();
    g_char(font, 'A');
    EXPECT_EQ(since_mark(), font == 3 ? procedure_a + call_a : call_a) << "font " << font;
  }
  settings.debug_flags = debug_inline_glyphs;
  for (int font : {3, 5}) {
    mark();
    g_char(font, 'A');
    EXPECT_EQ(since_mark(), drawn_a) << "font " << font;
  }
}

TEST_F(VectorDrawing, InPathModeTheCharacterOnlyAddsToThePath) {
  open_page();
  g_set_hei(1);
  g_set_path(1);
  g_move(0, 0);
  mark();
  g_char(3, 'A');
  // The path-mode procedure adds to the path, fills nothing but white and
  // puts the caller's matrix back; the line join and width around it and
  // the move back to the origin are written as inline.
  EXPECT_EQ(since_mark(),
            "1 setlinejoin \n"
            "/G1 {matrix currentmatrix exch currentpoint translate 1000 div dup dup scale \n"
            "dup 40 mul dup 0 lt {pop} {dup 0.0002 lt {pop 0} if setlinewidth} ifelse \n"
            "0 0 moveto \n1000 0 lineto \n"
            "1000 100 1000 200 0 200 curveto \n"
            "closepath \n"
            "gsave 1 1 1 setrgbcolor \nfill grestore \n"
            "gsave 1 index setmatrix stroke grestore \n"
            "pop setmatrix} bind def \n"
            "1 G1 \n"
            "0 setlinejoin \n0.02 setlinewidth \n0 0 0 setrgbcolor \n0 0 moveto \n");
  int path;
  g_get_path(path);
  EXPECT_EQ(path, 1);
  settings.debug_flags = debug_inline_glyphs;
  mark();
  g_char(3, 'A');
  std::string text = since_mark();
  EXPECT_EQ(text.find("newpath"), std::string::npos) << text;
  EXPECT_EQ(text.find("gsave \n0 0 0 setrgbcolor \nfill"), std::string::npos) << text;
  EXPECT_NE(text.find("gsave \n1 1 1 setrgbcolor \nfill"), std::string::npos) << "white fills stay";
  EXPECT_NE(text.find("closepath \n"), std::string::npos);
}

TEST_F(VectorDrawing, AnUnknownOperationEndsTheCharacter) {
  open_page();
  g_set_hei(1000);
  g_move(0, 0);
  mark();
  std::string shown = capture_stdout([] { g_char(3, 'B'); });
  EXPECT_EQ(shown, "0: Error in mychar pcode 9 \n");
  std::string text = since_mark();
  EXPECT_NE(text.find("10 -10 moveto \n"), std::string::npos) << text;
  EXPECT_EQ(text.find(" l \n"), std::string::npos) << "nothing after the bad operation is drawn";
}

TEST_F(VectorDrawing, TheFontLineWidthIsUsedWhileDrawing) {
  open_page();
  g_set_font_width(0.05);
  g_set_line_width(0.1);
  mark();
  capture_stdout([] { g_char(3, 'B'); });
  std::string text = since_mark();
  EXPECT_EQ(text.rfind("0.05 setlinewidth \n1 setlinejoin \n", 0), 0u) << text;
  EXPECT_NE(text.find("0.1 setlinewidth \n"), std::string::npos);
  // Around a call, too: the width is the caller's for the procedure.
  g_set_hei(2);
  mark();
  g_char(3, 'A');
  EXPECT_EQ(since_mark(), "0.05 setlinewidth \n" + procedure_a + call_a + "0.1 setlinewidth \n");
}

}  // namespace
