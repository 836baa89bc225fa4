/*
 * Checks the reading of vector characters, from single numbers and p-code lengths in literal bytes
 * up to the cache and file replacement behind myfont_pcode. The walk helper replays p-code into a
 * box and a list of operations, which the font tests compare with metric boxes and expected
 * endings. The cache is shared between calls, so the test that rewrites one font file resets it
 * before each case.
 */
#include "text/myfont.h"

#include <gtest/gtest.h>

#include "text/font_fixture.h"

#include <algorithm>
#include <cmath>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "text/font_table.h"

namespace {

namespace fs = std::filesystem;

class VectorFont : public font_fixture {};

// What a character's p-code draws: the points it visits and the operations.
struct glyph_walk {
  // Cleared when a number is cut short, an operation is unknown or the bytes run out before an end
  // operation.
  bool ok = true;
  std::vector<int> ops;
  // The box starts inside out, so drawn() stays false until the first point; one point alone makes
  // it true.
  double x1 = 1e9, y1 = 1e9, x2 = -1e9, y2 = -1e9;
  void visit(double x, double y) {
    x1 = std::min(x1, x);
    y1 = std::min(y1, y);
    x2 = std::max(x2, x);
    y2 = std::max(y2, y);
  }
  bool drawn() const { return x2 >= x1; }
};

// Moves are absolute, lines and curves relative to the last point, all in design units. The bytes
// 1 10 10 2 5 5 0 visit (10, 10) and (15, 15).
glyph_walk walk(const unsigned char* p, size_t size) {
  glyph_walk w;
  size_t pos = 0;
  double px = 0, py = 0;
  while (pos < size) {
    unsigned char op = p[pos++];
    w.ops.push_back(op);
    if (op == vop_end || op == vop_end_too) return w;
    int count = vector_op_numbers(op);
    if (count < 0) break;
    int v[6] = {};
    for (int i = 0; i < count; ++i)
      if (!vector_read_number(p, size, pos, v[i])) {
        w.ok = false;
        return w;
      }
    if (op == vop_move) {
      px = v[0];
      py = v[1];
      w.visit(px, py);
    } else if (op == vop_line) {
      px += v[0];
      py += v[1];
      w.visit(px, py);
    } else if (op == vop_bezier) {
      for (int i = 0; i < 3; ++i) {
        // Each pair counts from the one before, so the control points move the position too: from
        // (1000, 0) the pairs 0 100, 0 100, -1000 0 end at (0, 200).
        px += v[2 * i];
        py += v[2 * i + 1];
        // Control points may stand outside the outline: only the end points count.
        if (i == 2) w.visit(px, py);
      }
    }
  }
  w.ok = false;
  return w;
}

// A byte is a signed number by itself, except 0x7f, which announces two more bytes, low one first:
// e8 03 is 0x03e8 = 1000, and 18 fc is 0xfc18 = 64536 - 65536 = -1000. So 127 itself needs the
// long form.
TEST(VectorNumbers, ShortAndLongForms) {
  struct case_t {
    std::vector<unsigned char> bytes;
    bool ok;
    int value;
    size_t used;
  };
  const case_t cases[] = {
      {{0x05}, true, 5, 1},
      {{0xfb}, true, -5, 1},
      {{0x80}, true, -128, 1},
      {{0x7e}, true, 126, 1},
      {{0xff}, true, -1, 1},
      {{0x7f, 0xe8, 0x03}, true, 1000, 3},
      {{0x7f, 0x18, 0xfc}, true, -1000, 3},
      {{0x7f, 0x7f, 0x00}, true, 127, 3},
      {{0x7f, 0x01}, false, 0, 0},
      {{}, false, 0, 0},
  };
  for (const case_t& c : cases) {
    size_t pos = 0;
    int value = 0;
    EXPECT_EQ(vector_read_number(c.bytes.data(), c.bytes.size(), pos, value), c.ok);
    if (c.ok) {
      EXPECT_EQ(value, c.value);
      EXPECT_EQ(pos, c.used);
    }
  }
}

TEST(VectorNumbers, PcodeLengthStepsOverNumbers) {
  struct case_t {
    std::vector<unsigned char> pcode;
    size_t length;
  };
  const case_t cases[] = {
      {{0}, 1},
      {{1, 0, 0, 2, 0x7f, 0xe8, 0x03, 0, 4, 5, 0, 9}, 11},
      {{3, 1, 2, 3, 4, 5, 6, 6, 15, 1}, 9},
      {{8, 0, 9, 1, 1}, 3},  // an unknown operation ends it
      {{1, 0x7f, 0x00}, 0},  // cut short by the end of the block
      {{2, 1, 1, 3, 1, 2}, 3},
      {{8, 0, 7, 0}, 4},
  };
  for (const case_t& c : cases)
    EXPECT_EQ(vector_pcode_length(c.pcode.data(), c.pcode.size()), c.length);
}

TEST_F(VectorFont, EveryCharacterStaysInsideItsMetricBox) {
  // Fonts whose metric and vector files describe the same glyphs.
  int checked = 0;
  for (int n = 1; n < font_table_size; ++n) {
    std::string vector = font_get_vector_file(n);
    const font_rec* f = font_record(n);
    // The names are compared without their four-character endings, so a font that pairs pstr.fmt
    // with a differently named vector file is left out.
    if (f->name.empty() ||
        f->file_metric.substr(0, f->file_metric.size() - 4) != vector.substr(0, vector.size() - 4))
      continue;
    font_load(n);
    for (int c = 1; c < vector_index_entries; ++c) {
      size_t length;
      const unsigned char* p = myfont_pcode(n, c, length);
      glyph_walk w = walk(p, length);
      ASSERT_TRUE(w.ok) << f->name << " " << c;
      ASSERT_EQ(w.ops.back(), vop_end) << f->name << " " << c;
      const char_metric& m = f->metric[static_cast<size_t>(c)];
      if (!w.drawn()) continue;
      ++checked;
      // Of the math symbols only the overlays (negation slash, maps-to) have no width.
      bool overlay = f->name == "TEXSY" && (c == 54 || c == 55);
      EXPECT_EQ(m.width > 0.0f, !overlay) << f->name << " " << c;
      // A unit of rounding on each side.
      EXPECT_GE(w.x1 / 1000, static_cast<double>(m.x1) - 0.0015) << f->name << " " << c;
      EXPECT_GE(w.y1 / 1000, static_cast<double>(m.y1) - 0.0015) << f->name << " " << c;
      EXPECT_LE(w.x2 / 1000, static_cast<double>(m.x2) + 0.0015) << f->name << " " << c;
      EXPECT_LE(w.y2 / 1000, static_cast<double>(m.y2) + 0.0015) << f->name << " " << c;
    }
  }
  EXPECT_GT(checked, 1000);
  EXPECT_EQ(output(), "");
}

TEST_F(VectorFont, MarkerShapesAreCentredByTheMarkerOffsets) {
  struct case_t {
    int ch;
    double dx, dy;
    int paint;  // 5 filled, 6 outlined, 7 white then outlined
  };
  const case_t cases[] = {
      {1, -0.5, -0.433, 6}, {2, -0.5, -0.5, 6},  {3, -0.5, -0.7, 6},  {4, -0.5, -0.5, 5},
      {5, -0.5, -0.433, 5}, {6, -0.5, -0.5, 5},  {7, -0.5, -0.7, 5},  {8, -0.5, -0.5, 7},
      {9, -0.5, -0.433, 7}, {10, -0.5, -0.5, 7}, {11, -0.5, -0.7, 7}, {12, -0.5, -0.5, 6},
  };
  int mark = cvtfont("VUXMARK");
  for (const case_t& c : cases) {
    double x1, y1, x2, y2;
    font_char_bbox(mark, c.ch, x1, y1, x2, y2);
    // The offset must cancel the middle of the box: character 1 needs its middle at (0.5, 0.433),
    // so that adding (-0.5, -0.433) gives zero.
    EXPECT_NEAR((x1 + x2) / 2 + c.dx, 0, 0.001) << c.ch;
    EXPECT_NEAR((y1 + y2) / 2 + c.dy, 0, 0.001) << c.ch;
    size_t length;
    const unsigned char* p = myfont_pcode(mark, c.ch, length);
    glyph_walk w = walk(p, length);
    EXPECT_NEAR(w.x1 / 1000, x1, 0.001) << c.ch;
    EXPECT_NEAR(w.y2 / 1000, y2, 0.001) << c.ch;
    // The last operations are close, paint and end; a white fill that is then outlined has one
    // more, hence four instead of three.
    std::vector<int> tail(w.ops.end() - (c.paint == 7 ? 4 : 3), w.ops.end());
    std::vector<int> expected =
        c.paint == 7 ? std::vector<int>{4, 7, 6, 0} : std::vector<int>{4, c.paint, 0};
    EXPECT_EQ(tail, expected) << c.ch;
    EXPECT_EQ(std::count(w.ops.begin(), w.ops.end(), vop_line_width), 0) << c.ch;
  }
}

TEST_F(VectorFont, PlotterCharactersAreStrokedWithTheirOwnWidth) {
  size_t length;
  const unsigned char* p = myfont_pcode(cvtfont("PLSR"), 'A', length);
  glyph_walk w = walk(p, length);
  EXPECT_EQ(w.ops.front(), vop_line_width);
  EXPECT_EQ(w.ops[w.ops.size() - 2], vop_stroke);
  const unsigned char* space = myfont_pcode(cvtfont("PLSR"), ' ', length);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(space[0], vop_end);
}

TEST_F(VectorFont, TheSameCharacterIsServedFromTheCache) {
  size_t length;
  myfont_pcode(1, 'A', length);
  myfont_pcode(1, 'A', length);
  EXPECT_EQ(myfont.cache[0].ch, 'A');
  EXPECT_EQ(myfont.cache[0].uses, 2);
  EXPECT_EQ(myfont.cache[1].uses, 0);
  // This empties the file block but keeps the cache, so the third request must be answered without
  // reading the file.
  myfont_free();
  myfont_pcode(1, 'A', length);
  EXPECT_TRUE(myfont.block.empty()) << "a cached character needs no file";
  EXPECT_EQ(myfont.cache[0].uses, 3);
}

TEST_F(VectorFont, TheEightiethCharacterEvictsTheLeastUsed) {
  size_t length;
  // Fills each slot once. Character 1 is then asked for again, so slot 1, holding character 2, is
  // the first with the lowest count; character 80 takes it over and its count restarts at 1.
  for (int c = 1; c <= myfont_cache_size; ++c) myfont_pcode(50, c, length);
  myfont_pcode(50, 1, length);
  myfont_pcode(50, 80, length);
  EXPECT_EQ(myfont.cache[0].ch, 1);
  EXPECT_EQ(myfont.cache[0].uses, 2);
  EXPECT_EQ(myfont.cache[1].ch, 80);
  EXPECT_EQ(myfont.cache[1].uses, 1);
  EXPECT_EQ(myfont.cache[2].ch, 3);
}

TEST_F(VectorFont, PlotterDrawsFromThePlotterFileAfterwards) {
  size_t length;
  const unsigned char* p = myfont_pcode(1, 'A', length);
  std::vector<unsigned char> before(p, p + length);
  font_use_plotter();
  p = myfont_pcode(1, 'A', length);
  std::vector<unsigned char> after(p, p + length);
  p = myfont_pcode(82, 'A', length);
  std::vector<unsigned char> plotter(p, p + length);
  // The character was cached before the switch, so an old cache entry served again would fail
  // here.
  EXPECT_NE(before, after);
  EXPECT_EQ(after, plotter);
}

TEST_F(VectorFont, MissingVectorFileIsReplacedByFontOnes) {
  use_font_dir("RM 1 pstr.fmt texcmr.fve\nXX 2 pstr.fmt n.fve\n", {"pstr.fmt", "texcmr.fve"});
  msg.line = 7;
  size_t length;
  const unsigned char* p = myfont_pcode(2, 'A', length);
  std::vector<unsigned char> got(p, p + length);
  p = myfont_pcode(1, 'A', length);
  EXPECT_EQ(got, std::vector<unsigned char>(p, p + length));
  EXPECT_EQ(font_get_vector_file(2), "texcmr.fve");
  EXPECT_EQ(output(), "=== \n7: (Warning) can't find vector file {" +
                          (font_dir() / "n.fve").string() + "} replacing it.\n");
}

TEST_F(VectorFont, MissingVectorFileOfFontOneEndsTheRun) {
  use_font_dir("RM 1 pstr.fmt gone.fve\nXX 2 pstr.fmt n.fve\n", {"pstr.fmt"});
  size_t length;
  EXPECT_EXIT(myfont_pcode(2, 'A', length), testing::ExitedWithCode(1), "");
}

// Builds an index of two-byte entries, low byte first, with zero where nothing is given: 1000
// becomes e8 03. Entry 0 holds the block length, the others the offset of a character in the
// block.
std::string index_bytes(const std::vector<std::pair<int, int>>& entries) {
  std::string bytes(vector_index_size, '\0');
  for (auto [entry, value] : entries) {
    bytes[2 * static_cast<size_t>(entry)] = static_cast<char>(value & 0xff);
    bytes[2 * static_cast<size_t>(entry) + 1] = static_cast<char>(value >> 8);
  }
  return bytes;
}

TEST_F(VectorFont, DamagedVectorFilesGiveMessagesNotCrashes) {
  use_font_dir("RM 1 x.fmt bad.fve\n");
  std::string path = (font_dir() / "bad.fve").string();
  struct case_t {
    const char* what;
    std::string bytes;
    int ch;
    std::string messages;
    std::vector<unsigned char> pcode;
  };
  const std::string damaged = "0: Vector font file {bad.fve} is damaged \n";
  // In each case the p-code returned ends with 0. Where the block has five bytes instead of 1000,
  // character 65 starts at 2 5 5 and a line cut short; the whole line is kept and the end added.
  const case_t cases[] = {
      {"short index", std::string(100, '\1'), 'A', damaged, {0}},
      {"block shorter than said",
       index_bytes({{0, 1000}, {65, 1}}) + std::string("\0\2\5\5\2", 5),
       'A',
       damaged,
       {2, 5, 5, 0}},
      {"offset outside",
       index_bytes({{0, 4}, {65, 900}}) + std::string("\0\0\0\0", 4),
       'A',
       "0: Character 65 is outside vector font {bad.fve} \n",
       {0}},
      {"no end operation",
       index_bytes({{0, 4}, {65, 1}}) + std::string("\0\2\1\1", 4),
       'A',
       "",
       {2, 1, 1, 0}},
      {"offset zero", index_bytes({{0, 2}}) + std::string("\0\0", 2), 'A', "", {0}},
      {"unknown operation",
       index_bytes({{0, 4}, {65, 1}}) + std::string("\0\x21\2\0", 4),
       'A',
       "",
       {0x21, 0}},
  };
  for (const case_t& c : cases) {
    write_file(font_dir() / "bad.fve", c.bytes);
    // The cases share one file name and character, so without this the cache would serve the
    // p-code of the case before.
    myfont_reset();
    output();
    msg_reset();
    size_t length;
    const unsigned char* p = myfont_pcode(1, c.ch, length);
    EXPECT_EQ(std::vector<unsigned char>(p, p + length), c.pcode) << c.what;
    EXPECT_EQ(output(), c.messages) << c.what;
  }
}

// Codes and font numbers outside the tables give a lone end operation and no message.
TEST_F(VectorFont, CharacterCodesOutOfRangeAreEmpty) {
  size_t length;
  const unsigned char* p = myfont_pcode(1, 300, length);
  EXPECT_EQ(length, 1u);
  EXPECT_EQ(p[0], vop_end);
  p = myfont_pcode(1, -1, length);
  EXPECT_EQ(length, 1u);
  for (int font : {0, -2, 100}) {
    p = myfont_pcode(font, 'A', length);
    EXPECT_EQ(length, 1u) << font;
    EXPECT_EQ(p[0], vop_end) << font;
  }
  EXPECT_EQ(output(), "");
}

}  // namespace
