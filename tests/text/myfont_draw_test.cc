// Vector characters drawn as PostScript paths: a hand-made vector file whose
// PostScript text is known exactly, path mode, bad p-code, and the state
// that drawing must leave alone.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "base/messages.h"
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

TEST_F(VectorDrawing, ACharacterBecomesAPathAtTheCurrentPointScaledByTheHeight) {
  open_page();
  g_set_color(0x01FF0000);
  g_set_fill(0x010000FF);
  g_set_line_width(0.1);
  g_set_hei(2);
  g_move(1, 1);
  mark();
  EXPECT_EQ(mychar(3, 'A'), static_cast<int>(glyph_a.size()));
  EXPECT_EQ(since_mark(), drawn_a);
  uint32_t c, f;
  double w, x, y;
  int join, path;
  g_get_color(c);
  g_get_fill(f);
  g_get_line_width(w);
  g_get_line_join(join);
  g_get_xy(x, y);
  g_get_path(path);
  EXPECT_EQ(c, 0x01FF0000u);
  EXPECT_EQ(f, 0x010000FFu);
  EXPECT_EQ(w, 0.1);
  EXPECT_EQ(join, 0);
  EXPECT_EQ(x, 1);
  EXPECT_EQ(y, 1);
  EXPECT_EQ(path, 0);
}

TEST_F(VectorDrawing, TheDeviceDrawsHighEncodingsAndUnknownShortNamesFromVectors) {
  open_page();
  g_set_color(0x01FF0000);
  g_set_line_width(0.1);
  g_set_hei(2);
  g_move(1, 1);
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
  std::string text = since_mark();
  EXPECT_EQ(text.find("newpath"), std::string::npos) << text;
  EXPECT_EQ(text.find("gsave \n0 0 0 setrgbcolor \nfill"), std::string::npos) << text;
  EXPECT_NE(text.find("gsave \n1 1 1 setrgbcolor \nfill"), std::string::npos) << "white fills stay";
  EXPECT_NE(text.find("closepath \n"), std::string::npos);
  int path;
  g_get_path(path);
  EXPECT_EQ(path, 1);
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
}

}  // namespace
