/*
 * Checks the path from text markup to p-code: macros and active characters are expanded first,
 * then the result is compiled into items for sizes, characters, moves and glue. Expected items are
 * mostly put together with pcode_builder and compared as listings, so a difference shows up item
 * by item. The tests share text_engine, which holds the current font, size and layout parameters,
 * and text_tables, which holds definitions, categories and open groups. A definition made by
 * text_define or inside a compiled text therefore acts on the calls after it, and the order of
 * calls within a test matters. The last tests write the tables to an ini file and read them back.
 */
#include "text/text_compile.h"

#include <gtest/gtest.h>

#include <limits>
#include <string>
#include <vector>

#include "graphics/gstate.h"
#include "harness/e2e.h"
#include "text/text_fixture.h"
#include "text/text_engine.h"
#include "text/text_tables.h"
#include "text_pcode_builder.h"

namespace {

// Fonts of the committed font table.
constexpr int rm = 1;       // Times metrics
constexpr int texcmr = 50;  // TeX roman: ff, fi, fl ligatures
constexpr int texmi = 51;
constexpr int texex = 53;

// Fixture whose SetUp also requires the message about the missing inittex.ini, so each test starts
// from the built-in tables and not from a file. That message is kept in init_output, apart from
// what output() returns to the tests.
class TextCompile : public text_fixture {
 protected:
  void SetUp() override {
    text_fixture::SetUp();
    ASSERT_EQ(init_output, "0: Could not open inittex.ini file \n");
  }
  // Expands and compiles source as a text, listed item by item.
  static std::string compile(const std::string& source) {
    return pcode_listing(compile_pcode(source));
  }
  // The result flag of text_expand is dropped, so a text that was cut comes back without a sign of
  // it; tests of the limits call text_expand themselves.
  std::string expand(const std::string& source, size_t capacity = text_expand_capacity) {
    std::string buffer;
    text_expand(source, buffer, capacity);
    return buffer;
  }
  // Font widths are for size 1 and scale linearly.
  static double width(int font, int c, double size) { return font_char_width(font, c) * size; }
  // A message of line 1, the first of the test (echo included).
  static std::string first_message(const std::string& text) { return "=== \n1: " + text; }
};

TEST_F(TextCompile, DefaultCategoriesAndValues) {
  struct {
    int ch, category;
  } cases[] = {{'A', 1}, {'z', 1}, {0, 2},    {' ', 2},  {'\t', 2}, {'\n', 2}, {'\\', 6},
               {'{', 7}, {'}', 8}, {255, 11}, {'1', 10}, {'^', 10}, {200, 10}};
  for (const auto& c : cases) EXPECT_EQ(text_tables.category[c.ch], c.category) << c.ch;
  for (int c = 0; c < 256; ++c) ASSERT_EQ(text_tables.value[c], c);
  // The blank at the end closes the control sequence name. Without it "x^a" would turn into
  // "\supa".
  EXPECT_EQ(text_tables.active['^'], "\\sup ");
  EXPECT_EQ(text_tables.active['_'], "\\sub ");
}

TEST_F(TextCompile, LettersGetTheirWidthsAndKernsAtTheSize) {
  text_engine.p_hei = 2;
  double k = 0;
  font_kern(rm, 'A', 'V', k);
  ASSERT_LT(k, 0);  // Times kerns AV
  pcode_builder b;
  // A kern gets no item of its own: it is added to the advance of the character before it, and the
  // sum is scaled by the size.
  b.size(2).ch(rm, 'A', (font_char_width(rm, 'A') + k) * 2).ch(rm, 'V', width(rm, 'V', 2));
  EXPECT_EQ(compile("AV"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, XSquaredRaisesTheTwoThroughSup) {
  pcode_builder b;
  // The script is set at 0.7 of the size and raised by 0.8 of that script size, here 0.56. The
  // same move with the opposite sign and the old size close it.
  b.size(1).ch(rm, 'x', width(rm, 'x', 1)).move(0, 0.8 * 0.7);
  b.size(0.7).ch(rm, '2', width(rm, '2', 0.7));
  b.move(0, -0.8 * 0.7).size(1);
  EXPECT_EQ(compile("x^2"), pcode_listing(b.words));
  pcode_builder s;
  // A subscript goes down by 0.3 of the script size, here 0.21.
  s.size(1).ch(rm, 'x', width(rm, 'x', 1)).move(0, -0.3 * 0.7);
  s.size(0.7).ch(rm, 'i', width(rm, 'i', 0.7));
  s.move(0, 0.3 * 0.7).size(1);
  EXPECT_EQ(compile("x_i"), pcode_listing(s.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, NestedScriptsCompileAlikeEveryTime) {
  // x^{a_b}: the subscript inside the superscript, at 0.7 of 0.7 of the size.
  pcode_builder b;
  b.size(1).ch(rm, 'x', width(rm, 'x', 1)).move(0, 0.8 * 0.7);
  b.size(0.7).ch(rm, 'a', width(rm, 'a', 0.7)).move(0, -0.3 * 0.49);
  b.size(0.49).ch(rm, 'b', width(rm, 'b', 0.49));
  // Each level undoes its own move and size before the outer one does, so the baseline goes +0.56,
  // -0.147, +0.147, -0.56 and ends at 0.
  b.move(0, 0.3 * 0.49).size(0.7);
  b.move(0, -0.8 * 0.7).size(1);
  std::string want = pcode_listing(b.words);
  // The scratch of each depth is reused: a second text, and a shallower
  // one between, give the same items.
  EXPECT_EQ(compile("x^{a_b}"), want);
  compile("y^2");
  EXPECT_EQ(compile("x^{a_b}"), want);
  // Each depth must be back at 0 after a text; otherwise the next one would start on deeper
  // scratch.
  EXPECT_EQ(text_engine.script_items_depth, 0u);
  EXPECT_EQ(text_engine.script_texts_depth, 0u);
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, TextdefStartsFromTheGraphicsStateAndLeavesItsHeight) {
  g_set_font(texcmr);
  g_set_hei(0.5);
  text_define("\\sethei{2}a\\sup{b}");
  pcode_builder b;
  // The first size comes from the graphics state, the second from \sethei. The script then follows
  // the new size: 0.7 * 2 = 1.4, raised by 0.8 * 1.4 = 1.12. The graphics state still has 0.5
  // afterwards.
  b.size(0.5).size(2).ch(texcmr, 'a', width(texcmr, 'a', 2)).move(0, 0.8 * 1.4);
  b.size(1.4).ch(texcmr, 'b', width(texcmr, 'b', 1.4)).move(0, -0.8 * 1.4).size(2);
  EXPECT_EQ(pcode_listing(text_engine.pcode), pcode_listing(b.words));
  double hei = 0;
  g_get_hei(hei);
  EXPECT_EQ(hei, 0.5);
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, ARunOfBlanksGivesOneGlue) {
  font_load(rm);
  const font_rec* f = font_record(rm);
  // The glue takes the font's space as it is, but ten times its stretch and shrink.
  double sp = f->space, st = static_cast<double>(f->space_stretch) * 10,
         sh = static_cast<double>(f->space_shrink) * 10;
  pcode_builder b;
  b.size(1).ch(rm, 'a', width(rm, 'a', 1)).glue(sp, st, sh).ch(rm, 'b', width(rm, 'b', 1));
  EXPECT_EQ(compile("a  b"), pcode_listing(b.words));
  // Tab and newline have category 2 by default, like the blank, so a mixed run also collapses into
  // one glue.
  EXPECT_EQ(compile("a \t\nb"), pcode_listing(b.words));
  // The stretch factor scales only the stretch.
  text_engine.stretch = 2;
  pcode_builder c;
  c.size(1).ch(rm, 'a', width(rm, 'a', 1)).glue(sp, st * 2, sh).ch(rm, 'b', width(rm, 'b', 1));
  EXPECT_EQ(compile("a b"), pcode_listing(c.words));
}

TEST_F(TextCompile, LigaturesGiveOneCharacter) {
  text_engine.p_fnt = texcmr;
  struct {
    const char* text;
    int code;
  } cases[] = {{"ff", 11}, {"fi", 12}, {"fl", 13}, {"ffi", 14}, {"ffl", 15}};
  // In the three-letter cases the ligature of the first two letters has to combine once more with
  // the third, and still only one item results.
  for (const auto& c : cases) {
    pcode_builder b;
    b.size(1).ch(texcmr, c.code, width(texcmr, c.code, 1));
    EXPECT_EQ(compile(c.text), pcode_listing(b.words)) << c.text;
  }
  // A glyph that TeX keeps at code 0 is set from its new code.
  pcode_builder g;
  g.size(1).ch(texcmr, 128, width(texcmr, 128, 1));
  EXPECT_EQ(compile("\\char{0}"), pcode_listing(g.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, BuiltInMacrosGiveTheSpecialCharacters) {
  // Expansion leaves primitives in the text for the compiler. "\{" becomes \char{123}, so the
  // brace is set as a character and doesn't open a group, which the compile below confirms.
  const std::pair<const char*, const char*> expansions[] = {
      {"a\\ b", "a\\movexy{1sp}{}b"},
      {"a\\\\", "a\\newline "},
      {"\\{", "\\char{123}"},
      {"\\}", "\\char{125}"},
      {"\\_", "\\char{95}"},
      {"\\$", "\\char{36}"},
      {"x^2", "x\\sup 2"},
      {"x_2", "x\\sub 2"},
      {"\\^", "\\char{94}"},
  };
  for (const auto& [source, expanded] : expansions) EXPECT_EQ(expand(source), expanded) << source;
  pcode_builder b;
  b.size(1).ch(rm, 123, width(rm, 123, 1)).ch(rm, 'a', width(rm, 'a', 1));
  EXPECT_EQ(compile("\\{a"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, MacrosTakeArgumentsOfEachKind) {
  text_define("\\def\\pair#1#2{(#2,#1)}\\def\\one#1{[#1#3]}");
  EXPECT_EQ(output(), "");
  // Arguments are taken as they stand, before any expansion. In the last case \one gets just the
  // name "pair", and {a}{b} stay behind as ordinary text.
  const std::pair<const char*, const char*> expansions[] = {
      {"\\pair{ab}{c{d}e}", "(c{d}e,ab)"},  // braced, nesting kept
      {"\\pair xy!", "(y,x)!"},             // single characters; blanks after a name skipped
      {"\\pair\\alpha z", "(z,alpha)"},     // a control sequence name without its backslash
      {"\\one{q}", "[q]"},                  // #3 beyond the count is dropped
      {"\\one\\pair{a}{b}", "[pair]{a}{b}"},
  };
  for (const auto& [source, expanded] : expansions) EXPECT_EQ(expand(source), expanded) << source;
  const text_macro* m = text_find_macro("pair");
  ASSERT_NE(m, nullptr);
  EXPECT_EQ(m->params, 2);
  EXPECT_EQ(m->body, "(#2,#1)");
}

TEST_F(TextCompile, NestedMacrosAreExpandedAndADefinitionReplacesTheBody) {
  // \a is defined before \b exists. A body is stored unexpanded and its macros are looked up at
  // each use, which is also why the new \b shows through \a below.
  text_define("\\def\\a{<\\b>}\\def\\b{B}");
  EXPECT_EQ(expand("\\a\\a"), "<B><B>");
  text_define("\\def\\b{C}");
  EXPECT_EQ(expand("\\a"), "<C>");
  // Defined inside a text, a macro serves the texts after it.
  compile("\\def\\c{see}");
  EXPECT_EQ(expand("\\c"), "see");
  EXPECT_EQ(output(), "");
}

// The highest number of replacements one text may have; the next test goes one beyond it.
TEST_F(TextCompile, ThreeHundredReplacementsAreAllowed) {
  text_define("\\def\\a{x}");
  std::string source;
  for (int i = 0; i < 300; ++i) source += "\\a";
  EXPECT_EQ(expand(source), std::string(300, 'x'));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, AMacroLoopAbortsTheRun) {
  text_define("\\def\\a{x\\a}");
  // The exit happens in the child process of the death test, so the tables of this process stay
  // usable for the second case.
  EXPECT_EXIT(expand("\\a"), testing::ExitedWithCode(1), "");
  std::string source;
  // The bodies are empty, so the text doesn't grow at all: the limit counts replacements, not
  // characters.
  for (int i = 0; i < 301; ++i) source += "\\b";
  text_define("\\def\\b{}");
  EXPECT_EXIT(expand(source), testing::ExitedWithCode(1), "");
}

TEST_F(TextCompile, ActiveCharactersAreReplacedAndResetAtAPageOpening) {
  text_define("\\chardef{@}{\\alpha}\\chardef{^}{up}");
  // The replacement goes in without a blank after it, so the name \alpha runs on into the letters
  // that follow.
  EXPECT_EQ(expand("a@b^"), "a\\alphabup");
  text_active_reset();
  // The reset gives '^' its built-in \sup back and makes '@' an ordinary character again.
  EXPECT_EQ(expand("a@b^"), "a@b\\sup ");
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, AnOpenGroupCarriesOverToTheNextText) {
  pcode_builder first;
  first.size(1).ch(rm, 'a', width(rm, 'a', 1)).size(2).ch(rm, 'b', width(rm, 'b', 2));
  EXPECT_EQ(compile("a{\\sethei{2}b"), pcode_listing(first.words));
  EXPECT_EQ(text_tables.group_depth, 1);
  pcode_builder second;
  // The group is still open, so the second text starts at size 2. Its bracket brings back size 1,
  // saved when the first text opened the group.
  second.size(2).ch(rm, 'c', width(rm, 'c', 2)).size(1).ch(rm, 'd', width(rm, 'd', 1));
  EXPECT_EQ(compile("c}d"), pcode_listing(second.words));
  EXPECT_EQ(text_tables.group_depth, 0);
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, AGroupRestoresTheFontAndSize) {
  pcode_builder b;
  // Only the size gets an item when the group closes. The font needs none, since each character
  // item carries its own.
  b.size(1).size(3).ch(texcmr, 'a', width(texcmr, 'a', 3)).size(1).ch(rm, 'a', width(rm, 'a', 1));
  EXPECT_EQ(compile("{\\sethei{3}\\setfont{texcmr}a}a"), pcode_listing(b.words));
  EXPECT_EQ(text_engine.p_fnt, rm);
  // Outside a group a font change stays.
  compile("\\setfont{texmi}x");
  EXPECT_EQ(text_engine.p_fnt, texmi);
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, TooManyEndGroupBracketsEndTheText) {
  pcode_builder b;
  b.size(1).ch(rm, 'a', width(rm, 'a', 1));
  // The unmatched bracket ends the compilation, so "b c" gives no items; the message shows the
  // text from the bracket on.
  EXPECT_EQ(compile("a}b c"), pcode_listing(b.words));
  EXPECT_EQ(output(), first_message("}b c\n") + "1: Too many end group brackets \n");
}

TEST_F(TextCompile, ATenthNestedGroupIsRefusedAndCompilingGoesOn) {
  // Nine groups open and the tenth is refused. Its closing bracket must be swallowed too, or the
  // nine others would close one bracket early and the last bracket would be one too many.
  // group_refused keeps that count and has to return to 0.
  std::string source = std::string(10, '{') + "\\sethei{2}a" + std::string(10, '}') + "b";
  std::string listing = compile(source);
  EXPECT_EQ(output(), first_message("Too many nested groups, at most 9 \n"));
  EXPECT_EQ(text_tables.group_depth, 0);
  EXPECT_EQ(text_tables.group_refused, 0);
  pcode_builder b;
  b.size(1).size(2).ch(rm, 'a', width(rm, 'a', 2));
  for (int i = 0; i < 9; ++i) b.size(1);  // every group was opened at size 1
  b.ch(rm, 'b', width(rm, 'b', 1));
  EXPECT_EQ(listing, pcode_listing(b.words));
}

TEST_F(TextCompile, BadMarkupIsReportedAndSkipped) {
  // A character of category 0 is reported and left out.
  text_set_category('@', 0);
  struct {
    const char* source;
    const char* message;
  } cases[] = {
      {"\\foo x", "Unrecognised control sequence {foo} \n"},
      {"a@x", "error, not valid character \n"},
      {"\\left x", "A valid VUX-TEX primitive which isn't implemented yet 8 \n"},
      {"\\underline x", "A valid VUX-TEX primitive which isn't implemented yet 26 \n"},
      {"\\abcdefghijklmnopqrstux", "Unrecognised control sequence {abcdefghijklmnopqrst} \n"},
      {"x\\", "Unrecognised control sequence {} \n"},
  };
  for (const auto& c : cases) {
    std::string listing = compile(c.source);
    // The "x" in each source shows that compiling went on. In the long name reading stops after 20
    // letters, so "ux" is set as text; in "x\" the name is empty and the "x" comes before the
    // error.
    EXPECT_NE(listing.find("char x 1"), std::string::npos) << c.source;
    EXPECT_EQ(output(), first_message(c.message)) << c.source;
    // Without the reset the next case would lack the "===" heading that first_message expects; the
    // line number has to be set again after it.
    msg_reset();
    msg_line(1);
  }
}

TEST_F(TextCompile, AnOverLongArgumentIsCutWithAMessage) {
  text_define("\\def\\long{" + std::string(120, 'x') + "}");
  EXPECT_EQ(output(), first_message("Argument longer than 99 characters, cut \n"));
  ASSERT_NE(text_find_macro("long"), nullptr);
  // The macro is still defined, with the cut body.
  EXPECT_EQ(text_find_macro("long")->body, std::string(99, 'x'));
}

TEST_F(TextCompile, ASizeBeyondAFloatIsHeldAtTheLargest) {
  std::vector<int32_t> pcode;
  text_compile("\\sethei{1e60}", pcode);
  // A size item takes two words: the text's starting size, then the one from \sethei, whose value
  // is word 3. It is held at the largest float and doesn't become infinite.
  ASSERT_EQ(pcode.size(), 4u);
  EXPECT_EQ(text_float(pcode[3]), std::numeric_limits<float>::max());
}

TEST_F(TextCompile, NumbersTakeSpacesEmsAndHexadecimal) {
  font_load(rm);
  double sp = font_record(rm)->space;
  text_engine.p_hei = 2;
  pcode_builder b;
  // "sp" counts font spaces at the current size, and "em" 0.75 of the size, so 2em at size 2 is 3.
  // A bare number is taken as it is, an empty argument is 0, and "$" starts a hexadecimal number:
  // $41 is 65, 'A'.
  b.size(2).move(1.5 * sp * 2, 1.5).move(0, 2 * 2 * 0.75).ch(rm, 'A', width(rm, 'A', 2));
  b.rule(0.5, 0.25).size(2).move(1 * sp * 2, 0);
  EXPECT_EQ(
      compile("\\movexy{1.5sp}{1.5}\\movexy{}{2em}\\char{$41}\\rule{0.5}{0.25}\\sethei{2}\\ "),
      pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, LineEndsParagraphsRulesAndFill) {
  // With category 5 a newline gives a line end instead of a blank.
  text_set_category('\n', 5);
  pcode_builder b;
  b.size(1).ch(rm, 'a', width(rm, 'a', 1)).line_end().ch(rm, 'b', width(rm, 'b', 1));
  // Byte 255 has category 11 and ends the paragraph. \hfill is a glue without width that can
  // stretch and shrink by 10.
  b.paragraph().line_end().glue(0, 10, 10).rule(1, 2);
  EXPECT_EQ(compile("a\nb\xff\\newline\\hfill\\rule{1}{2}"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, LayoutParametersAreSetByPrimitives) {
  compile("\\parskip{3}\\lineskip{1.5}\\setstretch{0.5}\\linegap{0.2}");
  EXPECT_DOUBLE_EQ(text_engine.par_skip, 3);
  EXPECT_DOUBLE_EQ(text_engine.line_skip, 1.5);
  EXPECT_DOUBLE_EQ(text_engine.stretch, 0.5);
  EXPECT_DOUBLE_EQ(text_engine.line_gap, 0.2);
  // \delcode writes into the same table as \mathcode. Codes without "$" are decimal.
  compile("\\mathcode{a}{$41}\\delcode{b}{66}");
  EXPECT_EQ(text_tables.mathcode['a'], 0x41);
  EXPECT_EQ(text_tables.mathcode['b'], 66);
  // A family outside 0 to 15 is family 1.
  text_define("\\ssfont{-3}{texmi}{1}\\ssfont{1e30}{texcmr}{2}\\tfont{15}{texex}{3}");
  // The slot is family * 4 + style, with style 0 for \tfont and 2 for \ssfont. Both -3 and 1e30
  // fall back to family 1, so the second \ssfont overwrites the first.
  EXPECT_EQ(text_tables.family_font[1 * 4 + 2], texcmr);
  EXPECT_EQ(text_tables.family_size[1 * 4 + 2], 2);
  EXPECT_EQ(text_tables.family_font[15 * 4], texex);
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, MathCharactersUseTheirFamilyAtTheTextsSize) {
  text_engine.p_hei = 3;  // inside a text set at 2 whose size has changed
  text_engine.math_hei = 2;
  text_define(
      "\\tfont{1}{texmi}{0.9}\\tfont{0}{texcmr}{1}\\mathchardef{\\alpha}{$10b}"
      "\\mathchardef{\\Gamma}{$0}");
  // Set again because text_define works from the graphics state, as
  // TextdefStartsFromTheGraphicsStateAndLeavesItsHeight shows.
  text_engine.p_hei = 3;
  text_engine.math_hei = 2;
  EXPECT_EQ(text_tables.family_font[1 * 4], texmi);
  EXPECT_DOUBLE_EQ(text_tables.family_size[1 * 4], 0.9);
  EXPECT_EQ(text_find_mathchar("alpha"), 0x10b);
  pcode_builder b;
  // The low two digits of a code are the character and the next one is the family: $10b is
  // character 11 of family 1. Its size is the family's 0.9 times math_hei, 1.8, and not 0.9 times
  // the current 3; size 3 returns after each character.
  b.size(3).size(1.8).ch(texmi, 11, width(texmi, 11, 1.8)).size(3);
  // Code $0 is character 0 of family 0, which is set from its new code 128.
  b.size(2).ch(texcmr, 128, width(texcmr, 128, 2)).size(3);
  b.size(1.8).ch(texmi, 'a', width(texmi, 'a', 1.8)).size(3);
  EXPECT_EQ(compile("\\alpha \\Gamma\\mathchar{$161}"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, ALargeOperatorIsCentredOnHalfTheHeightOfB) {
  // $1350 is character 0x50 of family 3. The leading 1 marks a large operator, which is what gets
  // it centred.
  text_define("\\tfont{3}{texex}{1}\\mathchardef{\\sum}{$1350}");
  text_engine.p_hei = 2;
  text_engine.math_hei = 2;
  double x1, y1, x2, y2;
  font_char_bbox(rm, 'b', x1, y1, x2, y2);
  // Half the height of "b" in the text font at size 2: the line on which the operator is centred.
  double a = y2 * 2 / 2;
  font_char_bbox(texex, 0x50, x1, y1, x2, y2);
  // Half the operator's height less its top. With a top of 0 and a bottom of -2 at this size, dy
  // is a + 1, and the operator then reaches from a - 1 to a + 1.
  double dy = a + (y2 * 2 - y1 * 2) / 2 - y2 * 2;
  pcode_builder b;
  b.size(2).size(2).move(0, dy).ch(texex, 0x50, width(texex, 0x50, 2)).move(0, -dy).size(2);
  EXPECT_EQ(compile("\\sum"), pcode_listing(b.words));
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, AnAccentSitsOverItsBaseAndTheAdvanceIsTheBases) {
  text_engine.p_fnt = texcmr;
  std::vector<int32_t> pcode;
  text_compile("\\accent{texcmr}{$7f}{A}", pcode);
  // The starting size takes 2 words; the base, the move to the accent, the accent and the move
  // back take 3 each.
  ASSERT_EQ(pcode.size(), 2u + 3 + 3 + 3 + 3);
  EXPECT_EQ(pcode_listing({pcode.begin() + 2, pcode.begin() + 5}),
            pcode_listing(pcode_builder().ch(texcmr, 'A', width(texcmr, 'A', 1)).words));
  double bx1, by1, bx2, by2, ax1, ay1, ax2, ay2;
  font_char_bbox(texcmr, 'A', bx1, by1, bx2, by2);
  font_char_bbox(texcmr, 0x7f, ax1, ay1, ax2, ay2);
  double bw = width(texcmr, 'A', 1), aw = width(texcmr, 0x7f, 1);
  // The accent is raised by as much as the base rises above 0.45, and not at all over a lower
  // base.
  double raise = by2 > 0.45 ? by2 - 0.45 : 0;
  pcode_builder b;
  // The point stands at bw after the base, so the first move takes bw off again and puts the
  // accent at bx1 + bx2 / 2 - ax2 / 2. The second move cancels that offset and aw, which leaves bw
  // as the whole advance.
  b.size(1).ch(texcmr, 'A', bw).move(bx1 - bw + bx2 / 2 - ax2 / 2, raise).ch(texcmr, 0x7f, aw);
  b.move(bw - aw - bx1 - bx2 / 2 + ax2 / 2, -raise);
  EXPECT_EQ(pcode_listing(pcode), pcode_listing(b.words));
  EXPECT_GT(raise, 0);
  EXPECT_EQ(output(), "");
}

TEST_F(TextCompile, HashValuesAreSixteenBitAndNewNamesGoToTheHead) {
  EXPECT_EQ(text_hash(""), 0);
  EXPECT_EQ(text_hash("a"), 97);
  EXPECT_EQ(text_hash("ab"), 97 * 31 + 98);
  uint32_t h = 0;
  // Masking at each step gives the same result as cutting the sum once at the end, because the low
  // 16 bits of a product depend only on the low 16 bits of its factors.
  for (char c : std::string("rightarrow")) h = (h * 31 + static_cast<unsigned char>(c)) & 0xffff;
  EXPECT_EQ(text_hash("rightarrow"), h);
  EXPECT_EQ(text_bucket("rightarrow"), static_cast<int>(h % 101));
  // Bytes above 127 have to count as 255 here; taken as signed characters they would be -1 and
  // give another hash.
  EXPECT_EQ(text_hash("\xff\xff\xff\xff"),
            static_cast<uint16_t>(((255 * 31 + 255) * 31 + 255) * 31 + 255));
  // Two names of one bucket: the later one heads the list.
  std::string second;
  // Tries m1, m2 and so on until a name falls into the bucket of "m0", which itself is left out.
  for (int i = 0; second.empty(); ++i)
    if (std::string n = "m" + std::to_string(i); n != "m0" && text_bucket(n) == text_bucket("m0"))
      second = n;
  // The bucket may hold a built-in macro already.
  const auto& list = text_tables.macros[text_bucket("m0")];
  size_t before = list.size();
  text_add_macro("m0", "first", 0);
  text_add_macro(second, "second", 0);
  ASSERT_EQ(list.size(), before + 2);
  EXPECT_EQ(list[0].name, second);
  EXPECT_EQ(list[1].name, "m0");
  // Defining a known name again replaces its body in place: it keeps its position in the list and
  // the list doesn't grow.
  text_add_macro("m0", "again", 1);
  EXPECT_EQ(list[1].body, "again");
  EXPECT_EQ(list.size(), before + 2);
}

TEST_F(TextCompile, ExpansionBuffersAreNeverOverrun) {
  std::string buffer;
  EXPECT_FALSE(text_expand(std::string(9000, 'a'), buffer, text_expand_capacity));
  // One character less than the capacity is usable.
  EXPECT_EQ(buffer, std::string(7999, 'a'));
  EXPECT_EQ(output(), first_message("Text too long, cut to 7999 characters \n"));
  msg_reset();
  msg_line(1);
  text_define("\\def\\w{0123456789012345678901234567890123456789}");
  std::string source;
  // The source has only 60 characters, but its macros expand to 30 * 40 = 1200. That is why the
  // message names the macros and the cut comes at 999.
  for (int i = 0; i < 30; ++i) source += "\\w";
  EXPECT_FALSE(text_expand(source, buffer, text_sub_capacity));
  EXPECT_EQ(buffer.size(), 999u);
  EXPECT_EQ(output(), first_message("Text too long after its macros, cut to 999 characters \n"));
}

TEST_F(TextCompile, PcodeStopsAtItsLimit) {
  std::vector<int32_t> pcode;
  text_compile(std::string(2000, 'a'), pcode);
  // The size takes 2 words and each character 3, so 1666 characters fill the 5000 words exactly.
  // The cut falls between items, never inside one.
  EXPECT_EQ(pcode.size(), 2u + 3 * 1666);
  EXPECT_EQ(output(), first_message("Text too long, its p-code is cut at 5000 words \n"));
}

TEST_F(TextCompile, ListingUsesTheDebugTexts) {
  pcode_builder b;
  b.size(1).ch(rm, 'a', 0.5).glue(0.25, 1, 0.125).code(titem_set_glue).num(1).num(2).num(3);
  // The colour and the font number are stored as plain integers, hence raw() where the other
  // values go through num().
  b.move(1, -1).line_end().rule(2, 3).code(titem_color).raw(0x1ff).code(titem_font).raw(7);
  b.paragraph().code(titem_bar).num(4).num(0.5).code(titem_nop).code(99);
  text_pcode_print(b.words.data(), b.length());
  EXPECT_EQ(output(), first_message("(p_hei 1.000) \n") +
                          "1: # a[0.5][sp 0.250 1.000 0.125] \n"
                          "1: # (3 1.000 2.000 3.000) \n"
                          "1: # (4 1.000 -1.000) \n"
                          "1: # 5 \n"
                          "1: # (rule 2.000 3.000) \n"
                          "1: # (color 1ff) \n"
                          "1: # (font 7) \n"
                          "1: \n"
                          "1: 10(paragraph)\n"
                          "1: # (bar 4.000 0.500) \n"
                          "1: # NOP (err=  63 pos=33)\n"
                          "1:  \n");
}

TEST_F(TextCompile, IniFileReadsBackToTheSameTables) {
  text_define(
      "\\tfont{1}{texmi}{1}\\sfont{2}{texsy}{0.7}\\ssfont{20}{texex}{0.5}"
      "\\mathchardef{\\alpha}{$10b}\\mathchardef{\\sum}{$1350}\\mathcode{a}{$7161}"
      "\\def\\rm{\\setfont{rm}}\\def\\two#1#2{#2#1}\\chardef{@}{\\alpha}");
  // Enough names to fill many buckets, with parameter counts from 0 to 8.
  for (int i = 0; i < 40; ++i)
    text_add_macro("k" + std::to_string(i), "body " + std::to_string(i), i % 9);
  // A full copy, so the reset below doesn't touch the values to compare with.
  const text_tables_state before = text_tables;
  std::string path = folder.path("inittex.ini").string();
  ASSERT_TRUE(text_ini_write(path));
  text_tables_reset();
  // A slot that the reader skipped would keep 77 and fail the comparison.
  for (int& c : text_tables.family_font) c = 77;
  ASSERT_TRUE(text_ini_read(path));
  EXPECT_EQ(output(), "");
  for (int i = 0; i < text_families * text_styles; ++i) {
    EXPECT_EQ(text_tables.family_font[i], before.family_font[i]) << i;
    EXPECT_EQ(text_tables.family_size[i], before.family_size[i]) << i;
  }
  for (int c = 0; c < 128; ++c) EXPECT_EQ(text_tables.mathcode[c], before.mathcode[c]) << c;
  for (int c = 0; c < 256; ++c) EXPECT_EQ(text_tables.active[c], before.active[c]) << c;
  for (int b = 0; b < text_hash_size; ++b) {
    // The order inside a bucket counts too: new names go to the head, so a reader that simply
    // added them in file order would turn each list round.
    ASSERT_EQ(text_tables.macros[b].size(), before.macros[b].size()) << b;
    for (size_t i = 0; i < before.macros[b].size(); ++i) {
      EXPECT_EQ(text_tables.macros[b][i].name, before.macros[b][i].name);
      EXPECT_EQ(text_tables.macros[b][i].body, before.macros[b][i].body);
      EXPECT_EQ(text_tables.macros[b][i].params, before.macros[b][i].params);
    }
    ASSERT_EQ(text_tables.mathchars[b].size(), before.mathchars[b].size()) << b;
    for (size_t i = 0; i < before.mathchars[b].size(); ++i) {
      EXPECT_EQ(text_tables.mathchars[b][i].name, before.mathchars[b][i].name);
      EXPECT_EQ(text_tables.mathchars[b][i].code, before.mathchars[b][i].code);
    }
  }
  EXPECT_EQ(text_tables.family_font[1 * 4 + 2], 53);  // family 20 counts as 1
}

TEST_F(TextCompile, IniFileLayoutIsLittleEndianWithLengthPrefixedStrings) {
  text_tables_reset();
  // The reset leaves sizes and active characters with their defaults; they are cleared so that the
  // expected bytes are zero except where set below.
  for (double& s : text_tables.family_size) s = 0;
  for (std::string& a : text_tables.active) a.clear();
  text_tables.family_font[0] = 0x0102;
  text_tables.family_size[0] = 1.0;
  text_tables.mathcode[1] = 0x0304;
  text_add_macro("ab", "xy", 2);
  text_add_mathchar("q", 0x1350);
  text_tables.active['@'] = "z";
  std::string path = folder.path("inittex.ini").string();
  ASSERT_TRUE(text_ini_write(path));
  std::string bytes = read_file(path);
  std::string expected;
  auto put16 = [&](int v) {
    expected.push_back(static_cast<char>(v & 0xff));
    expected.push_back(static_cast<char>((v >> 8) & 0xff));
  };
  put16(0x0102);
  // 64 fonts of 2 bytes come first, then 64 sizes of 8 bytes and 128 math codes of 2 bytes.
  expected.append(63 * 2, '\0');
  // The length is given because the string starts with zero bytes, at which append would otherwise
  // stop.
  expected.append("\0\0\0\0\0\0\xf0\x3f", 8);  // 1.0
  expected.append(63 * 8, '\0');
  put16(0);
  put16(0x0304);
  expected.append(252, '\0');
  // A macro is its bucket, its parameter count, then name and body, each after its length.
  put16(text_bucket("ab"));
  put16(2);
  put16(2);
  expected += "ab";
  put16(2);
  expected += "xy";
  // Buckets run from 0 to 100, so 4095 can't be one and marks the end of the list.
  put16(4095);
  put16(text_bucket("q"));
  // A math character has its code where a macro has its parameter count, and no body.
  put16(0x1350);
  put16(1);
  expected += "q";
  put16(4095);
  // The active characters need no end mark: there is one string for each of the 256 codes, with
  // length 0 where nothing is set.
  for (int c = 0; c < 256; ++c) {
    if (c == '@') {
      put16(1);
      expected += "z";
    } else {
      put16(0);
    }
  }
  EXPECT_EQ(bytes, expected);
}

TEST_F(TextCompile, IniFileProblemsAreReported) {
  text_tables_reset();
  EXPECT_FALSE(text_ini_read("/nonexistent/inittex.ini"));
  EXPECT_FALSE(text_ini_write("/nonexistent/inittex.ini"));
  std::string expected =
      first_message("Could not open inittex.ini file \n") + "1: Could not open inittex.ini file \n";
  // A long name and body are cut to 79 characters; a short file is read as far as it goes.
  std::string path = folder.path("inittex.ini").string();
  text_add_macro(std::string(90, 'n'), std::string(85, 'b'), 0);
  ASSERT_TRUE(text_ini_write(path));
  text_tables_reset();
  // Cut names don't make the read fail, and a single message covers both the name and the body.
  ASSERT_TRUE(text_ini_read(path));
  ASSERT_NE(text_find_macro(std::string(79, 'n')), nullptr);
  EXPECT_EQ(text_find_macro(std::string(79, 'n'))->body, std::string(79, 'b'));
  expected += "1: Names and macros in inittex.ini cut to 79 characters \n";
  std::string bytes = read_file(path);
  // Fonts and sizes take 128 + 512 = 640 bytes, so the file now ends after 30 of the 128 math
  // codes. The read still returns true and only reports the damage.
  write_file(path, bytes.substr(0, 700));
  ASSERT_TRUE(text_ini_read(path));
  expected += "1: Damaged inittex.ini file, read in part \n";
  EXPECT_EQ(output(), expected);
}

}  // namespace
