// Drawing a key from the key table: where the key goes (position codes in the
// axis box of the last graph, or an offset from the current point), its size
// from the columns the rows need, the background and outline, and what it
// leaves of the graphics state. Read from the PostScript the device writes.
#include "key/key.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <regex>
#include <string>
#include <vector>

#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"
#include "language/marker_table.h"
#include "text/font_wiring.h"
#include "text/text_compile.h"
#include "text/text_draw.h"

namespace {

struct box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

// Every rectangle written as a box path, in order.
std::vector<box> boxes_in(const std::string& ps) {
  std::vector<box> found;
  for (const std::string& line : split_lines(ps)) {
    box b;
    double x = 0, y = 0;
    if (std::sscanf(line.c_str(), " newpath %lf %lf moveto %lf %lf l", &b.x1, &b.y1, &x, &y) == 4) {
      size_t third = line.find(" l ");
      if (std::sscanf(line.c_str() + third + 3, "%lf %lf l", &b.x2, &b.y2) == 2) found.push_back(b);
    }
  }
  return found;
}

bool contains(const std::string& text, const std::string& piece) {
  return text.find(piece) != std::string::npos;
}

// A marker's call: its size and the number of its procedure.
bool is_marker_call(const std::string& line) {
  static const std::regex call(R"(^[-0-9.e]+ M[0-9]+ $)");
  return std::regex_match(line, call);
}

// The lines that show text or call a marker, the call with the move to the
// marker's point before it (and before the procedures defined at the first
// call): where the rows are.
std::vector<std::string> row_marks(const std::string& ps) {
  std::vector<std::string> marks;
  std::vector<std::string> lines = split_lines(ps);
  for (size_t i = 0; i < lines.size(); ++i)
    if (is_marker_call(lines[i])) {
      size_t move = i;
      while (move > 0 && !lines[move].ends_with(" m ")) --move;
      marks.push_back(lines[move] + "\n" + lines[i]);
    } else if (contains(lines[i], ") s"))
      marks.push_back(
          lines[i].substr(lines[i].find('(')));  // without the font selection before the first
  return marks;
}

void expect_box(const box& b, double x, double y, double w, double h) {
  EXPECT_NEAR(b.x1, x, 1e-3);
  EXPECT_NEAR(b.y1, y, 1e-3);
  EXPECT_NEAR(b.x2, x + w, 1e-3);
  EXPECT_NEAR(b.y2, y + h, 1e-3);
}

// Where a position code puts the lower-left corner of a key 3.24 wide and
// 2.34 high: one marker row at height 1.
struct placement_case {
  const char* code;
  double x, y;
};

class KeyDraw : public font_page_test {
 protected:
  void SetUp() override {
    font_page_test::SetUp();
    marker_table_keep_builtins();
    capture_stdout([] { text_init(); });  // the built-in tables, without an "inittex.ini"
    open_page(20, 20);
    g_set_hei(1);
    g_move(5, 6);
    mark();
  }
  static key_entry& add() {
    key_entry* e = key_table_add();
    EXPECT_NE(e, nullptr);
    return *e;
  }
  // A row with a marker and no text: a key 2.7 r wide and r + 1.2 r - 0.3 hei high.
  static void one_marker_row() { add().marker = cvtmarker("CIRCLE"); }
  // Draws the key, expecting no message, and returns its outline.
  box draw(int n, double offx, double offy, std::string_view pos, double hei, bool nobox = false) {
    std::string out = capture_stdout([&] { key_draw(n, offx, offy, pos, hei, nobox); });
    EXPECT_EQ(out, "");
    std::vector<box> b = boxes_in(since_mark());
    return b.empty() ? box{} : b.back();
  }
  void expect_placements(const std::vector<placement_case>& cases) {
    for (const placement_case& c : cases) {
      key_table_clear();
      one_marker_row();
      mark();
      SCOPED_TRACE(c.code);
      expect_box(draw(1, 0, 0, c.code, 1), c.x, c.y, 3.24, 2.34);
    }
  }
  static double width_of(std::string_view text) {
    double xmin = 0, xmax = 0, ymax = 0, ymin = 0;
    text_measure(text, xmin, xmax, ymax, ymin);
    return xmax;
  }
};

TEST_F(KeyDraw, EachPositionCodePlacesTheKeyInTheAxisBoxOfTheLastGraph) {
  key_set_graph_box(2, 2, 12, 10);
  const double w = 3.24, h = 2.34;  // r = 1.2 at height 1
  expect_placements({
      {"TL", 2, 10 - h},
      {"BL", 2, 2},
      {"BR", 12 - w, 2},
      {"TR", 12 - w, 10 - h},
      {"TC", 7 - w / 2, 10 - h},
      {"BC", 7 - w / 2, 2},
      {"RC", 12 - w, 6 - h / 2},
      {"LC", 2, 6 - h / 2},
      {"CC", 7 - w / 2, 6 - h / 2},
      {"", 12 - w, 10 - h},
  });
}

TEST_F(KeyDraw, AnUnknownPositionCodeIsReportedAndTheKeyGoesTopRight) {
  key_set_graph_box(2, 2, 12, 10);
  one_marker_row();
  std::string out = capture_stdout([] { key_draw(1, 0, 0, "XY", 1, false); });
  EXPECT_EQ(out, "0: Expecting POS BL,BR,TR or TL \n");
  std::vector<box> b = boxes_in(since_mark());
  ASSERT_EQ(b.size(), 2u);
  expect_box(b[1], 12 - 3.24, 10 - 2.34, 3.24, 2.34);
}

TEST_F(KeyDraw, WithoutAGraphThePositionCodesPlaceTheKeyInThePage) {
  const double w = 3.24, h = 2.34;
  expect_placements(
      {{"BL", 0, 0}, {"TR", 20 - w, 20 - h}, {"", 20 - w, 20 - h}, {"CC", 10 - w / 2, 10 - h / 2}});
}

TEST_F(KeyDraw, AnOffsetPlacesTheCornerFromTheCurrentPointAndIgnoresThePosition) {
  key_set_graph_box(2, 2, 12, 10);
  one_marker_row();
  expect_box(draw(1, 1, 1, "BL", 1), 6, 7, 3.24, 2.34);
  // An offset in one direction only is an offset too.
  mark();
  expect_box(draw(1, 0, -1, "BL", 1), 5, 5, 3.24, 2.34);
}

TEST_F(KeyDraw, TheWidthAddsTheColumnsTheRowsNeedAndTheWidestText) {
  key_entry& a = add();
  a.text = "Apples";
  a.lstyle = "2";
  key_entry& b = add();
  b.text = "Pear";
  b.fill = color_white;
  const double hei = 0.5, r = 0.6;
  g_set_hei(hei);
  double widest = std::max(width_of("Apples"), width_of("Pear"));
  ASSERT_GT(widest, 0);
  // Line column 2 r, swatch column 1.3 r, no marker column.
  expect_box(draw(2, 1, 1, "", hei), 6, 7, 2 * r + 1.3 * r + widest + 1.2 * r,
             2 * r + 1.2 * r - 0.3 * hei);
}

TEST_F(KeyDraw, HeightZeroIsTheCurrentTextHeightAndTheKeyLeavesItsHeight) {
  one_marker_row();
  g_set_hei(0.5);
  expect_box(draw(1, 1, 1, "", 0), 6, 7, 2.7 * 0.6, 0.6 + 0.72 - 0.15);
  mark();
  expect_box(draw(1, 1, 1, "", 2), 6, 7, 2.7 * 2.4, 2.4 + 2.88 - 0.6);
  double hei = 0;
  g_get_hei(hei);
  EXPECT_EQ(hei, 2);
}

TEST_F(KeyDraw, TheBackgroundIsFilledWhiteBeforeTheRowsAndOutlinedAfterThem) {
  one_marker_row();
  draw(1, 1, 1, "", 1);
  std::string ps = since_mark();
  size_t background = ps.find(" newpath  6 7 moveto");
  size_t white = ps.find("1 1 1 setrgbcolor \nfill \n");
  size_t marker = ps.find("curveto");
  size_t outline = ps.rfind(" newpath  6 7 moveto");
  ASSERT_NE(background, std::string::npos) << ps;
  EXPECT_LT(background, white);
  EXPECT_LT(white, marker);
  EXPECT_LT(marker, outline);
  EXPECT_TRUE(contains(ps.substr(outline), "closepath \nstroke \n")) << ps;
}

TEST_F(KeyDraw, NoboxDrawsNeitherBackgroundNorOutlineAndTheRowsStayWhereTheyWere) {
  key_entry& a = add();
  a.text = "A";
  a.marker = cvtmarker("CIRCLE");
  add().text = "B";
  draw(2, 1, 1, "", 1);
  std::string boxed = since_mark();
  mark();
  draw(2, 1, 1, "", 1, true);
  std::string bare = since_mark();
  EXPECT_TRUE(boxes_in(bare).empty()) << bare;
  EXPECT_FALSE(contains(bare, "1 1 1 setrgbcolor")) << bare;
  ASSERT_FALSE(row_marks(bare).empty());
  EXPECT_EQ(row_marks(bare), row_marks(boxed));
}

TEST_F(KeyDraw, RowsRunFromEntryOneAtTheTopDown) {
  add().text = "A";
  add().text = "B";
  draw(2, 1, 1, "", 1);
  std::string ps = since_mark();
  // Row bases 0.6 r above the bottom and r apart: (6.72, 7.72) for B, (6.72, 8.92) for A.
  size_t a = ps.find("(A) s");
  size_t b = ps.find("(B) s");
  ASSERT_NE(a, std::string::npos);
  ASSERT_NE(b, std::string::npos);
  EXPECT_LT(b, a);  // drawn from the bottom row up
  EXPECT_TRUE(contains(ps, " 8.92 m \n")) << ps;
  EXPECT_TRUE(contains(ps, " 7.72 m \n")) << ps;
}

TEST_F(KeyDraw, ALineWidthWithoutAStyleGivesASolidSampleOfThatWidth) {
  key_entry& e = add();
  e.lwidth = 0.05;
  g_set_line_width(0.01);
  mark();
  draw(1, 1, 1, "", 1);
  std::string ps = since_mark();
  EXPECT_EQ(key_table_entry(1).lstyle, "1");
  // The sample: 1.5 r long, 0.3 r above the row base (6.72, 7.72).
  size_t wide = ps.find("0.05 setlinewidth \n");
  size_t line = ps.find("6.72 8.08 m \n8.52 8.08 l \nstroke \n");
  size_t back = ps.find("0.01 setlinewidth \n");
  ASSERT_NE(wide, std::string::npos) << ps;
  EXPECT_LT(wide, line);
  EXPECT_LT(line, back);
  EXPECT_NE(back, std::string::npos) << ps;
  double w = 0;
  g_get_line_width(w);
  EXPECT_EQ(w, 0.01);
}

TEST_F(KeyDraw, AnEntryWithoutALineStyleMovesAcrossTheLineColumnWithoutDrawing) {
  key_entry& a = add();
  a.text = "A";
  a.lstyle = "1";
  key_entry& b = add();
  b.text = "B";
  b.marker = cvtmarker("CIRCLE");
  draw(2, 1, 1, "", 1);
  std::string ps = since_mark();
  // Both texts start after the marker column (1.5 r) and the line column (2 r).
  double x = 6 + 0.6 * 1.2 + 3.5 * 1.2;
  char a_at[64], b_at[64];
  std::snprintf(a_at, sizeof a_at, "(A) s %g 8.92 m", x);
  std::snprintf(b_at, sizeof b_at, "(B) s %g 7.72 m", x);
  EXPECT_TRUE(contains(ps, a_at)) << ps;
  EXPECT_TRUE(contains(ps, b_at)) << ps;
  // One line sample only: row A's.
  EXPECT_EQ(ps.find(" l \nstroke \n"), ps.rfind(" l \nstroke \n"));
  EXPECT_TRUE(contains(ps, "8.52 9.28 m \n10.32 9.28 l \nstroke \n")) << ps;
}

TEST_F(KeyDraw, MarkersTakeTheirSizeOrTheKeyHeight) {
  key_entry& a = add();
  a.marker = cvtmarker("CIRCLE");
  key_entry& b = add();
  b.marker = cvtmarker("CIRCLE");
  b.msize = 0.2;
  draw(2, 1, 1, "", 1);
  std::string ps = since_mark();
  // Circles centred 0.5 r into the column and 0.35 hei above the row bases; a
  // circle marker of size s is a character of size 0.7 s (its radius 0.35 s):
  // 0.7 at the key height, 0.14 at 0.2.
  std::vector<std::string> marks = row_marks(ps);
  EXPECT_EQ(marks, (std::vector<std::string>{"7.32 8.07 m \n0.14 M2 ", "7.32 9.27 m \n0.7 M2 "}))
      << ps;
  settings.debug_flags = debug_inline_glyphs;
  mark();
  draw(2, 1, 1, "", 1);
  ps = since_mark();
  EXPECT_TRUE(contains(ps, " newpath 7.67 9.27 moveto")) << ps;
  EXPECT_TRUE(contains(ps, " newpath 7.39 8.07 moveto")) << ps;
}

TEST_F(KeyDraw, ASwatchIsFilledAndOutlinedInTheEntryColour) {
  key_entry& e = add();
  e.fill = 0x010000FF;
  e.color = 0x01FF0000;
  draw(1, 1, 1, "", 1);
  std::string ps = since_mark();
  std::vector<box> b = boxes_in(ps);
  // Background, swatch filled, swatch outlined, key outline.
  ASSERT_EQ(b.size(), 4u) << ps;
  expect_box(b[1], 6.72, 7.72, 0.84, 0.792);
  expect_box(b[2], 6.72, 7.72, 0.84, 0.792);
  size_t red = ps.find("1 0 0 setrgbcolor");
  size_t blue = ps.find("0 0 1 setrgbcolor \nfill");
  EXPECT_NE(red, std::string::npos) << ps;
  EXPECT_NE(blue, std::string::npos) << ps;
  uint32_t fill = 0, color = 0;
  g_get_fill(fill);
  g_get_color(color);
  EXPECT_EQ(fill, 0x010000FFu);
  EXPECT_EQ(color, color_black);
}

TEST_F(KeyDraw, TheCurrentPointIsKeptAndTheJustificationLeftOnTheBaseLine) {
  add().text = "A";
  g_set_just(0x11);
  draw(1, 0, 0, "CC", 1);
  double x = 0, y = 0;
  g_get_xy(x, y);
  EXPECT_EQ(x, 5);
  EXPECT_EQ(y, 6);
  int just = 0;
  g_get_just(just);
  EXPECT_EQ(just, 0x100);
}

TEST_F(KeyDraw, AKeyWithoutEntriesDrawsNothing) {
  draw(0, 1, 1, "", 1);
  EXPECT_EQ(since_mark(), "");
  // A count past the table draws the entries there are.
  add().text = "A";
  mark();
  draw(5, 1, 1, "", 1);
  std::string ps = since_mark();
  EXPECT_EQ(boxes_in(ps).size(), 2u) << ps;
}

TEST(KeyTable, NinetyNineEntriesAndNoMore) {
  key_reset();
  for (int i = 1; i <= max_key_entries; ++i) ASSERT_NE(key_table_add(), nullptr) << i;
  key_entry* first = &key_table_entry(1);
  key_entry* last = nullptr;
  std::string out = capture_stdout([&] { last = key_table_add(); });
  EXPECT_EQ(last, nullptr);
  EXPECT_EQ(out, "0: Too many key entries, entry ignored (limit 99) \n");
  EXPECT_EQ(key_table_count(), max_key_entries);
  EXPECT_EQ(&key_table_entry(1), first);
  key_table_clear();
  EXPECT_EQ(key_table_count(), 0);
  key_reset();
}

}  // namespace
