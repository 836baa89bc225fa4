// UTF-8 in the text compiler: what each kind of character compiles to in
// the PostScript fonts (their glyph planes) and the TeX layouts (accents),
// and the bytes that are no UTF-8, which keep their 8-bit meaning.
#include "text/text_unicode.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "graphics/glyph_planes.h"
#include "graphics/gstate.h"
#include "text/text_fixture.h"
#include "text/text_blocks.h"
#include "text/text_compile.h"
#include "text/text_engine.h"
#include "text/text_tables.h"
#include "text/utf8.h"
#include "text_pcode_builder.h"

namespace {

constexpr int rm = 1;  // Times: glyph planes
constexpr int texcmr = 50;
constexpr int texmi = 51;
constexpr int plsr = 82;  // a plotter font: ASCII only

// Glyph numbers of Times's planes.
constexpr int plane1(int code) { return font_glyph(1, code); }
constexpr int plane2(char32_t cp) { return font_glyph(2, static_cast<int>(cp) - 0x80); }

class TextUnicode : public text_fixture {
 protected:
  // Without an "inittex.ini": no math vocabulary.
  static std::string compile(const std::string& source, int font = rm) {
    text_engine.p_fnt = font;
    return pcode_listing(compile_pcode(source));
  }
  static double width(int font, int c) { return font_char_width(font, c); }
};

TEST(Utf8, ValidSequencesAreOneCharacter) {
  struct case_t {
    std::string bytes;
    char32_t code_point;
    size_t length;
  };
  const case_t cases[] = {
      {"\xc3\xa9", 0xE9, 2},
      {"\xc2\xa0", 0xA0, 2},
      {"\xe2\x80\x93x", 0x2013, 3},
      {"\xf0\x9f\x98\x80", 0x1F600, 4},
      {"\xf4\x8f\xbf\xbf", 0x10FFFF, 4},
      {"a", 0, 0},
      {"\xe9t", 0, 0},  // Latin-1 e acute
      {"\xc3", 0, 0},
      {"\xc3(", 0, 0},  // cut, or no continuation
      {"\xc0\xa9", 0, 0},
      {"\xc1\xbf", 0, 0},  // overlong forms
      {"\xe0\x80\xaf", 0, 0},
      {"\xf0\x82\x82\xac", 0, 0},
      {"\xed\xa0\x80", 0, 0},
      {"\xf4\x90\x80\x80", 0, 0},  // surrogate, past U+10FFFF
      {"\xf5\x80\x80\x80", 0, 0},
      {"\xa9", 0, 0},  // no lead byte
  };
  for (const case_t& c : cases) {
    utf8_char u = utf8_at(c.bytes, 0);
    EXPECT_EQ(u.code_point, c.code_point) << c.bytes;
    EXPECT_EQ(u.length, c.length) << c.bytes;
    EXPECT_EQ(utf8_length_at(c.bytes, 0), c.length == 0 ? 1u : c.length) << c.bytes;
  }
}

// Bytes that are no UTF-8 are characters of the font as they always were.
TEST_F(TextUnicode, BytesThatAreNoUtf8KeepTheirMeaning) {
  pcode_builder b;
  b.size(1);
  for (int c : {0xE9, int{'t'}, 0xC0, 0xA9, 0xC3}) b.ch(rm, c, width(rm, c));
  EXPECT_EQ(compile("\xe9t\xc0\xa9\xc3"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

// In a PostScript text font a letter with an accent is a glyph of a plane,
// with its width and its kerns with the ASCII letters around it; the
// glyphs of the font's own encoding stay there.
TEST_F(TextUnicode, PostScriptFontsShowTheirOwnGlyphs) {
  double te = 0, ae = 0;
  font_kern(rm, 'T', plane1(0xE9), te);
  ASSERT_LT(te, 0);
  font_kern(rm, plane2(0x141), 'T', ae);
  pcode_builder b;
  b.size(1).ch(rm, 'T', width(rm, 'T') + te).ch(rm, plane1(0xE9), width(rm, plane1(0xE9)));
  b.ch(rm, plane2(0x141), width(rm, plane2(0x141)) + ae).ch(rm, 'T', width(rm, 'T'));
  b.ch(rm, 177, width(rm, 177)).ch(rm, plane1(0x80), width(rm, plane1(0x80)));
  EXPECT_EQ(compile("T\xc3\xa9\xc5\x81T\xe2\x80\x93\xe2\x82\xac"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

// In the TeX layout a letter with an accent is \accent of the font's own
// mark over the base; i with a mark above takes the dotless i.
TEST_F(TextUnicode, TexFontsSetTheAccentOverTheBase) {
  EXPECT_EQ(compile("\xc3\xa9", texcmr), compile("\\accent{texcmr}{19}{e}", texcmr));
  EXPECT_EQ(compile("\xc3\x85", texcmr), compile("\\accent{texcmr}{23}{A}", texcmr));
  EXPECT_EQ(compile("\xc5\x91", texcmr), compile("\\accent{texcmr}{125}{o}", texcmr));
  std::string i_acute = compile("\xc3\xad", texcmr);
  EXPECT_EQ(i_acute.substr(i_acute.find('\n') + 1, 6), "char \x10");
  // Letters and marks of the layout itself.
  pcode_builder b;
  b.size(1).ch(texcmr, 25, width(texcmr, 25)).ch(texcmr, 123, width(texcmr, 123));
  b.ch(texcmr, 92, width(texcmr, 92));
  EXPECT_EQ(compile("\xc3\x9f\xe2\x80\x93\xe2\x80\x9c", texcmr), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

// A mark drawn on its own, such as the degree sign (the ring accent), keeps
// a thin space of 0.05 of the size either side of its ink.
TEST_F(TextUnicode, AMarkOnItsOwnKeepsAThinSpaceEitherSide) {
  double x1, y1, x2, y2;
  font_char_bbox(texcmr, 23, x1, y1, x2, y2);
  pcode_builder b;
  b.size(1).move(0.05 - x1, 0).ch(texcmr, 23, x2 + 0.05).ch(texcmr, 'C', width(texcmr, 'C'));
  EXPECT_EQ(compile("\xc2\xb0"
                    "C",
                    texcmr),
            pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

// A cedilla stays at its base's height under a capital; the bar of the
// Polish l crosses the stem, 1/24 em into a capital L.
TEST_F(TextUnicode, CedillaAndStrokeAreNotRaised) {
  auto moves = [&](const std::string& text) {
    std::vector<int32_t> pcode;
    std::string buffer;
    text_engine.p_fnt = texcmr;
    text_expand(text, buffer, text_expand_capacity);
    text_compile(buffer, pcode);
    std::vector<float> out;
    for (size_t i = 0; i < pcode.size(); i += static_cast<size_t>(text_item_words(pcode[i])))
      if (pcode[i] == titem_move) {
        out.push_back(text_float(pcode[i + 1]));
        out.push_back(text_float(pcode[i + 2]));
      }
    return out;
  };
  std::vector<float> c_cedilla = moves("\xc3\x87");
  ASSERT_EQ(c_cedilla.size(), 4u);
  EXPECT_EQ(c_cedilla[1], 0.0f);
  EXPECT_EQ(c_cedilla[3], 0.0f);
  const double l = width(texcmr, 'l'), L = width(texcmr, 'L'), bar = width(texcmr, 32);
  std::vector<float> small = moves("\xc5\x82"), big = moves("\xc5\x81");
  ASSERT_EQ(small.size(), 4u);
  ASSERT_EQ(big.size(), 4u);
  const double want[] = {-l, 0, l - bar, 0, 1.0 / 24 - L, 0, L - bar - 1.0 / 24, 0};
  for (size_t i = 0; i < 4; ++i) {
    EXPECT_FLOAT_EQ(small[i], static_cast<float>(want[i])) << i;
    EXPECT_FLOAT_EQ(big[i], static_cast<float>(want[4 + i])) << i;
  }
  EXPECT_EQ(output(), "");
}

// A plotter font has ASCII only: the accents come from the roman math
// family's TeX font over its letters; without that family there is none.
TEST_F(TextUnicode, VectorFontsTakeTheAccentsOfTheRomanFamily) {
  std::string without = compile("\xc3\xa9", plsr);
  EXPECT_EQ(output(), "=== \n1: No glyph for U+00E9 in font PLSR, drawn as ? \n");
  EXPECT_EQ(without, pcode_listing(pcode_builder().size(1).ch(plsr, '?', width(plsr, '?')).words));
  text_set_family(0, 0, texcmr, 1);
  std::string with = compile("\xc3\xa9", plsr);
  EXPECT_NE(with.find("char e 82"), std::string::npos) << with;
  EXPECT_NE(with.find("char \x13 50"), std::string::npos) << with;
  EXPECT_EQ(output(), "");
}

// Spaces no line breaks at are moves of an interword space; soft hyphens
// draw nothing.
TEST_F(TextUnicode, NoBreakSpaceAndSoftHyphen) {
  font_load(rm);
  double space = font_record(rm)->space;
  pcode_builder b;
  b.size(1).ch(rm, 'a', width(rm, 'a')).move(space, 0).ch(rm, 'b', width(rm, 'b'));
  b.ch(rm, 'c', width(rm, 'c'));
  EXPECT_EQ(compile("a\xc2\xa0"
                    "b\xc2\xad"
                    "c"),
            pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

// A character without a glyph is reported once on its line, however often
// it comes, and drawn as "?"; on the next line it is reported again.
TEST_F(TextUnicode, ACharacterWithoutAGlyphIsReportedOncePerLine) {
  pcode_builder b;
  b.size(1).ch(rm, '?', width(rm, '?')).ch(rm, 'x', width(rm, 'x')).ch(rm, '?', width(rm, '?'));
  std::string snow = "\xe2\x98\x83";
  EXPECT_EQ(compile(snow + "x" + snow), pcode_listing(b.words));
  compile(snow);
  EXPECT_EQ(output(), "=== \n1: No glyph for U+2603 in font RM, drawn as ? \n");
  msg_line(2);
  compile("\xf0\x9f\x98\x80" + snow);
  EXPECT_EQ(output(),
            "=== \n2: No glyph for U+1F600 in font RM, drawn as ? \n"
            "2: No glyph for U+2603 in font RM, drawn as ? \n");
  // Greek letters are markup of the vocabulary, which this run has not loaded.
  compile("\xce\xb1");
  EXPECT_EQ(output(), "2: No glyph for U+03B1 in font RM, drawn as ? \n");
  // A math font has no "?" of its own: it comes from the roman family's font.
  text_set_family(0, 0, texcmr, 1);
  msg_line(3);
  EXPECT_EQ(compile(snow, texmi),
            pcode_listing(pcode_builder().size(1).ch(texcmr, '?', width(texcmr, '?')).words));
  EXPECT_EQ(output(), "=== \n3: No glyph for U+2603 in font TEXMI, drawn as ? \n");
}

// A superscript, a control sequence name and a table cell each take a whole
// character, not its first byte.
TEST_F(TextUnicode, ArgumentsAndNamesTakeWholeCharacters) {
  EXPECT_EQ(compile("x^\xc3\xa9"), compile("x^{\xc3\xa9}"));
  compile("\\\xc3\xa9");
  EXPECT_EQ(output(), "=== \n1: Unrecognised control sequence {\xc3\xa9} \n");
}

// Table columns count characters: a letter of two bytes takes one column.
TEST_F(TextUnicode, ATableCountsACharacterAsOneColumn) {
  g_set_font(rm);
  g_set_hei(1);
  std::string utf8, ascii;
  table_layout_line("\xc3\xa9\xc3\xa9  b", 0.5, utf8);
  table_layout_line("ee  b", 0.5, ascii);
  EXPECT_NE(utf8.find("\\movexy{2}{0}b"), std::string::npos) << utf8;
  EXPECT_NE(ascii.find("\\movexy{2}{0}b"), std::string::npos) << ascii;
  EXPECT_EQ(output(), "");
}

TEST(UnicodeRoutes, TheTableIsFoundByCodePoint) {
  const unicode_route* e = unicode_route_find(0xE9);
  ASSERT_NE(e, nullptr);
  EXPECT_EQ(e->kind, unicode_route_kind::accent);
  EXPECT_EQ(e->accent, text_accent::acute);
  EXPECT_EQ(e->code, 'e');
  EXPECT_EQ(unicode_route_find(0x3B1)->markup, "\\alpha");
  EXPECT_EQ(unicode_route_find(0x2260)->markup, "\\ne");
  EXPECT_EQ(unicode_route_find(0x2603), nullptr);
  EXPECT_EQ(text_accent_code(text_accent::acute), 19);
  EXPECT_EQ(text_accent_code(text_accent::stroke), 32);
  // Every Latin-1 and Latin Extended-A letter has a glyph in the planes.
  for (char32_t cp = 0xC0; cp < 0x180; ++cp)
    EXPECT_NE(glyph_plane_find(cp), nullptr) << static_cast<unsigned>(cp);
}

}  // namespace
