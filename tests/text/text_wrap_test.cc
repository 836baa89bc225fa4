#include "text/text_wrap.h"

#include <gtest/gtest.h>

#include "graphics/gstate.h"
#include "text/font_fixture.h"
#include "text/text_engine.h"
#include "text_pcode_builder.h"

namespace {

// Font 1 of the committed fonts; every character of the tests is x or A,
// neither tall nor deep enough for the gap rule unless a test moves it.
constexpr int rm = 1;

class TextWrap : public font_fixture {
 protected:
  void SetUp() override {
    font_fixture::SetUp();
    graphics_reset();
    text_engine_reset();
    text_engine.p_hei = 1;
  }
  void TearDown() override {
    text_engine_reset();
    graphics_reset();
    font_fixture::TearDown();
  }
  std::string wrap(pcode_builder& b, double width) {
    text_wrap(b.words.data(), b.length(), width);
    return pcode_listing(b.words);
  }
};

struct glue_case {
  const char* what;
  double natural, width, stretch, shrink;
  double setto, glue_width;  // the line and its glue (natural 0.5, stretch 1, shrink 0.2 each)
};

TEST_F(TextWrap, SetGlueFillsTheWidthOnlyWithinTheStretchOrShrink) {
  const glue_case cases[] = {
      {"stretched half", 3, 4, 2, 0.4, 4, 1.0},
      {"stretched fully", 3, 5, 2, 0.4, 5, 1.5},
      {"too short stays ragged", 3, 6, 2, 0.4, 3, 0.5},
      {"shrunk half", 4.2, 4, 2, 0.4, 4, 0.4},
      {"too long keeps its width", 4.5, 4, 2, 0.4, 4.5, 0.5},
      {"exact", 4, 4, 2, 0.4, 4, 0.5},
      {"no stretch", 3, 4, 0, 0.4, 3, 0.5},
      {"no shrink", 4.2, 4, 2, 0, 4.2, 0.5},
  };
  for (const glue_case& c : cases) {
    pcode_builder b;
    b.word(rm, "xx", 1).glue(0.5, 1, 0.2).word(rm, "x", 1).glue(0.5, 1, 0.2).word(rm, "x", 1);
    double setto = -1;
    set_glue(b.words.data(), b.length(), c.natural, c.width, c.stretch, c.shrink, setto);
    EXPECT_NEAR(setto, c.setto, 1e-6) << c.what;
    std::string g = "3 " + number_text(text_word(static_cast<float>(c.glue_width))) + " 1 0.2\n";
    EXPECT_EQ(pcode_listing(b.words),
              "char x 1 1\nchar x 1 1\n" + g + "char x 1 1\n" + g + "char x 1 1\n")
        << c.what;
  }
  EXPECT_EQ(output(), "");
}

TEST_F(TextWrap, SetGlueReportsAnUnknownCodeAndStepsOneWord) {
  msg.line = 3;
  pcode_builder b;
  b.code(99).glue(0.5, 1, 0.2);
  double setto = 0;
  set_glue(b.words.data(), b.length(), 1, 2, 1, 0, setto);
  EXPECT_EQ(output(), "=== \n3: dud (in set glue) pcode in text pcode 99 i=0\n");
  EXPECT_EQ(pcode_listing(b.words), "? 99\n3 1.5 1 0.2\n");
}

TEST_F(TextWrap, AShortTextKeepsItsGlueAtNaturalWidth) {
  pcode_builder b;
  b.size(1).word(rm, "xx", 1).glue(0.5, 1, 0.2).word(rm, "xx", 1);
  EXPECT_EQ(wrap(b, 400), "8 1\nchar x 1 1\nchar x 1 1\n3 0.5 1 0.2\nchar x 1 1\nchar x 1 1\n");
  EXPECT_EQ(output(), "");
}

TEST_F(TextWrap, AWordLongerThanTheWidthOverflowsItsLine) {
  pcode_builder b;
  b.size(1).word(rm, "xxxx", 1);
  std::string before = pcode_listing(b.words);
  EXPECT_EQ(wrap(b, 2), before);
  pcode_builder c;
  c.size(1).word(rm, "xxxx", 1).glue(0.5, 1, 0.2).word(rm, "x", 1);
  EXPECT_EQ(wrap(c, 2),
            "8 1\nchar x 1 1\nchar x 1 1\nchar x 1 1\nchar x 1 1\n4 -4 -1\n20\nchar x 1 1\n");
}

TEST_F(TextWrap, AnOverflowBreaksAtTheLastGlueAndJustifiesTheLine) {
  // Four words of 1 cm in 3 cm: the third word overflows, so the first
  // line's one glue grows from 0.5 by its whole stretch (ratio 1) to 1 cm;
  // the last line keeps its natural glue.
  pcode_builder b;
  b.size(1).word(rm, "x", 1).glue(0.5, 0.5, 0.2).word(rm, "x", 1).glue(0.5, 0.5, 0.2);
  b.word(rm, "x", 1).glue(0.5, 0.5, 0.2).word(rm, "x", 1);
  EXPECT_EQ(wrap(b, 3),
            "8 1\nchar x 1 1\n3 1 0.5 0.2\nchar x 1 1\n4 -3 -1\n20\n"
            "char x 1 1\n3 0.5 0.5 0.2\nchar x 1 1\n");
  // With less stretch the line stays ragged at its natural 2.5 cm.
  pcode_builder r;
  r.size(1).word(rm, "x", 1).glue(0.5, 0.2, 0.2).word(rm, "x", 1).glue(0.5, 0.2, 0.2);
  r.word(rm, "x", 1);
  EXPECT_EQ(wrap(r, 3), "8 1\nchar x 1 1\n3 0.5 0.2 0.2\nchar x 1 1\n4 -2.5 -1\n20\nchar x 1 1\n");
  EXPECT_EQ(output(), "");
}

TEST_F(TextWrap, ALineThatCanStretchEndsExactlyAtTheWidth) {
  pcode_builder b;
  b.size(1).word(rm, "x", 1).glue(0.5, 1, 0.2).word(rm, "x", 1).glue(0.5, 1, 0.2);
  b.word(rm, "xx", 1);
  EXPECT_EQ(wrap(b, 3),
            "8 1\nchar x 1 1\n3 1 1 0.2\nchar x 1 1\n4 -3 -1\n20\nchar x 1 1\nchar x 1 1\n");
}

// With a margin, a line that ends its paragraph keeps its natural glue
// however much stretch it has: at a paragraph end, a forced line end and the
// end of the text; a line broken by an overflow is still justified.
TEST_F(TextWrap, TheLastLineOfAParagraphKeepsItsNaturalGlue) {
  const char* justified = "8 1\nchar x 1 1\n3 1 1 0.2\nchar x 1 1\n4 -3 -1\n20\n";
  const char* natural = "char x 1 1\n3 0.5 1 0.2\nchar x 1 1\n";
  auto ending = [](pcode_builder& b) -> pcode_builder& {
    b.size(1).word(rm, "x", 1).glue(0.5, 1, 0.2).word(rm, "x", 1).glue(0.5, 1, 0.2);
    return b.word(rm, "x", 1).glue(0.5, 1, 0.2).word(rm, "x", 1);
  };
  pcode_builder at_end;
  EXPECT_EQ(wrap(ending(at_end), 3), std::string(justified) + natural);
  pcode_builder at_paragraph;
  ending(at_paragraph).paragraph().word(rm, "x", 1);
  EXPECT_EQ(wrap(at_paragraph, 3), std::string(justified) + natural + "4 -2.5 -2.5\nchar x 1 1\n");
  pcode_builder at_line_end;
  ending(at_line_end).line_end().word(rm, "x", 1);
  EXPECT_EQ(wrap(at_line_end, 3), std::string(justified) + natural + "4 -2.5 -1\nchar x 1 1\n");
  // A paragraph of one line.
  pcode_builder one;
  one.size(1).word(rm, "x", 1).glue(0.5, 1, 0.2).word(rm, "x", 1);
  EXPECT_EQ(wrap(one, 3), "8 1\n" + std::string(natural));
  EXPECT_EQ(output(), "");
}

// Fill glue (no natural width, only stretch) takes all the room a line has
// left, however small its stretch, and the blanks stay natural; on the last
// line of a paragraph too. Without a margin nothing is stretched.
TEST_F(TextWrap, FillGlueReachesTheMargin) {
  pcode_builder last;
  last.size(1).word(rm, "x", 1).glue(0.5, 1, 0.2).word(rm, "x", 1).glue(0, 0.1, 0.1);
  last.word(rm, "x", 1);
  EXPECT_EQ(wrap(last, 10),
            "8 1\nchar x 1 1\n3 0.5 1 0.2\nchar x 1 1\n3 6.5 0.1 0.1\nchar x 1 1\n");
  // Two fills share the room by their stretch, on a line broken by an overflow.
  pcode_builder two;
  two.size(1).word(rm, "x", 1).glue(0, 1, 1).word(rm, "x", 1).glue(0, 3, 3).word(rm, "x", 1);
  two.glue(0.5, 1, 0.2).word(rm, "xxxxxxxxx", 1);
  std::string nine;
  for (int i = 0; i < 9; ++i) nine += "char x 1 1\n";
  EXPECT_EQ(wrap(two, 7),
            "8 1\nchar x 1 1\n3 1 1 1\nchar x 1 1\n3 3 3 3\nchar x 1 1\n4 -7 -1\n20\n" + nine);
  pcode_builder unbounded;
  unbounded.size(1).word(rm, "x", 1).glue(0, 0.1, 0.1).word(rm, "x", 1);
  EXPECT_EQ(wrap(unbounded, 400), "8 1\nchar x 1 1\n3 0 0.1 0.1\nchar x 1 1\n");
  EXPECT_EQ(output(), "");
}

TEST_F(TextWrap, TwoForcedLineEndsGiveAnEmptyLine) {
  pcode_builder b;
  b.size(1).word(rm, "A", 1).line_end().line_end().word(rm, "A", 1);
  EXPECT_EQ(wrap(b, 400), "8 1\nchar A 1 1\n4 -1 -1\n4 0 -1\nchar A 1 1\n");
}

TEST_F(TextWrap, AParagraphEndSkipsTwoAndAHalfSizes) {
  text_engine.p_hei = 0.5;
  pcode_builder b;
  b.size(0.5).word(rm, "A", 0.4).paragraph().word(rm, "A", 0.4).line_end().word(rm, "A", 0.4);
  EXPECT_EQ(wrap(b, 400),
            "8 0.5\nchar A 1 0.4\n4 -0.4 -1.25\nchar A 1 0.4\n4 -0.4 -0.5\nchar A 1 0.4\n");
  EXPECT_EQ(g.hei, 0.5);
}

TEST_F(TextWrap, TheTextEngineFactorsAndGapChooseTheSkips) {
  text_engine.line_skip = 1.5;
  text_engine.par_skip = 3;
  pcode_builder b;
  b.size(1).word(rm, "A", 1).line_end().word(rm, "A", 1).paragraph().word(rm, "A", 1);
  EXPECT_EQ(wrap(b, 400), "8 1\nchar A 1 1\n4 -1 -1.5\nchar A 1 1\n4 -1 -3\nchar A 1 1\n");
}

TEST_F(TextWrap, ThreeLinesWithoutBlanksAreEvenlySpaced) {
  pcode_builder b;
  b.size(1).word(rm, "A", 0.7).line_end().word(rm, "B", 0.6).line_end().word(rm, "C", 0.65);
  EXPECT_EQ(wrap(b, 400), "8 1\nchar A 1 0.7\n4 -0.7 -1\nchar B 1 0.6\n4 -0.6 -1\nchar C 1 0.65\n");
}

TEST_F(TextWrap, ALineEndingInABlankBreaksAtTheBlank) {
  pcode_builder b;
  b.size(1).word(rm, "xx", 1).glue(0.5, 1, 0.2).line_end().word(rm, "x", 1);
  EXPECT_EQ(wrap(b, 400), "8 1\nchar x 1 1\nchar x 1 1\n20\n20\n20\n20\n4 -2 -1\nchar x 1 1\n");
}

// Only the blank is dropped: a rule and a size change after it stay on the line.
TEST_F(TextWrap, WhatFollowsTheBlankBeforeABreakStays) {
  pcode_builder b;
  b.size(1).word(rm, "xx", 1).glue(0.5, 1, 0.2).rule(1, 0.5).size(2).line_end().word(rm, "x", 2);
  EXPECT_EQ(wrap(b, 400),
            "8 1\nchar x 1 1\nchar x 1 1\n20\n20\n20\n20\n6 1 0.5\n8 2\n4 -2 -1\nchar x 1 2\n");
}

TEST_F(TextWrap, GlueAtALineStartIsDiscarded) {
  pcode_builder b;
  b.size(1).glue(0.5, 1, 0.2).word(rm, "x", 1).line_end().glue(0.5, 1, 0.2).word(rm, "x", 1);
  EXPECT_EQ(wrap(b, 400), "8 1\n3 0 1 0.2\nchar x 1 1\n4 -1 -1\n3 0 1 0.2\nchar x 1 1\n");
}

TEST_F(TextWrap, DeepInkPushesTheNextLineDownToKeepTheGap) {
  double x1, y1, x2, y2;
  font_char_bbox(rm, 'x', x1, y1, x2, y2);
  // The first line's x is lowered by 0.5 cm: the second line's x (top y2)
  // must stay 0.1 cm clear of it.
  pcode_builder b;
  b.size(1).move(0, -0.5).word(rm, "x", 1).move(0, 0.5).line_end().word(rm, "x", 1);
  wrap(b, 400);
  double dy = static_cast<double>(text_float(b.words[13]));
  EXPECT_EQ(b.words[11], titem_move);
  EXPECT_NEAR(dy, (y1 - 0.5) - y2 - 0.1, 1e-6);
  EXPECT_LT(dy, -1.0);
}

// Each line is spaced by its own ink: a raised x makes its line come down
// to keep the gap to the line above, a lowered x pushes the line below; the
// lines after them are one skip apart again, across a paragraph end too.
TEST_F(TextWrap, ATallOrDeepLineSpacesOnlyItself) {
  double x1, y1, x2, y2;
  font_char_bbox(rm, 'x', x1, y1, x2, y2);
  ASSERT_EQ(y1, 0);
  pcode_builder b;
  b.size(1).word(rm, "x", 1).line_end();
  b.move(0, 0.8).word(rm, "x", 1).move(0, -0.8).line_end();
  b.word(rm, "x", 1).line_end();
  b.move(0, -0.5).word(rm, "x", 1).move(0, 0.5).line_end();
  b.word(rm, "x", 1).line_end().word(rm, "x", 1).paragraph().word(rm, "x", 1);
  wrap(b, 400);
  std::vector<double> dys;
  for (size_t i = 0; i + 2 < b.words.size(); i += static_cast<size_t>(text_item_words(b.words[i])))
    if (b.words[i] == titem_move && text_float(b.words[i + 1]) < 0)
      dys.push_back(static_cast<double>(text_float(b.words[i + 2])));
  ASSERT_EQ(dys.size(), 6u);
  EXPECT_NEAR(dys[0], -(0.8 + y2) - 0.1, 1e-6);  // down to the raised x
  EXPECT_NEAR(dys[1], -1, 1e-6);
  EXPECT_NEAR(dys[2], -1, 1e-6);
  EXPECT_NEAR(dys[3], -0.5 - y2 - 0.1, 1e-6);  // away from the lowered x
  EXPECT_NEAR(dys[4], -1, 1e-6);
  EXPECT_NEAR(dys[5], -2.5, 1e-6);
}

TEST_F(TextWrap, TheLineGapAddsToTheLeastGap) {
  text_engine.line_gap = 2;
  double x1, y1, x2, y2;
  font_char_bbox(rm, 'x', x1, y1, x2, y2);
  pcode_builder b;
  b.size(1).word(rm, "x", 1).line_end().word(rm, "x", 1);
  wrap(b, 400);
  EXPECT_NEAR(static_cast<double>(text_float(b.words[7])), y1 - y2 - 2.1, 1e-6);
}

TEST_F(TextWrap, AnUnknownCodeIsReportedAndSteppedOver) {
  msg.line = 7;
  pcode_builder b;
  b.size(1).code(42).word(rm, "x", 1);
  EXPECT_EQ(wrap(b, 400), "8 1\n? 42\nchar x 1 1\n");
  // The walk reports it, and so does the setting of the last line's glue.
  EXPECT_EQ(output(),
            "=== \n7: dud pcode in wrap pcode 42   i=2 \n"
            "7: dud (in set glue) pcode in text pcode 42 i=2\n");
}

TEST_F(TextWrap, ACutItemAtTheEndIsLeftAlone) {
  pcode_builder b;
  b.size(1).word(rm, "x", 1).code(titem_glue).num(0.5);
  EXPECT_EQ(wrap(b, 400), "8 1\nchar x 1 1\n? 2\n? " + std::to_string(text_word(0.5f)) + "\n");
  EXPECT_EQ(output(), "");
}

TEST_F(TextWrap, SizeItemsSetTheHeight) {
  pcode_builder b;
  b.size(0.3).word(rm, "x", 0.2).size(0.7).word(rm, "x", 0.5);
  wrap(b, 400);
  EXPECT_EQ(g.hei, static_cast<double>(0.7f));
}

}  // namespace
