/*
 * Checks font names, metrics, ligatures, kerning, glyph planes and the release of memory, partly
 * on the committed fonts and partly on small font folders made by a test. A typical test turns a
 * name into a number with cvtfont and measures with it, which loads the metric file on demand. The
 * tests work on the shared font_table, settings and msg, and the fixture runs program_reset around
 * each of them. Since output() also empties the capture, a comparison covers only what was printed
 * since the last call. The final test instead runs the font generator and compares its files with
 * the committed ones.
 */
#include "text/font_table.h"

#include <gtest/gtest.h>

#include "text/font_fixture.h"

#include <algorithm>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <vector>

#include "base/hooks.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/wiring.h"
#include "language/marker_table.h"
#include "text/myfont.h"

namespace {

namespace fs = std::filesystem;

class FontTable : public font_fixture {};

// A metric file: header with encoding 3, no character metrics, then tail.
std::string metric_file(const std::string& tail) {
  // Zero bytes fill the header and the whole character table, so tail starts exactly where the
  // ligature and kerning records are read. Byte 0 is the encoding that font_get_encoding gives
  // back.
  std::string bytes(metric_header_size + metric_char_count * metric_char_size, '\0');
  bytes[0] = 3;
  return bytes + tail;
}

TEST_F(FontTable, WidthsMatchTheAfmSources) {
  struct case_t {
    const char* font;
    int code;
    float width;
  };
  const case_t cases[] = {
      {"RM", 'a', 0.444f},          {"PSTR", 'a', 0.444f},    {"SS", 'W', 0.944f},
      {"PSH", 'W', 0.944f},         {"RM", 174, 0.556f},      {"RM", ' ', 0.25f},
      {"TEXCMR", 'f', 0.30555556f}, {"TEXCMR", 128, 0.625f},  {"TEXSY", 2, 0.777781f},
      {"TEXSY", 128, 0.777781f},    {"TEXMI", 11, 0.639702f},
  };
  for (const case_t& c : cases)
    EXPECT_FLOAT_EQ(static_cast<float>(font_char_width(cvtfont(c.font), c.code)), c.width)
        << c.font << " " << c.code;
  // A missing metric file is replaced by that of font 1 with just a warning, so the empty output
  // shows that no width came from that fallback.
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, CourierIsSixTenthsWideAtEveryCode) {
  int courier = cvtfont("PSC");
  const font_rec* f = font_record(courier);
  // Metrics are read on demand, so the font has to be loaded before its metric table is indexed
  // through f.
  font_load(courier);
  int coded = 0;
  for (int c = 0; c < metric_char_count; ++c) {
    const char_metric& m = f->metric[static_cast<size_t>(c)];
    // Codes without a character have an all-zero entry and are passed over. The count checked
    // after the loop keeps the test from passing on a table with nothing in it.
    if (m.width == 0 && m.x2 == 0 && m.y2 == 0) continue;
    ++coded;
    EXPECT_FLOAT_EQ(m.width, 0.6f) << c;
  }
  EXPECT_GE(coded, 140);
}

TEST_F(FontTable, BoxesMatchTheAfmSources) {
  double x1, y1, x2, y2;
  font_char_bbox(cvtfont("RM"), 'a', x1, y1, x2, y2);
  EXPECT_FLOAT_EQ(static_cast<float>(x1), 0.037f);
  EXPECT_FLOAT_EQ(static_cast<float>(y1), -0.010f);
  EXPECT_FLOAT_EQ(static_cast<float>(x2), 0.442f);
  EXPECT_FLOAT_EQ(static_cast<float>(y2), 0.460f);
  // The layout of the math fonts, told apart by their boxes: multiply,
  // minus at its new code, club and spade, alpha and omega.
  struct box_case {
    const char* font;
    int code;
    float x1, y1, x2, y2;
  };
  const box_case boxes[] = {
      {"TEXSY", 2, 0.147f, 0.009f, 0.630f, 0.491f},
      {"TEXSY", 128, 0.083f, 0.230f, 0.694f, 0.270f},
      {"TEXSY", 124, 0.028f, -0.130f, 0.750f, 0.727f},
      {"TEXSY", 127, 0.056f, -0.130f, 0.722f, 0.727f},
      {"TEXMI", 11, 0.041f, -0.011f, 0.602f, 0.442f},
      {"TEXMI", 33, 0.013f, -0.011f, 0.604f, 0.442f},
  };
  for (const box_case& b : boxes) {
    font_char_bbox(cvtfont(b.font), b.code, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(static_cast<float>(x1), b.x1) << b.font << " " << b.code;
    EXPECT_FLOAT_EQ(static_cast<float>(y1), b.y1) << b.font << " " << b.code;
    EXPECT_FLOAT_EQ(static_cast<float>(x2), b.x2) << b.font << " " << b.code;
    EXPECT_FLOAT_EQ(static_cast<float>(y2), b.y2) << b.font << " " << b.code;
  }
  // The four variables still hold the box of TEXMI 33, whose values add up to 1.048. A sum of 0
  // therefore shows that zeros are written for this code, not that the outputs are left alone.
  font_char_bbox(cvtfont("RM"), font_glyph_count, x1, y1, x2, y2);
  EXPECT_EQ(x1 + y1 + x2 + y2, 0.0);
}

TEST_F(FontTable, LigaturesReplaceTheFirstCharacter) {
  struct case_t {
    const char* font;
    int first, next;
    bool found;
    int result;
  };
  // A result can be the first character of the next ligature: in TEXCMR 'f' 'f' gives 11, and 11
  // with 'l' gives 15; likewise two hyphens give 123, and a third gives 124. A next character of 0
  // forms none.
  const case_t cases[] = {
      {"RM", 'f', 'i', true, 174},      {"RM", 'f', 'l', true, 175},
      {"PSTB", 'f', 'i', true, 174},    {"RM", 'f', 'x', false, 'f'},
      {"RM", 'f', 0, false, 'f'},       {"PSC", 'f', 'i', false, 'f'},
      {"TEXCMR", 'f', 'i', true, 12},   {"TEXCMR", 'f', 'f', true, 11},
      {"TEXCMR", 11, 'l', true, 15},    {"TEXCMR", '-', '-', true, 123},
      {"TEXCMR", 123, '-', true, 124},  {"TEXCMR", '`', '`', true, 92},
      {"TEXCMR", '\'', '\'', true, 34}, {"TEXCMR", '?', '`', true, 62},
      {"TEXCMTT", '!', '`', true, 14},  {"TEXCMTT", '-', '-', false, '-'},
      {"PSSYM", 'f', 'i', false, 'f'},
  };
  for (const case_t& c : cases) {
    // font_lig takes the first character by reference: it overwrites it when a ligature is found
    // and must leave it unchanged otherwise.
    int code = c.first;
    EXPECT_EQ(font_lig(cvtfont(c.font), code, c.next), c.found) << c.font << " " << c.first;
    EXPECT_EQ(code, c.result) << c.font << " " << c.first;
  }
}

TEST_F(FontTable, KernsComeFromTheAfmPairs) {
  struct case_t {
    const char* font;
    int first, next;
    float kern;
  };
  const case_t cases[] = {
      {"RM", 'A', 'V', -0.128f}, {"RM", 'T', 'o', -0.087f}, {"RM", 'V', 'a', -0.090f},
      {"RM", 'a', 'b', 0.0f},    {"PSC", 'A', 'V', 0.0f},   {"RM", 'A', 0, 0.0f},
  };
  for (const case_t& c : cases) {
    // 99 is no possible kern, so a pair without kerning passes only if font_kern writes 0 itself.
    double k = 99;
    font_kern(cvtfont(c.font), c.first, c.next, k);
    EXPECT_FLOAT_EQ(static_cast<float>(k), c.kern) << c.font << " " << c.first << " " << c.next;
  }
}

TEST_F(FontTable, SpacesComeFromTheFontDimensions) {
  const font_rec* cmr = font_record(cvtfont("TEXCMR"));
  font_load(cvtfont("TEXCMR"));
  EXPECT_FLOAT_EQ(cmr->space, 0.333333f);
  EXPECT_FLOAT_EQ(cmr->space_stretch, 0.166667f);
  EXPECT_FLOAT_EQ(cmr->space_shrink, 0.111111f);
  const font_rec* mi = font_record(cvtfont("TEXMI"));
  font_load(cvtfont("TEXMI"));
  EXPECT_FLOAT_EQ(mi->slant, 0.25f);
  const font_rec* rm = font_record(1);
  font_load(1);
  EXPECT_FLOAT_EQ(rm->space, 0.25f);
}

TEST_F(FontTable, TexFontsKeepTheTexLayout) {
  int sy = cvtfont("TEXSY"), mi = cvtfont("TEXMI");
  for (int c : {2, 3, 8, 9, 10, 12, 52, 120, 121, 122, 124, 125, 126, 127})
    EXPECT_GT(font_char_width(sy, c), 0.0) << "TEXSY " << c;
  for (int c = 11; c <= 33; ++c) EXPECT_GT(font_char_width(mi, c), 0.3) << "TEXMI " << c;
  // In the fonts of this table the character of code 0 sits at another code, such as 128 for
  // TEXSY. Code 0 has to be empty and the new code filled, or text would be measured with the
  // wrong character.
  for (const tex_code_move& move : tex_code_moves) {
    int n = cvtfont(move.font);
    EXPECT_EQ(font_char_width(n, 0), 0.0) << move.font;
    EXPECT_GT(font_char_width(n, move.code), 0.0) << move.font;
  }
  EXPECT_EQ(output(), "");
}

// The built-in font markers are drawn at fixed offsets from the marker point;
// the characters of the font data must sit close to centred there.
TEST_F(FontTable, FontMarkersSitNearTheirOffsets) {
  for (const builtin_marker& m : builtin_markers()) {
    double x1, y1, x2, y2;
    font_char_bbox(cvtfont(std::string(m.font_name)), m.ch, x1, y1, x2, y2);
    const std::string name(m.name);
    if (m.dx == 0) {  // centred by its box at first use
      EXPECT_GT(x2 - x1, 0.3) << name;
      continue;
    }
    // The offset has to cancel the centre of the box: a box from 0.2 to 0.8 has its centre at 0.5
    // and so needs a dx between -0.6 and -0.4.
    EXPECT_NEAR((x1 + x2) / 2 + m.dx, 0, 0.1) << name;
    EXPECT_NEAR((y1 + y2) / 2 + m.dy, 0, 0.1) << name;
  }
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, TexCodeZeroMovesThroughTheTable) {
  EXPECT_EQ(font_tex_code("TEXSY", 0), 128);
  EXPECT_EQ(font_tex_code("TEXCMR", 0), 128);
  // Another code in a listed font is left alone, and so is code 0 of RM.
  EXPECT_EQ(font_tex_code("TEXSY", 5), 5);
  EXPECT_EQ(font_tex_code("RM", 0), 0);
}

// The font names of the committed font.dat, in number order.
const char* const committed_names[] = {
    "RM",      "RMI",     "RMB",     "RMBI",    "SS",    "SSB",   "SSI",   "SSBI",
    "TT",      "TTB",     "TTI",     "TTBI",    "PSTR",  "PSTI",  "PSTB",  "PSTBI",
    "PSH",     "PSHB",    "PSHO",    "PSHBO",   "PSC",   "PSCB",  "PSCO",  "PSCBO",
    "PSAGB",   "PSAGBO",  "PSAGD",   "PSAGDO",  "PSBD",  "PSBDI", "PSBL",  "PSBLI",
    "PSNCSR",  "PSNCSI",  "PSNCSB",  "PSNCSBI", "PSPR",  "PSPI",  "PSPB",  "PSPBI",
    "PSZCMI",  "PSZD",    "PSSYM",   "TEXCMR",  "TEXMI", "TEXSY", "TEXEX", "TEXCMB",
    "TEXCMSS", "TEXCMTT", "TEXCMIT", "PLSR",    "PLDR",  "PLTR",  "PLSS",  "VUXMARK",
};

TEST_F(FontTable, CvtfontFindsNamesWhateverTheirCase) {
  EXPECT_EQ(cvtfont("rm"), 1);
  // Font numbers have gaps: TEXSY is the 46th name in committed_names but has number 52, so a
  // place in that list must not be used as a font number.
  EXPECT_EQ(cvtfont("Texsy"), 52);
  EXPECT_EQ(cvtfont("VUXMARK"), 90);
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, UnknownNameListsTheFontsAndGivesOne) {
  msg.line = 4;
  EXPECT_EQ(cvtfont("XX"), 1);
  std::string expected = "=== \n4: Invalid font name {XX}, NFNT 90 expecting one of: \n\t";
  int i = 0;
  for (const char* name : committed_names) {
    ++i;
    // Names are printed four to a row: the line number stands before the first, and a line feed
    // follows the fourth. The 56 names fill 14 rows, so the last row ends its own line.
    std::string item = std::string("  {") + name + "} " + (i % 4 == 0 ? "\n" : "");
    expected += (i % 4 == 1 ? "4: " : "") + item;
  }
  EXPECT_EQ(output(), expected);
}

TEST_F(FontTable, AShortListStillEndsItsLine) {
  use_font_dir("a 1 x.fmt\nb 3 y.fmt\n");
  EXPECT_EQ(cvtfont("ZZ"), 1);
  // Two names leave the row of four unfinished. The list still has to end the line, or this
  // message would carry on after {B} without its own "0: " in front.
  msg_printf("next\n");
  EXPECT_EQ(output(),
            "0: Invalid font name {ZZ}, NFNT 3 expecting one of: \n\t0:   {A}   {B} \n0: next\n");
}

TEST_F(FontTable, TheDeviceNamesAreAllPostScriptFonts) {
  const char* device_names[] = {
      "PSTR",  "PSTI",   "PSTB", "PSTBI", "RM",     "RMI",    "RMB",     "RMBI",   "SS",
      "SSB",   "SSI",    "SSBI", "PSH",   "PSHB",   "PSHBO",  "PSHO",    "PSAGB",  "PSAGBO",
      "PSAGD", "PSAGDO", "PSBD", "PSBDI", "PSBL",   "PSBLI",  "PSC",     "PSCB",   "PSCBO",
      "PSCO",  "TT",     "TTB",  "TTBI",  "TTI",    "PSNCSB", "PSNCSBI", "PSNCSI", "PSNCSR",
      "PSPB",  "PSPBI",  "PSPI", "PSPR",  "PSZCMI", "PSZD",   "PSSYM",
  };
  static_assert(std::size(device_names) == 43);
  for (const char* name : device_names) {
    std::string upper_name = name;
    int n = 0;
    // The table is read on demand, so font_max may not bound the loop yet. The test for i == 1
    // lets font_get_name run once, and that call reads the table.
    for (int i = 1; i <= font_table.font_max || i == 1; ++i)
      if (font_get_name(i) == upper_name) n = i;
    ASSERT_GT(n, 0) << name;
    int encoding = font_get_encoding(n);
    EXPECT_TRUE(encoding == 1 || encoding == 2) << name;
  }
  for (const char* name : {"TEXCMR", "TEXMI", "TEXSY", "TEXEX", "PLSR", "VUXMARK"})
    EXPECT_GE(font_get_encoding(cvtfont(name)), 3) << name;
  EXPECT_EQ(font_get_vector_file(1), "texcmr.fve");
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, EveryListedFontLoadsWithoutAMessage) {
  for (int n = 1; n < font_table_size; ++n) {
    // Unused numbers have an empty name. Loading one would print the warning about a missing
    // metric file and spoil the check for empty output; the loop starts at 1 because font 0 is
    // reported as well.
    if (font_get_name(n).empty()) continue;
    font_load(n);
    EXPECT_TRUE(font_table.fonts[n].loaded()) << n;
    size_t length;
    myfont_pcode(n, 'A', length);
  }
  EXPECT_TRUE(fs::exists(data_dir + "font/pstr.fmt"));
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, SelectingAFontTwiceReadsItsFileOnce) {
  font_load(1);
  font_load(1);
  // metric_reads counts reads of the file, not calls: the second font_load finds the metrics in
  // place. Only after font_unload does a load read the file again.
  EXPECT_EQ(font_table.metric_reads, 1);
  font_unload(1);
  EXPECT_FALSE(font_table.fonts[1].loaded());
  font_load(1);
  EXPECT_EQ(font_table.metric_reads, 2);
}

// A page without text reads no metric file: choosing a font reads the table
// only, and the first measurement reads the metrics.
TEST_F(FontTable, ChoosingAFontLeavesItsMetricsUntilTextNeedsThem) {
  font_select(1);
  EXPECT_TRUE(font_table.table_read);
  EXPECT_FALSE(font_table.fonts[1].loaded());
  EXPECT_EQ(font_table.metric_reads, 0);
  EXPECT_GT(font_char_width(1, 'a'), 0);
  EXPECT_EQ(font_table.metric_reads, 1);
  // Selecting reads no metrics, but it still checks the number and reports 0 and 100 in the same
  // words as font_load.
  font_select(0);
  font_select(100);
  EXPECT_EQ(output(),
            "0: There is no zero font, errorloading font \n0: Invalid font number 100 \n");
}

TEST_F(FontTable, FontZeroAndNumbersOutOfRangeLoadNothing) {
  font_load(0);
  font_load(100);
  font_load(-3);
  // Asking for the encoding of a number out of range gives 0 without a message; the three lines
  // expected below come from the loads.
  EXPECT_EQ(font_get_encoding(150), 0);
  EXPECT_EQ(output(),
            "0: There is no zero font, errorloading font \n0: Invalid font number 100 \n"
            "0: Invalid font number -3 \n");
}

TEST_F(FontTable, FontDatFieldsAndComments) {
  // Commas, blanks and tabs all separate fields. In the aa line they give the name, number 3, the
  // metric file, the vector file and scr1, and what is left of the line becomes file_bitmap with
  // its inner blanks kept and its end trimmed. The numbers 0 and 100 are out of range, so bb and
  // cc are dropped without a message and font_max is 9.
  use_font_dir(
      "! a comment line\n"
      "aa, 3  aa.fmt\taa.fve scr1  second screen name \r\n"
      "bb 0 x.fmt\n"
      "cc 100 x.fmt\n"
      "\n"
      "  ! only a comment\n"
      "dd 5 ! the rest is a comment\n"
      "averyveryveryveryverylongfontnamethatgoeson 7 z.fmt\n"
      "ee,,9,e.fmt,,e.scr");
  font_init();
  EXPECT_EQ(font_table.font_max, 9);
  const font_rec& aa = font_table.fonts[3];
  EXPECT_EQ(aa.name, "AA");
  EXPECT_EQ(aa.file_metric, "aa.fmt");
  EXPECT_EQ(aa.file_vector, "aa.fve");
  EXPECT_EQ(aa.file_bitmap, "second screen name");
  EXPECT_EQ(font_table.fonts[5].name, "DD");
  EXPECT_EQ(font_table.fonts[5].file_metric, "");
  // Names are put in capitals and cut after 30 characters.
  EXPECT_EQ(font_table.fonts[7].name, "AVERYVERYVERYVERYVERYLONGFONTN");
  // Empty fields between separators do not count.
  EXPECT_EQ(font_table.fonts[9].file_metric, "e.fmt");
  EXPECT_EQ(font_table.fonts[9].file_vector, "e.scr");
  EXPECT_EQ(font_table.fonts[9].file_bitmap, "");
  EXPECT_EQ(font_table.fonts[0].name, "");
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, SimpleFontsUseTheSimpleFiles) {
  use_font_dir("aa 3 aa.fmt aa.fve\ndd 5\n");
  // Set before font_init, which fills in the file names. Both fonts then get plsr.fve as vector
  // file; font 3 keeps the metric file it lists, while font 5, which lists none, gets pstr.fmt.
  settings.simple_fonts = true;
  font_init();
  EXPECT_EQ(font_table.fonts[3].file_metric, "aa.fmt");
  EXPECT_EQ(font_table.fonts[3].file_vector, "plsr.fve");
  EXPECT_EQ(font_table.fonts[5].file_metric, "pstr.fmt");
  EXPECT_EQ(font_table.fonts[5].file_vector, "plsr.fve");
}

TEST_F(FontTable, MissingFontDatIsReportedAndLeavesTheTableEmpty) {
  use_font_dir("");
  fs::remove(font_dir() / "font.dat");
  int font = 0;
  // The message goes to standard output but the system's reason to standard error, so the two are
  // captured apart. With an empty table the name cannot be found, yet the caller still gets font 1
  // and not an invalid number.
  std::string err = capture_stderr([&] { font = cvtfont("RM"); });
  EXPECT_EQ(font, 1);
  EXPECT_EQ(output(), "0: Unable to open font.dat file {" + (font_dir() / "font.dat").string() +
                          "} \n0: Invalid font name {RM}, NFNT 0 expecting one of: \n");
  EXPECT_EQ(err, "Reason : No such file or directory\n");
  EXPECT_EQ(font_table.font_max, 0);
}

TEST_F(FontTable, MissingMetricFileFallsBackToFontOnes) {
  use_font_dir("RM 1 pstr.fmt texcmr.fve\nXX 2 none.fmt\nYY 4\n", {"pstr.fmt"});
  msg.line = 2;
  // Font 2 names a file that is not there, font 3 is not in the table and font 4 names no file.
  // Each one warns, and the record of font 2 is changed to name the file it really uses.
  EXPECT_EQ(font_char_width(2, 'a'), font_char_width(1, 'a'));
  font_load(3);
  font_load(4);
  EXPECT_EQ(font_table.fonts[2].file_metric, "pstr.fmt");
  EXPECT_EQ(output(),
            "=== \n2: (Warning) Font Metric not found [2] (none.fmt), Spacing wrong \n"
            "2: (Warning) Font Metric not found [3] (), Spacing wrong \n"
            "2: (Warning) Font Metric not found [4] (), Spacing wrong \n");
}

TEST_F(FontTable, MissingMetricFileOfFontOneEndsTheRun) {
  use_font_dir("RM 1 gone.fmt\nXX 2 none.fmt\n");
  // Font 1 is what the other fonts fall back to, so when its file is missing too there is nothing
  // left to measure with and the program exits with 1. EXPECT_EXIT runs the call in a child
  // process, which keeps the test program alive.
  EXPECT_EXIT(font_load(2), testing::ExitedWithCode(1), "");
}

TEST_F(FontTable, EmptyLigatureAndKernListGivesNeither) {
  use_font_dir("RM 1 plain.fmt\n");
  // The two zero bytes are a character code of 0, which ends the record list at once.
  write_file(font_dir() / "plain.fmt", metric_file(std::string(2, '\0')));
  int c = 'f';
  EXPECT_FALSE(font_lig(1, c, 'i'));
  double k = 5;
  font_kern(1, 'A', 'V', k);
  EXPECT_EQ(k, 0.0);
  EXPECT_EQ(font_get_encoding(1), 3);
  EXPECT_EQ(output(), "");
}

// Little-endian pieces of a ligature and kerning record.
std::string i16(int v) {
  // Low byte first; the masks make negative numbers work as well: 300 gives 2c 01 and -5 gives fb
  // ff.
  return std::string{static_cast<char>(v & 0xff), static_cast<char>((v >> 8) & 0xff)};
}
std::string kern_item(float v) {
  // An item takes 8 bytes, but only the first four are set, to the float in the byte order of the
  // machine.
  std::string bytes(8, '\0');
  std::memcpy(bytes.data(), &v, sizeof v);
  return bytes;
}

TEST_F(FontTable, LigatureAndKernRecordsAreReadBack) {
  use_font_dir("RM 1 lk.fmt\n");
  // The record says: after 'f', a list of 3 bytes, "il" and its closing zero, then as many result
  // bytes, then a kern list of 2 bytes, "o" and its zero, with one item for each byte. 'l' is
  // second in its list, so it gives the second result, 0xaf or 175; 'o' is first and gets -0.05.
  std::string record = i16('f') + i16(3) + "il" + std::string(1, '\0') + "\xae\xaf" +
                       std::string(1, '\0') + i16(2) + "o" + std::string(1, '\0') +
                       kern_item(-0.05f) + kern_item(0);
  // A damaged record whose ligature result is 0 forms no ligature.
  std::string zero = i16('g') + i16(2) + "a" + std::string(3, '\0') + i16(0);
  write_file(font_dir() / "lk.fmt", metric_file(record + zero + i16(0)));
  int c = 'f';
  EXPECT_TRUE(font_lig(1, c, 'l'));
  EXPECT_EQ(c, 175);
  c = 'g';
  EXPECT_FALSE(font_lig(1, c, 'a'));
  EXPECT_EQ(c, 'g');
  double k;
  font_kern(1, 'f', 'o', k);
  EXPECT_FLOAT_EQ(static_cast<float>(k), -0.05f);
  EXPECT_EQ(output(), "");
}

TEST_F(FontTable, DamagedMetricFilesAreReportedNotTrusted) {
  struct case_t {
    const char* what;
    std::string bytes;
    std::string messages;
  };
  const std::string damaged = "0: Font metric file {%} is damaged \n";
  // Each row fails at another step. In "count past the end" 2000 bytes are announced and two are
  // there; in "kerns past the end" three items of 8 bytes are due and one byte is left. A count of
  // -1 is not reported as damage but gives two get_str messages. The % stands for the path, which
  // is put in below.
  const case_t cases[] = {
      {"short header", std::string(10, '\3'), damaged},
      {"no list end", metric_file(""), damaged},
      {"code too big", metric_file(i16(300) + i16(0) + i16(0) + i16(0)), damaged},
      {"negative count", metric_file(i16('f') + i16(-5) + i16(0)), damaged},
      {"count past the end", metric_file(i16('f') + i16(2000) + "ab"), damaged},
      {"kerns past the end",
       metric_file(i16('f') + i16(0) + i16(3) + "ab" + std::string(1, '\0') + "x"), damaged},
      {"count -1", metric_file(i16('f') + i16(-1) + i16(0) + i16(0)),
       "0: error -1 in get_str \n0: error -1 in get_str \n"},
  };
  use_font_dir("RM 1 bad.fmt\n");
  std::string path = (font_dir() / "bad.fmt").string();
  for (const case_t& c : cases) {
    write_file(font_dir() / "bad.fmt", c.bytes);
    // Without the unload font_load would keep the metrics of the previous case and never read the
    // new file. The captured text and the message state are cleared as well, so that each case is
    // compared on its own.
    font_unload(1);
    output();
    msg_reset();
    font_load(1);
    double k;
    font_kern(1, 'f', 'a', k);
    int code = 'f';
    font_lig(1, code, 'a');
    std::string expected = c.messages;
    size_t at = expected.find('%');
    if (at != std::string::npos) expected.replace(at, 1, path);
    EXPECT_EQ(output(), expected) << c.what;
    // A damaged font still counts as loaded. That is why the kern and ligature calls above do not
    // read the file again and the damage is reported once.
    EXPECT_TRUE(font_table.fonts[1].loaded()) << c.what;
  }
}

// The glyphs of the planes 1 and 2 carry their AFM widths and boxes: an
// accented letter, the euro, the Polish l of Times and Helvetica, and any
// glyph of Courier six tenths wide.
TEST_F(FontTable, GlyphPlanesHoldTheAfmMetrics) {
  struct case_t {
    const char* font;
    int plane, code;
    float width, x1, y1, x2, y2;
  };
  // Plane 2 stores a character at its code point less 0x80, so U+0142 is found at 0xC2.
  const case_t cases[] = {
      {"RM", 1, 0xE9, 0.444f, 0.025f, -0.010f, 0.424f, 0.678f},
      {"RM", 1, 0x80, 0.500f, -0.016f, -0.014f, 0.477f, 0.674f},
      {"RM", 1, 0xB0, 0.400f, 0.057f, 0.390f, 0.343f, 0.676f},
      {"RM", 2, 0x142 - 0x80, 0.278f, 0.019f, 0.0f, 0.259f, 0.683f},
      {"SS", 1, 0xE9, 0.556f, 0.040f, -0.023f, 0.513f, 0.740f},
      {"SS", 2, 0x141 - 0x80, 0.556f, 0.0f, 0.0f, 0.552f, 0.729f},
  };
  for (const case_t& c : cases) {
    // font_glyph packs plane and code into one number, so the same width and box calls serve every
    // plane.
    int font = cvtfont(c.font), glyph = font_glyph(c.plane, c.code);
    EXPECT_TRUE(font_has_plane(font, c.plane)) << c.font;
    EXPECT_FLOAT_EQ(static_cast<float>(font_char_width(font, glyph)), c.width) << c.font << glyph;
    double x1, y1, x2, y2;
    font_char_bbox(font, glyph, x1, y1, x2, y2);
    EXPECT_FLOAT_EQ(static_cast<float>(x1), c.x1) << c.font << " " << glyph;
    EXPECT_FLOAT_EQ(static_cast<float>(y1), c.y1) << c.font << " " << glyph;
    EXPECT_FLOAT_EQ(static_cast<float>(x2), c.x2) << c.font << " " << glyph;
    EXPECT_FLOAT_EQ(static_cast<float>(y2), c.y2) << c.font << " " << glyph;
  }
  for (int code = glyph_plane_first_own; code < metric_char_count; ++code)
    for (int plane = 1; plane <= 2; ++plane) {
      char32_t cp = plane == 2 ? static_cast<char32_t>(code + 0x80) : static_cast<char32_t>(code);
      const glyph_plane_entry* e = glyph_plane_find(cp);
      // The same code means U+00C2 in plane 1 and U+0142 in plane 2 when it is 0xC2. A character
      // that has no entry, or that belongs to the other plane, is skipped because this place holds
      // no glyph for it.
      if (!e || e->plane != plane) continue;
      EXPECT_FLOAT_EQ(static_cast<float>(font_char_width(cvtfont("PSC"), font_glyph(plane, code))),
                      0.6f)
          << plane << " " << code;
    }
  EXPECT_EQ(output(), "");
}

// Kerning within a plane, and across planes through the ASCII characters
// that every plane holds; two glyphs of different planes beyond ASCII do not kern.
TEST_F(FontTable, GlyphPlanesKernWithAscii) {
  struct case_t {
    int first, next;
    float kern;
  };
  const int eacute = font_glyph(1, 0xE9), aring = font_glyph(1, 0xC5);
  const int aogonek = font_glyph(2, 0x105 - 0x80), tcaron = font_glyph(2, 0x164 - 0x80);
  // tcaron of plane 2 kerns with the ASCII 'A' by -0.053 but gets 0 with 0xC4 of plane 1, since no
  // single plane holds both.
  const case_t cases[] = {
      {'T', eacute, -0.052f}, {'T', aogonek, -0.081f},
      {aring, 'T', -0.054f},  {tcaron, font_glyph(1, 0xC4), 0.0f},
      {tcaron, 'A', -0.053f}, {'T', 'o', -0.087f},
      {eacute, tcaron, 0.0f},
  };
  for (const case_t& c : cases) {
    double k = 1;
    font_kern(1, c.first, c.next, k);
    EXPECT_FLOAT_EQ(static_cast<float>(k), c.kern) << c.first << " " << c.next;
  }
  // In plane 0 'f' and 'i' give 174; the same 'f' taken from plane 1 forms no ligature.
  int c = font_glyph(1, 'f');
  EXPECT_FALSE(font_lig(1, c, 'i'));
}

// A plane is read at its first use and dropped with the font's metrics; the
// TeX layouts and the symbol fonts have none, and a missing file is no error.
TEST_F(FontTable, PlanesAreReadWhenFirstUsed) {
  EXPECT_FALSE(font_has_plane(cvtfont("TEXCMR"), 1));
  EXPECT_FALSE(font_has_plane(cvtfont("PSSYM"), 1));
  EXPECT_TRUE(font_has_plane(1, 0));
  EXPECT_TRUE(font_table.fonts[1].planes[1].metric.empty());
  // The question itself makes the plane be read, and its metrics land in planes[1], which the
  // plane 0 question before it left empty.
  EXPECT_TRUE(font_has_plane(1, 2));
  EXPECT_FALSE(font_table.fonts[1].planes[1].metric.empty());
  font_unload(1);
  EXPECT_TRUE(font_table.fonts[1].planes[1].metric.empty());
  EXPECT_FALSE(font_has_plane(1, 3));
  EXPECT_EQ(output(), "");

  // The unload above dropped the planes of font 1, so they are looked for again, now in a folder
  // that holds only the basic metrics. The missing plane gives a width of 0 and no message.
  use_font_dir("RM 1 pstr.fmt\n", {"pstr.fmt"});
  EXPECT_FALSE(font_has_plane(1, 1));
  EXPECT_EQ(font_char_width(1, font_glyph(1, 0xE9)), 0.0);
  EXPECT_EQ(output(), "");
  // A file that is no plane (its encoding says so) is not trusted.
  std::filesystem::copy_file(data_dir + "font/pstr.fmt", font_dir() / "pstr-latin1.fmt");
  // Unloading makes the file just copied be looked for. It carries the encoding of an ordinary
  // font, so it is reported as damaged and the plane counts as absent.
  font_unload(1);
  EXPECT_FALSE(font_has_plane(1, 1));
  EXPECT_EQ(output(), "0: Font metric file {" + (font_dir() / "pstr-latin1.fmt").string() +
                          "} is damaged \n");
}

TEST_F(FontTable, PlotterRedirectsTheTextFonts) {
  font_load(1);
  font_load(82);
  font_use_plotter();
  // Font 1 now names another metric file, so the metrics it held must go, or text would still be
  // spaced with the old widths. Font 82 keeps the ones it has loaded.
  EXPECT_FALSE(font_table.fonts[1].loaded());
  EXPECT_TRUE(font_table.fonts[82].loaded());
  for (int n : {1, 8, 82, 85}) {
    EXPECT_EQ(font_get_vector_file(n), "plsr.fve") << n;
    EXPECT_EQ(font_table.fonts[n].file_metric, "plsr.fmt") << n;
  }
  // Reading the encoding loads font 1 afresh, this time from plsr.fmt; font 9 below keeps its own
  // vector file.
  EXPECT_EQ(font_get_encoding(1), 7);
  EXPECT_EQ(font_get_vector_file(9), "texcmtt.fve");
  EXPECT_FLOAT_EQ(static_cast<float>(font_char_width(1, 'A')),
                  static_cast<float>(font_char_width(82, 'A')));
}

TEST_F(FontTable, MemoryPressureReleasesVectorsThenFontsFromTheTop) {
  // Static, so that the lambda can read it without a capture and sees each value the loop below
  // sets.
  static long long free_now;
  free_now = 1000000;
  font_test_seams.free_memory = [] { return free_now; };
  for (int n : {1, 2, 52}) font_load(n);
  size_t length;
  myfont_pcode(1, 'A', length);
  struct case_t {
    long long free;
    bool block_kept;
    std::vector<int> kept;
  };
  // The cases run on the same state, each with less free memory. At 75001 nothing goes; at 70000
  // the vector block goes and the fonts stay; at 50000 the fonts go too, all of them, because the
  // reported amount does not rise as they are released.
  const case_t cases[] = {
      {75001, true, {1, 2, 52}},
      {70000, false, {1, 2, 52}},
      {50000, false, {}},
  };
  for (const case_t& c : cases) {
    free_now = c.free;
    font_free_memory();
    EXPECT_EQ(!myfont.block.empty(), c.block_kept) << c.free;
    for (int n : {1, 2, 52}) {
      bool kept = std::find(c.kept.begin(), c.kept.end(), n) != c.kept.end();
      EXPECT_EQ(font_table.fonts[n].loaded(), kept) << c.free << " " << n;
    }
  }
}

TEST_F(FontTable, ReleaseStopsOnceEnoughIsFree) {
  static int calls;
  for (int n : {1, 2, 52}) font_load(n);
  // A static keeps its value when the test is repeated in one process, so the count is set back
  // here.
  calls = 0;
  // The first two questions are answered with 50000 and later ones with 100000. Release starts at
  // the highest number, so font 52 goes and fonts 2 and 1 are spared.
  font_test_seams.free_memory = [] { return ++calls <= 2 ? 50000LL : 100000LL; };
  font_free_memory();
  EXPECT_FALSE(font_table.fonts[52].loaded());
  EXPECT_TRUE(font_table.fonts[2].loaded());
  EXPECT_TRUE(font_table.fonts[1].loaded());
}

TEST_F(FontTable, TheAllocatorsCacheReleaseDropsEveryFont) {
  font_load(1);
  size_t length;
  myfont_pcode(1, 'A', length);
  install_hooks();
  // An assertion that ends the test, because the next line calls through this pointer.
  ASSERT_EQ(base_hooks.release_cache, &font_release_cache);
  base_hooks.release_cache();
  EXPECT_FALSE(font_table.fonts[1].loaded());
  EXPECT_TRUE(myfont.block.empty());
  // Releasing loses nothing for good: the next measurement reads the metrics again.
  EXPECT_GT(font_char_width(1, 'a'), 0.4);
}

TEST_F(FontTable, CvtfontEvaluatesExpressions) {
  static std::vector<std::string> seen;
  seen.clear();
  font_test_seams.eval_text = [](const std::string& text) {
    seen.push_back(text);
    // The evaluator calls cvtfont in turn, with a name that itself looks like an expression. That
    // inner call must not evaluate again, or the two would call each other without end; it reports
    // A$ as an invalid name and gives 1.
    return static_cast<double>(cvtfont("A$"));
  };
  msg.line = 3;
  EXPECT_EQ(cvtfont("\"texsy\""), 1);
  ASSERT_EQ(seen.size(), 1u);
  EXPECT_EQ(seen[0], "cvtfont(\"TEXSY\")");
  std::string out = output();
  EXPECT_EQ(out.substr(0, out.find('\t') + 1),
            "=== \n3: Invalid font name {A$}, NFNT 90 expecting one of: \n\t");
  // 1e300 does not fit in an int, and converting it would be undefined, so the value has to be
  // checked first; font 1 is the result.
  font_test_seams.eval_text = [](const std::string&) { return 1e300; };
  EXPECT_EQ(cvtfont("F$"), 1);
  font_test_seams.eval_text = [](const std::string&) { return 52.0; };
  EXPECT_EQ(cvtfont("F$"), 52);
}

TEST_F(FontTable, CvtfontCompileGivesANumberOrAnExpression) {
  font_operand rm = cvtfont_compile("RM");
  EXPECT_EQ(rm.font, 1);
  EXPECT_EQ(rm.expression, "");
  font_operand quoted = cvtfont_compile("\"rm\"");
  // Font 0 is no valid font and marks an operand whose number comes from evaluating the
  // expression. The quoted name keeps its case here, while cvtfont above hands it on in capitals.
  EXPECT_EQ(quoted.font, 0);
  EXPECT_EQ(quoted.expression, "cvtfont(\"rm\")");
  EXPECT_EQ(cvtfont_compile("F$").expression, "cvtfont(F$)");
  msg.line = 6;
  font_operand bad = cvtfont_compile("XX");
  EXPECT_EQ(bad.font, 1);
  std::string out = output();
  EXPECT_EQ(out.substr(0, out.find('\t') + 1),
            "=== \n6: Invalid font name {XX}, expecting one of: \n\t");
  // The last item is 13 characters long, line feed included. VUXMARK is the 56th name and so ends
  // a row of four.
  EXPECT_EQ(out.substr(out.size() - 13), "  {VUXMARK} \n");
}

TEST_F(FontTable, DebugOutputOfLoadingAndLigatures) {
  settings.debug_flags = debug_fonts;
  font_init();
  font_load(1);
  int c = 'f';
  font_lig(1, c, 'i');
  std::string out = output();
  // The text starts with the line of font_load, so font_init printed nothing. The slant is a
  // negative zero, which is printed with its sign; the last line comes from font_lig.
  EXPECT_EQ(out,
            "0: Load font number 1 \n0: Have loaded font.dat \n0: Loading metrics now \n"
            "0: Encoding 1  slant -0.000000,  box -0.168000 -0.281000 1.000000 1.053000 \n"
            "0: font p_fnt 1 Lig pos 0 \n");
}

// Regenerating the font data reproduces the committed files. Its sources are
// Debian packages that make test installs (fonts-urw-base35, lmodern,
// hershey-fonts-data, python3-fonttools).
TEST(FontData, RegeneratingReproducesTheCommittedBytes) {
  const char* sources[] = {
      "/usr/bin/python3", "/usr/share/fonts/type1/urw-base35/NimbusRoman-Regular.afm",
      "/usr/share/texmf/fonts/type1/public/lm/lmr10.pfb", "/usr/share/hershey-fonts/rowmans.jhf",
      "/usr/share/doc/lmodern/copyright"};
  // A missing source fails the test instead of skipping it, and the message says how to install
  // it.
  for (const char* source : sources)
    ASSERT_TRUE(fs::exists(source)) << source << " is not installed: make deps installs it";
  ASSERT_EQ(std::system("/usr/bin/python3 -c 'import fontTools' 2>/dev/null"), 0)
      << "no fontTools: make deps installs python3-fonttools";
  temp_dir generated;
  const fs::path& out = generated.dir();
  std::string command =
      "/usr/bin/python3 " + std::string(VUX_SOURCE_DIR) + "/tools/mkfonts.py " + out.string();
  ASSERT_EQ(std::system(command.c_str()), 0);
  fs::path committed = data_dir + "font";
  int compared = 0;
  for (const auto& entry : fs::directory_iterator(out)) {
    std::string name = entry.path().filename().string();
    EXPECT_TRUE(fs::exists(committed / name)) << name;
    // Compared inside EXPECT_TRUE, so that a difference prints the file name and not the bytes of
    // two binary files.
    EXPECT_TRUE(read_file(entry.path()) == read_file(committed / name)) << name;
    ++compared;
  }
  // The other direction finds committed files that the generator no longer makes. README.txt is
  // exempt because it is not generated.
  for (const auto& entry : fs::directory_iterator(committed)) {
    std::string name = entry.path().filename().string();
    if (name == "README.txt") continue;
    EXPECT_TRUE(fs::exists(out / name)) << name << " is not generated";
  }
  // Both loops would pass on two empty folders, so a least number of compared files is required.
  EXPECT_GT(compared, 50);
}

}  // namespace
