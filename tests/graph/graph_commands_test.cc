// The sub-commands of a graph block, one line at a time: the fields each
// sets and the messages of what it does not understand.
#include "graph/graph_commands.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>

#include "base/settings.h"
#include "graph/graph_fixture.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/variables.h"

namespace {

using GraphCommand = graph_test;

// Names are passed in capitals, the form an unquoted word takes once a line has been split, and
// the cast gives the unsigned type that the colour fields are compared in.
uint32_t colour(const char* name) { return static_cast<uint32_t>(cvtcolor(name)); }
// Returns a reference into the global graph, not a copy, so a reference taken before a later
// lines() call shows what that call changed.
const axis_rec& axis(int a) { return graph.graph_axis[a]; }

// ---- Token routines ----

TEST(GraphTokens, NumbersAfterALetterAndLeadingDigits) {
  // int_after_letter skips the first character and reads a signed number after it. No digits give
  // 0, so a caller can't tell "D" from "D0"; dataset lines rely on this, where DX means dataset 0.
  EXPECT_EQ(int_after_letter("D5"), 5);
  EXPECT_EQ(int_after_letter("C12X"), 12);
  EXPECT_EQ(int_after_letter("D"), 0);
  EXPECT_EQ(int_after_letter(""), 0);
  EXPECT_EQ(int_after_letter("D-3"), -3);
  // A number too large for an int is held at the largest 32-bit value instead of wrapping round to
  // some small dataset number.
  EXPECT_EQ(int_after_letter("D99999999999999"), 2147483647);
  EXPECT_EQ(leading_digits("12ab"), 12);
  EXPECT_EQ(leading_digits("X"), 0);
  // Unlike int_after_letter, leading_digits takes no sign, so the minus ends the number before it
  // starts.
  EXPECT_EQ(leading_digits("-3"), 0);
  EXPECT_EQ(unquote("\"a b\""), "a b");
  EXPECT_EQ(unquote("plain"), "plain");
  // A lone quote opens a string that has nothing in it, so the result is empty and not the quote
  // itself.
  EXPECT_EQ(unquote("\""), "");
  // Nine bytes hold eight characters and the closing zero; the twelve given are cut to fit. Line
  // styles show the same limit of eight.
  char field[9];
  copy_short(field, "123456789012");
  EXPECT_STREQ(field, "12345678");
}

TEST_F(GraphCommand, ArgumentsPastTheEndOfTheLineReadAsBlanks) {
  begin();
  token_list tokens;
  std::string text = "size 4";
  token_split(text, tokens);
  // Tokens count from 1, with the command word as token 1, so the 4 is token 2. Past the end the
  // result is one blank, not an empty string, however far the index goes.
  EXPECT_EQ(block_token(tokens, 2), "4");
  EXPECT_EQ(block_token(tokens, 3), " ");
  EXPECT_EQ(block_token(tokens, 600), " ");
  // A longer earlier line leaves nothing behind for a shorter one.
  text = "size 4 5 6 7";
  // The same token list is filled twice on purpose: were the four numbers of the first split still
  // there, token 3 would read 5 here.
  token_split(text, tokens);
  text = "size 4";
  token_split(text, tokens);
  EXPECT_EQ(block_token(tokens, 3), " ");
}

TEST_F(GraphCommand, AMissingArgumentIsReportedAsAnEmptyExpression) {
  begin();
  // The height is token 3, which reads as a blank. Evaluating it prints the message and yields 0,
  // while the width read before it stays set.
  EXPECT_EQ(lines("size 4\n"), "1: Zero length expression\n");
  EXPECT_EQ(graph.xsize, 4);
  EXPECT_EQ(graph.ysize, 0);
}

// ---- Whole-graph sub-commands ----

TEST_F(GraphCommand, SizeLaysTheGraphOutAgain) {
  begin();
  // Arguments are expressions, and 4+2 has no blanks, so it is one token worth 6.
  EXPECT_EQ(lines("size 8 4+2\n"), "");
  EXPECT_EQ(graph.xsize, 8);
  EXPECT_EQ(graph.ysize, 6);
  // The derived lengths must follow the new size: 8 * 0.7 gives 5.6, and 6 * 0.7 / 23 gives about
  // 0.183. Title defaults are later worked out from that base height.
  EXPECT_DOUBLE_EQ(graph.xlength, 8 * 0.7);
  EXPECT_DOUBLE_EQ(graph.base_hei, 6 * 0.7 / 23);
}

TEST_F(GraphCommand, ScalesFrameAndIgnoredLines) {
  begin();
  // EXTRACT with whatever follows it, the empty line and both comment forms must print nothing and
  // leave the frame as it was.
  EXPECT_EQ(lines("hscale 0.5\nvscale 0.6\nextract anything at all\n\n!\n! a comment\n"), "");
  EXPECT_EQ(graph.hscale, 0.5);
  EXPECT_EQ(graph.vscale, 0.6);
  EXPECT_FALSE(graph.nobox);
  EXPECT_EQ(lines("noborder\n"), "");
  EXPECT_TRUE(graph.nobox);
  // The flag is cleared by hand before each further spelling, since otherwise the one set earlier
  // would let the next check pass without its line doing anything.
  graph.nobox = false;
  EXPECT_EQ(lines("nobox\n"), "");
  EXPECT_TRUE(graph.nobox);
  graph.nobox = false;
  // FULLSIZE does three things at once: both scales become 1 and the frame goes, which is why the
  // flag was cleared again first.
  EXPECT_EQ(lines("fullsize\n"), "");
  EXPECT_EQ(graph.hscale, 1);
  EXPECT_EQ(graph.vscale, 1);
  EXPECT_TRUE(graph.nobox);
}

TEST_F(GraphCommand, AnUnknownSubCommandIsReportedAndIgnored) {
  begin();
  // An unknown command costs its own line and no more, so the SIZE after it still takes effect.
  // The number before the colon is the line's place within this one call of lines().
  EXPECT_EQ(lines("wibble 1 2\nsize 3 3\n"), "1: Unrecognised graph sub command {WIBBLE} 1 \n");
  EXPECT_EQ(graph.xsize, 3);
}

TEST_F(GraphCommand, LetLinesAreKeptAsWrittenUpToNineteen) {
  begin();
  std::string text;
  // Twenty lines are one more than fit. Entries are numbered from 1, so the last one kept is
  // let_text[19], and the text keeps its small letters because it is stored as written and not
  // from the tokens.
  for (int i = 1; i <= 20; ++i) text += "let d" + std::to_string(i) + " = x*2 from 0 to 10\n";
  EXPECT_EQ(lines(text), "20: Too many LET commands in one graph, at most 19 \n");
  ASSERT_EQ(graph.nlet, 19);
  EXPECT_STREQ(graph.let_text[1], "let d1 = x*2 from 0 to 10");
  EXPECT_STREQ(graph.let_text[19], "let d19 = x*2 from 0 to 10");
}

// ---- Titles ----

TEST_F(GraphCommand, TheGraphTitleIsAxisX2sWithDefaultsFromTheBaseHeight) {
  begin();
  // The base height is read before the title line, because the defaults checked below are
  // multiples of the value in force when TITLE runs.
  double base = graph.base_hei;
  EXPECT_EQ(lines("title \"Big Result\"\n"), "");
  EXPECT_STREQ(axis(axis_x2).title, "Big Result");
  // With neither DIST nor HEI given, the graph title gets both from the base height. Axis titles
  // differ: their distance stays unset until it is given.
  EXPECT_DOUBLE_EQ(axis(axis_x2).title_dist, 0.7 * base);
  EXPECT_DOUBLE_EQ(axis(axis_x2).title_hei, 1.5 * base);
  // After SIZE the defaults follow the new base height; a later title replaces the text.
  EXPECT_EQ(lines("size 20 23\ntitle again hei 0.5 dist 0.2 color red off\n"), "");
  // Without quotes the word arrives in capitals; the quoted title above kept its case.
  EXPECT_STREQ(axis(axis_x2).title, "AGAIN");
  EXPECT_EQ(axis(axis_x2).title_hei, 0.5);
  EXPECT_EQ(axis(axis_x2).title_dist, 0.2);
  EXPECT_EQ(axis(axis_x2).title_color, colour("RED"));
  EXPECT_TRUE(axis(axis_x2).title_off);
  EXPECT_EQ(lines("title t\n"), "");
  // HEI 0.5 of the earlier title isn't carried over. The height of 23 makes the base 23 * 0.7 / 23
  // = 0.7, so the default is 1.5 * 0.7 = 1.05.
  EXPECT_DOUBLE_EQ(axis(axis_x2).title_hei, 1.5 * 23 * 0.7 / 23);
  EXPECT_EQ(lines("title t rot\n"), "1: Expecting TITLE sub command, found {ROT} pos 3\n");
}

TEST_F(GraphCommand, AxisTitlesChangeOnlyTheirAxis) {
  // The folder is set before FONT is read, so that the name rmi can be turned into a number; it
  // comes out as font 2 in the checks below.
  settings.exe_dir = std::string(VUX_SOURCE_DIR) + "/data/";
  begin();
  EXPECT_EQ(lines("xtitle \"Time (s)\" hei 0.4 font rmi\ny2title side rotate dist 1\n"), "");
  EXPECT_STREQ(axis(axis_x).title, "Time (s)");
  EXPECT_EQ(axis(axis_x).title_hei, 0.4);
  EXPECT_EQ(axis(axis_x).title_font, 2);
  // A NaN is unequal even to itself, so the unset distance has to be tested with isnan and never
  // with a comparison.
  EXPECT_TRUE(std::isnan(axis(axis_x).title_dist));  // automatic: no DIST given
  EXPECT_STREQ(axis(axis_y2).title, "SIDE");
  EXPECT_TRUE(axis(axis_y2).title_rot);
  EXPECT_EQ(axis(axis_y2).title_dist, 1);
  // Y2TITLE and XTITLE have run by now, and neither may have touched another axis: titles have no
  // second pass to the opposite side, as XAXIS and YAXIS have.
  EXPECT_EQ(axis(axis_x2).title, nullptr);
  EXPECT_EQ(axis(axis_y).title, nullptr);
  // X2TITLE names axis 3 too, so it replaces the graph title.
  EXPECT_EQ(lines("title \"first\"\nx2title \"second\" wobble\n"),
            "2: Expecting axis TITLE sub command, found {WOBBLE} pos 3\n");
  // The text is stored although an unknown word follows it on the line.
  EXPECT_STREQ(axis(axis_x2).title, "second");
}

// ---- Axis label texts and places ----

TEST_F(GraphCommand, NamesAndPlacesAppendToTheirAxisUpToFortyNine) {
  begin();
  // Each line adds after the entries already there, so MAR becomes name 3. Numbers are expressions
  // split at blanks: 2*2 is one place, 4, and -3 is another, not a subtraction.
  EXPECT_EQ(lines("xnames \"Jan\" Feb\nxnames mar\nyplaces 1 2*2 -3\n"), "");
  ASSERT_EQ(axis(axis_x).nnames, 3);
  EXPECT_STREQ(axis(axis_x).names[1], "Jan");
  EXPECT_STREQ(axis(axis_x).names[2], "FEB");
  EXPECT_STREQ(axis(axis_x).names[3], "MAR");
  ASSERT_EQ(axis(axis_y).nplaces, 3);
  EXPECT_EQ(axis(axis_y).places[2], 4);
  EXPECT_EQ(axis(axis_y).places[3], -3);
  EXPECT_EQ(axis(axis_x2).nnames, 0);

  std::string names = "y2names", places = "x2places";
  // Fifty-two entries are three too many, yet each line prints its message once. Both axes used
  // here are still empty, so the counts below come from these lines alone.
  for (int i = 1; i <= 52; ++i)
    names += " n" + std::to_string(i), places += " " + std::to_string(i);
  EXPECT_EQ(lines(names + "\n" + places + "\n"),
            "1: Too many NAMES for one axis, at most 49 \n2: Too many PLACES for one axis, at most "
            "49 \n");
  EXPECT_EQ(axis(axis_y2).nnames, 49);
  EXPECT_STREQ(axis(axis_y2).names[49], "N49");
  EXPECT_EQ(axis(axis_x2).nplaces, 49);
  // Place 49 holds 49, which shows that the first entries are kept and the later ones dropped.
  EXPECT_EQ(axis(axis_x2).places[49], 49);
}

// ---- Axis commands ----

TEST_F(GraphCommand, AxisOptionsSetTheirFields) {
  settings.exe_dir = std::string(VUX_SOURCE_DIR) + "/data/";
  begin();
  // One line carries the options together, so each must take exactly its own arguments: a word
  // that took one too many or too few would put the reader out of step for the rest.
  EXPECT_EQ(lines("yaxis base 0.3 dsubticks 0.5 dticks 2 dpoints 2.7 shift 0.1 grid font rmi log "
                  "lstyle 123 "
                  "lwidth 0.02 min -1 max 9 hei 0.25 nolast nofirst nsubticks 4.9 nticks 5 off\n"),
            "");
  const axis_rec& y = axis(axis_y);
  EXPECT_EQ(y.base, 0.3);
  EXPECT_EQ(y.dsubticks, 0.5);
  EXPECT_EQ(y.dticks, 2);
  // Whole-number options drop the fraction and don't round: DPOINTS 2.7 gives 2 and NSUBTICKS 4.9
  // gives 4.
  EXPECT_EQ(y.dpoints, 2);
  EXPECT_EQ(y.shift, 0.1);
  // The grid flags sit in the graph, indexed by axis, and not in the axis record like the other
  // options.
  EXPECT_TRUE(graph.grid[axis_y]);
  EXPECT_EQ(y.font, 2);
  EXPECT_TRUE(y.log);
  // LSTYLE and LWIDTH on an axis line go to the side line; ticks and subticks have their own
  // fields, set by their own commands.
  EXPECT_STREQ(y.side_lstyle, "123");
  EXPECT_EQ(y.side_lwidth, 0.02);
  EXPECT_EQ(y.min, -1);
  // The flag tells a limit given by the user from an untouched one, which the value can't do since
  // 0 is a valid limit.
  EXPECT_TRUE(y.min_set);
  EXPECT_EQ(y.max, 9);
  EXPECT_TRUE(y.max_set);
  EXPECT_EQ(y.hei, 0.25);
  EXPECT_TRUE(y.nolast);
  EXPECT_TRUE(y.nofirst);
  EXPECT_EQ(y.nsubticks, 4);
  EXPECT_EQ(y.nticks, 5);
  EXPECT_TRUE(y.off);
  // The same line reached Y2 in its second pass.
  EXPECT_TRUE(graph.grid[axis_y2]);
  EXPECT_EQ(axis(axis_y2).max, 9);
  // The opposite words clear the flags set above. The reference y still shows the live axis, so no
  // new lookup is needed.
  EXPECT_EQ(lines("yaxis last first on\n"), "");
  EXPECT_FALSE(y.nolast);
  EXPECT_FALSE(y.nofirst);
  EXPECT_FALSE(y.off);
}

TEST_F(GraphCommand, XAndYCommandsReachX2AndY2ButNotTheOtherWay) {
  begin();
  // Y2 is set first, so the later YAXIS can be seen to overwrite its 5 with 0. A setting meant for
  // Y2 alone must therefore come after the YAXIS line.
  EXPECT_EQ(lines("y2axis min 5\n"), "");
  EXPECT_FALSE(axis(axis_y).min_set);
  EXPECT_EQ(axis(axis_y2).min, 5);
  EXPECT_EQ(lines("yaxis min 0\n"), "");
  EXPECT_TRUE(axis(axis_y).min_set);
  EXPECT_EQ(axis(axis_y2).min, 0);
  // The second pass goes to the opposite side of the same direction, so neither X axis may have
  // got a limit.
  EXPECT_FALSE(axis(axis_x).min_set);
  EXPECT_FALSE(axis(axis_x2).min_set);
}

TEST_F(GraphCommand, AnAxisColourGoesToLabelsSideTicksAndSubticksOfBothAxes) {
  begin();
  EXPECT_EQ(lines("xaxis color red hei 0.3\n"), "");
  // One COLOR word fills four colour fields on both sides. HEI is checked too, to show that
  // reading goes on properly after the colour.
  for (int a : {axis_x, axis_x2}) {
    EXPECT_EQ(axis(a).labels_color, colour("RED")) << a;
    EXPECT_EQ(axis(a).side_color, colour("RED")) << a;
    EXPECT_EQ(axis(a).ticks_color, colour("RED")) << a;
    EXPECT_EQ(axis(a).subticks_color, colour("RED")) << a;
    EXPECT_EQ(axis(a).hei, 0.3) << a;
  }
  EXPECT_NE(axis(axis_y).labels_color, colour("RED"));
}

TEST_F(GraphCommand, UnknownAxisOptionsAreReportedOnceInThePassThatReportsThem) {
  begin();
  // XAXIS runs twice, for X and for X2, but the message must come out once; MIN after the unknown
  // word is still read.
  EXPECT_EQ(lines("xaxis foo min 1\n"), "1: Unrecognised GRAPH %AXIS sub command {FOO} 2\n");
  EXPECT_EQ(axis(axis_x).min, 1);
  EXPECT_EQ(lines("xlabels foo\nyside bar\nxticks baz\nysubticks qux\n"),
            "1: Expecting LABELS sub command, found {FOO} pos 2 \n"
            "2: Expecting SIDE sub command, found {BAR} pos 2 \n"
            "3: Expecting TICKS sub command, found {BAZ} pos 2 \n"
            "4: Expecting SUBTICKS sub command, found {QUX} pos 2 \n");
  // X2LABELS names the second axis directly. It must report as well, so the message can't simply
  // be left out whenever the axis is X2.
  EXPECT_EQ(lines("x2labels foo\n"), "1: Expecting LABELS sub command, found {FOO} pos 2 \n");
}

TEST_F(GraphCommand, AnUnknownAxisLetterFallsBackToX) {
  begin();
  // The fallback behaves as a real XAXIS line, including the pass that carries the limit on to X2,
  // and the message still appears once.
  EXPECT_EQ(lines("zaxis min 2\n"), "1: axis type did not match {ZAXIS} assuming xaxis \n");
  EXPECT_EQ(axis(axis_x).min, 2);
  EXPECT_EQ(axis(axis_x2).min, 2);
}

TEST_F(GraphCommand, SubticksIsTestedBeforeTicks) {
  begin();
  // The word SUBTICKS contains TICKS, so a test for TICKS made first would catch this line too and
  // switch off the wrong set.
  EXPECT_EQ(lines("xsubticks off\n"), "");
  EXPECT_TRUE(axis(axis_x).subticks_off);
  EXPECT_FALSE(axis(axis_x).ticks_off);
  // TICKS OFF takes the subticks with it, on both Y axes; the SUBTICKS line above left the ticks
  // alone.
  EXPECT_EQ(lines("yticks off\n"), "");
  for (int a : {axis_y, axis_y2}) {
    EXPECT_TRUE(axis(a).ticks_off);
    EXPECT_TRUE(axis(a).subticks_off);
  }
  // ON brings both sets back, and the colour also goes to both.
  EXPECT_EQ(lines("yticks on length 0.3 color blue lwidth 0.01 lstyle 22\n"), "");
  EXPECT_FALSE(axis(axis_y).ticks_off);
  EXPECT_FALSE(axis(axis_y).subticks_off);
  EXPECT_EQ(axis(axis_y).ticks_length, 0.3);
  EXPECT_EQ(axis(axis_y).ticks_color, colour("BLUE"));
  EXPECT_EQ(axis(axis_y).subticks_color, colour("BLUE"));
  EXPECT_EQ(axis(axis_y).ticks_lwidth, 0.01);
  EXPECT_STREQ(axis(axis_y).ticks_lstyle, "22");
  // The subtick fields are separate from those of the ticks, so a subtick line can give its own
  // length, colour, width and style.
  EXPECT_EQ(lines("xsubticks on length 0.1 color green lwidth 0.03 lstyle 3\n"), "");
  EXPECT_FALSE(axis(axis_x).subticks_off);
  EXPECT_EQ(axis(axis_x).subticks_length, 0.1);
  EXPECT_EQ(axis(axis_x).subticks_color, colour("GREEN"));
  EXPECT_EQ(axis(axis_x).subticks_lwidth, 0.03);
  EXPECT_STREQ(axis(axis_x).subticks_lstyle, "3");
}

TEST_F(GraphCommand, LabelsAndSideLists) {
  settings.exe_dir = std::string(VUX_SOURCE_DIR) + "/data/";
  begin();
  // The two lines differ in reach: X2LABELS changes X2 and leaves X alone, while YSIDE goes to Y
  // and Y2.
  EXPECT_EQ(lines("x2labels on hei 0.2 color red font rmi dist 0.4\nyside off color blue lwidth "
                  "0.1 lstyle 4\n"),
            "");
  EXPECT_FALSE(axis(axis_x2).labels_off);
  EXPECT_EQ(axis(axis_x2).hei, 0.2);
  EXPECT_EQ(axis(axis_x2).labels_color, colour("RED"));
  EXPECT_EQ(axis(axis_x2).font, 2);
  EXPECT_EQ(axis(axis_x2).labels_dist, 0.4);
  // HEI on X2LABELS must not leak back to X, whose height is still 0.
  EXPECT_TRUE(axis(axis_x).labels_off == false && axis(axis_x).hei == 0);
  for (int a : {axis_y, axis_y2}) {
    EXPECT_TRUE(axis(a).side_off);
    EXPECT_EQ(axis(a).side_color, colour("BLUE"));
    EXPECT_EQ(axis(a).side_lwidth, 0.1);
    EXPECT_STREQ(axis(a).side_lstyle, "4");
  }
  EXPECT_EQ(lines("xlabels off\n"), "");
  EXPECT_TRUE(axis(axis_x).labels_off);
}

// ---- Key options ----

TEST_F(GraphCommand, KeyOptions) {
  begin();
  // POS takes one word and OFFSET two numbers. HEI and NOBOX stand between them to show that the
  // right count is taken.
  EXPECT_EQ(lines("key pos tl hei 0.4 nobox offset 1 2\n"), "");
  EXPECT_STREQ(graph.key_pos, "TL");
  EXPECT_EQ(graph.key_hei, 0.4);
  EXPECT_TRUE(graph.key_nobox);
  EXPECT_EQ(graph.key_offx, 1);
  EXPECT_EQ(graph.key_offy, 2);
  // The message is cut at 80 characters: its second line is left unfinished.
  EXPECT_EQ(lines("key position br what\n"), "1: Unrecognised GRAPH KEY sub command {WHAT} 4 \n");
  EXPECT_STREQ(graph.key_pos, "BR");
  EXPECT_EQ(lines("key pos abcdefghijklmnopqrstuvwxyz0123456789\n"), "");
  // Of the 36 characters given, the first 29 are kept: the 26 letters and then 012.
  EXPECT_STREQ(graph.key_pos, "ABCDEFGHIJKLMNOPQRSTUVWXYZ012");
}

// ---- Bars ----

TEST_F(GraphCommand, ABarGroupTakesItsMembersAndDefaults) {
  begin();
  // The current line width is set before the BAR line, since a group takes it as the default width
  // of its members.
  g_set_line_width(0.03);
  // The x in the list is no dataset: it is passed over without a message and takes no place, so D3
  // becomes member 2 and the group has three.
  EXPECT_EQ(lines("bar d1,d2,x,d3 color red dist 0.2 width 0.5 3d 0.1 0.2 notop lstyle 2\n"), "");
  ASSERT_EQ(graph.nbar, 1);
  const bar_rec& b = *graph.bars[1];
  ASSERT_EQ(b.ngrp, 3);
  EXPECT_EQ(b.to[0], 1);
  EXPECT_EQ(b.to[1], 2);
  EXPECT_EQ(b.to[2], 3);
  EXPECT_EQ(b.color[0], colour("RED"));
  // A list with one colour sets the first member; the second keeps its default black. LSTYLE works
  // alike, leaving "1" for the second.
  EXPECT_EQ(b.color[1], g_grey(0));
  EXPECT_EQ(b.dist, 0.2);
  EXPECT_EQ(b.width, 0.5);
  EXPECT_EQ(b.x3d, 0.1);
  EXPECT_EQ(b.y3d, 0.2);
  EXPECT_TRUE(b.notop);
  EXPECT_STREQ(b.lstyle[0], "2");
  EXPECT_STREQ(b.lstyle[1], "1");
  for (int i = 0; i < 3; ++i) {
    EXPECT_EQ(b.from[i], 0);
    EXPECT_EQ(b.lwidth[i], 0.03);
    // Members start black and get lighter.
    EXPECT_EQ(b.fill[i], g_grey(i / 3.0)) << i;
  }
}

TEST_F(GraphCommand, BarListsOfColoursAndStarts) {
  begin();
  // The list after FROM passes over x like the member list, so D4 is the start of the second bar.
  // A plain number in a colour list means a grey.
  EXPECT_EQ(lines("bar d1,d2 from d3,x,d4 fill red,blue side green top 0.5 color blue,red\n"), "");
  const bar_rec& b = *graph.bars[1];
  EXPECT_EQ(b.from[0], 3);
  EXPECT_EQ(b.from[1], 4);
  EXPECT_EQ(b.fill[0], colour("RED"));
  EXPECT_EQ(b.fill[1], colour("BLUE"));
  EXPECT_EQ(b.side[0], colour("GREEN"));
  EXPECT_EQ(b.top[0], g_grey(0.5));
  EXPECT_EQ(b.color[0], colour("BLUE"));
  EXPECT_EQ(b.color[1], colour("RED"));
}

TEST_F(GraphCommand, BarColourListsTakeColourExpressions) {
  begin();
  // Commas inside brackets belong to the expression and don't split the list, so
  // cvtrgb(0.2,0.4,0.8),blue is two entries. The inner pair in (0,(1),0) checks that nesting is
  // counted.
  EXPECT_EQ(lines("bar d1,d2 fill cvtrgb(0.2,0.4,0.8),blue side (0.5),cvtrgb(1,0,0) "
                  "top cvtrgb(0,(1),0) color cvtrgb(1,1,0),cvtrgb(0,0,1)\n"),
            "");
  const bar_rec& b = *graph.bars[1];
  // Each part is scaled to 255: 0.2 gives 51 or 33 hex, 0.4 gives 66 and 0.8 gives CC, with red in
  // the highest of the three bytes.
  EXPECT_EQ(b.fill[0], 0x013366CCu);
  EXPECT_EQ(b.fill[1], colour("BLUE"));
  EXPECT_EQ(b.side[0], g_grey(0.5));
  EXPECT_EQ(b.side[1], 0x01FF0000u);
  EXPECT_EQ(b.top[0], 0x0100FF00u);
  EXPECT_EQ(b.color[0], 0x01FFFF00u);
  EXPECT_EQ(b.color[1], 0x010000FFu);
}

TEST_F(GraphCommand, BadBarMembersAreReportedAndStayEmpty) {
  begin();
  // Each bad number has its own message, so D100 and D-1 on one line print it twice, and the
  // options after the list are still read.
  EXPECT_EQ(lines("bar d1,d0\nbar d100,d-1 foo\n"),
            "1: Error in bar command {D1,D0}  token number 2 \n"
            "2: Error in bar command {D100,D-1}  token number 2 \n"
            "2: Error in bar command {D100,D-1}  token number 2 \n"
            "2: Unrecognised GRAPH BAR sub command {FOO} 3 \n");
  // A refused D number keeps its place in the group with dataset 0, unlike a word such as x, which
  // takes none. Code that walks the group must expect a 0.
  ASSERT_EQ(graph.bars[1]->ngrp, 2);
  EXPECT_EQ(graph.bars[1]->to[1], 0);
  ASSERT_EQ(graph.bars[2]->ngrp, 2);
  EXPECT_EQ(graph.bars[2]->to[0], 0);
  EXPECT_EQ(graph.bars[2]->to[1], 0);
}

TEST_F(GraphCommand, BarGroupsAndMembersHaveTheirLimits) {
  begin();
  std::string members = "bar d1";
  // Twenty-two members are two too many but give one message. With this group and nineteen more
  // the text has twenty BAR lines, so the last is refused.
  for (int i = 2; i <= 22; ++i) members += ",d" + std::to_string(i);
  std::string text = members + "\n";
  for (int i = 2; i <= 20; ++i) text += "bar d1\n";
  EXPECT_EQ(lines(text),
            "1: Too many datasets in bar command, at most 20 \n20: Too many BAR commands in one "
            "graph, at most 19 \n");
  EXPECT_EQ(graph.bars[1]->ngrp, 20);
  EXPECT_EQ(graph.nbar, 19);
}

// ---- Fills ----

struct fill_case {
  const char* line;
  // Type 1 is X1 to a dataset, 2 a dataset to X2, 3 between two datasets and 4 one dataset; 0
  // means the token fitted none. A dataset number of 0 was not given or was refused.
  int type, d1, d2;
  const char* printed;
};

class FillKinds : public graph_test, public testing::WithParamInterface<fill_case> {};

TEST_P(FillKinds, TheFirstTokenDecidesTheKind) {
  const fill_case& c = GetParam();
  begin();
  EXPECT_EQ(lines(c.line), c.printed);
  // The fill is counted even when its token was refused, so later code can meet a fill of type 0
  // or one without a dataset.
  ASSERT_EQ(graph.nfill, 1);
  EXPECT_EQ(graph.fills[1]->type, c.type);
  EXPECT_EQ(graph.fills[1]->d1, c.d1);
  EXPECT_EQ(graph.fills[1]->d2, c.d2);
}

// In D3,D4,D5 the third dataset is ignored without a message. Where one half of a pair is bad, as
// in D1,D0, the type and the good half stay: type 3 with d1 = 1 and d2 = 0.
INSTANTIATE_TEST_SUITE_P(
    Lines, FillKinds,
    testing::Values(
        fill_case{"fill d3", 4, 3, 0, ""}, fill_case{"fill x1,d3", 1, 3, 0, ""},
        fill_case{"fill d3,x2", 2, 3, 0, ""}, fill_case{"fill d3,d4", 3, 3, 4, ""},
        fill_case{"fill d3,d4,d5", 3, 3, 4, ""},
        fill_case{"fill 3", 0, 0, 0,
                  "1: Invalid fill option, wanted d1,d2 or x1,d1 or d1,x2 or d1 \n"},
        fill_case{"fill x1,d0", 1, 0, 0, "1: Not a valid fill option {X1,D0} wanted FILL X1,D1 \n"},
        fill_case{"fill d0,x2", 2, 0, 0, "1: Not a valid fill option {D0,X2} wanted FILL D2,X2 \n"},
        fill_case{"fill d", 4, 0, 0, "1: Expecting FILL d1 found {D} \n"},
        fill_case{"fill d1,d0 color red", 3, 1, 0, "1: Expecting FILL D1,D2  found {D1,D0}\n"},
        fill_case{"fill d1,d101", 3, 1, 0, "1: Expecting FILL D1,D2  found {D1,D101}\n"}));

TEST_F(GraphCommand, FillsGetLighterGreysAndTheirOptions) {
  begin();
  EXPECT_EQ(lines("fill d1\nfill d1,d2 color red xmin 1 xmax 2 ymin 3 ymax 4\nfill d2\n"), "");
  // The default grey falls by 0.1 a fill: 0.9 for the first, 0.7 for the third. The red one
  // between them still uses up its step.
  EXPECT_EQ(graph.fills[1]->color, g_grey(0.9));
  // The limits start so far out that they cut nothing off until XMIN and the others are given.
  EXPECT_EQ(graph.fills[1]->xmin, -1e30);
  EXPECT_EQ(graph.fills[1]->ymax, 1e30);
  EXPECT_EQ(graph.fills[2]->color, colour("RED"));
  EXPECT_EQ(graph.fills[2]->xmin, 1);
  EXPECT_EQ(graph.fills[2]->xmax, 2);
  EXPECT_EQ(graph.fills[2]->ymin, 3);
  EXPECT_EQ(graph.fills[2]->ymax, 4);
  EXPECT_EQ(graph.fills[3]->color, g_grey(0.7));
  std::string text;
  // Three fills exist already, so these seventeen lines would make twenty; the seventeenth is the
  // one refused.
  for (int i = 4; i <= 20; ++i) text += "fill d1\n";
  EXPECT_EQ(lines(text), "17: Too many FILL commands in one graph, at most 19 \n");
  EXPECT_EQ(graph.nfill, 19);
}

TEST_F(GraphCommand, AnUnknownFillOptionIsReportedAndTheRestRead) {
  begin();
  // The message is cut at 80 characters: its second line is left unfinished.
  EXPECT_EQ(lines("fill d2 blah color blue\n"),
            "1: Unrecognised GRAPH FILL sub command {BLAH} 3 (Note: KVUX syntax change\n");
  EXPECT_EQ(graph.fills[1]->color, colour("BLUE"));
}

// ---- Dataset options ----

TEST_F(GraphCommand, DatasetOptionsSetTheirFields) {
  begin();
  // The marker names have to be in the table before the line is read, or CIRCLE would be reported
  // as an invalid name.
  marker_table_keep_builtins();
  EXPECT_EQ(lines("d3 line lstyle 123456789 lwidth 0.05 marker circle mdata d2 color red keyfill "
                  "blue msize 0.3 "
                  "mscale 2 key \"Run one\" autoscale nomiss bigfile \"big.dat,1,3\" xmin 1 xmax 2 "
                  "ymin 3 ymax 4 "
                  "herr 5% herrwidth 0.1 err d4 errwidth 0.2\n"),
            "");
  ASSERT_NE(graph.datasets[3], nullptr);
  // ndata is the highest dataset number in use and not a count: D3 alone makes it 3.
  EXPECT_EQ(graph.ndata, 3);
  const dataset_rec& d = *graph.datasets[3];
  EXPECT_TRUE(d.line);
  // The style of nine digits is cut to eight characters.
  EXPECT_STREQ(d.lstyle, "12345678");
  EXPECT_EQ(d.lwidth, 0.05);
  EXPECT_EQ(d.marker, cvtmarker("CIRCLE"));
  // 0 stands for no marker. Without this check the one above would also pass if the name were
  // unknown on both sides.
  EXPECT_NE(d.marker, 0);
  EXPECT_EQ(d.mdata, 2);
  EXPECT_EQ(d.color, colour("RED"));
  EXPECT_EQ(d.keyfill, colour("BLUE"));
  EXPECT_EQ(d.msize, 0.3);
  EXPECT_EQ(d.mscale, 2);
  EXPECT_STREQ(d.key, "Run one");
  EXPECT_TRUE(d.autoscale);
  EXPECT_TRUE(d.nomiss);
  EXPECT_STREQ(d.bigfile, "big.dat,1,3");
  EXPECT_EQ(d.xmin, 1);
  EXPECT_EQ(d.xmax, 2);
  EXPECT_EQ(d.ymin, 3);
  EXPECT_EQ(d.ymax, 4);
  // HERR and ERR fill both directions, and the value is kept as text, because it may be a
  // percentage, a dataset or a number.
  EXPECT_STREQ(d.herrleft, "5%");
  EXPECT_STREQ(d.herrright, "5%");
  EXPECT_EQ(d.herrwidth, 0.1);
  EXPECT_STREQ(d.errup, "D4");
  EXPECT_STREQ(d.errdown, "D4");
  EXPECT_EQ(d.errwidth, 0.2);
  // The one-sided words replace each half separately. SMOOTHM picks method 1, and plain SMOOTH
  // below sets it back to 0.
  EXPECT_EQ(lines("d3 errup 1 errdown 2 herrleft 3 herrright 4 smoothm key other\n"), "");
  EXPECT_STREQ(d.errup, "1");
  EXPECT_STREQ(d.errdown, "2");
  EXPECT_STREQ(d.herrleft, "3");
  EXPECT_STREQ(d.herrright, "4");
  EXPECT_TRUE(d.smooth);
  EXPECT_EQ(d.smooth_method, 1);
  EXPECT_STREQ(d.key, "OTHER");
  EXPECT_EQ(lines("d3 smooth nomissing auto\n"), "");
  EXPECT_EQ(d.smooth_method, 0);
}

TEST_F(GraphCommand, DatasetZeroChangesTheTemplateAndEveryExistingDataset) {
  begin();
  marker_table_keep_builtins();
  EXPECT_EQ(lines("d0 marker circle\n"), "");
  // Dataset 0 is the template for new datasets, so changing it creates none. D2 then starts with
  // the marker although its own line names a colour alone.
  EXPECT_EQ(graph.ndata, 0);
  EXPECT_EQ(graph.datasets[1], nullptr);
  EXPECT_EQ(lines("d2 color red\n"), "");
  EXPECT_EQ(graph.datasets[2]->marker, cvtmarker("CIRCLE"));
  // A D without digits is dataset 0 too; keys are copied one per dataset.
  EXPECT_EQ(lines("dx line key k\n"), "");
  EXPECT_TRUE(graph.datasets[0]->line);
  EXPECT_TRUE(graph.datasets[2]->line);
  EXPECT_STREQ(graph.datasets[2]->key, "K");
  EXPECT_NE(graph.datasets[2]->key, graph.datasets[0]->key);
  EXPECT_EQ(lines("d5 lwidth 1\n"), "");
  EXPECT_TRUE(graph.datasets[5]->line);
  // A new dataset copies the template's options but not its key, so one key text isn't repeated
  // for each dataset made later.
  EXPECT_EQ(graph.datasets[5]->key, nullptr);
}

TEST_F(GraphCommand, DatasetOptionMessages) {
  begin();
  marker_table_keep_builtins();
  EXPECT_EQ(lines("d1 blink line\nd101 line\nd2 marker nosuch\nd3 mdata d200\n"),
            // The message ends with a blank, which opens the next line.
            "1: Unrecognised GRAPH DN sub command {BLINK} \n"
            " === \n"
            "2: Dataset number 101 out of range, expecting 1 to 100 \n"
            "3: Invalid marker name {NOSUCH} \n"
            "4: Dataset number 200 out of range, expecting 1 to 100 \n");
  // The unknown word is skipped and LINE after it still counts. A number out of range is
  // different: D101 drops its line and doesn't raise ndata.
  EXPECT_TRUE(graph.datasets[1]->line);
  EXPECT_EQ(graph.ndata, 3);
  EXPECT_EQ(graph.datasets[2]->marker, 0);
  // A refused MDATA number leaves the field at 0, so no later code can index past the datasets
  // with 200.
  EXPECT_EQ(graph.datasets[3]->mdata, 0);
}

TEST_F(GraphCommand, ExpressionsMayUseVariables) {
  begin();
  var_define("W", 0.25);
  // The variable is defined as W and used as w, since words reach the evaluator in capitals: w*2
  // gives 0.5 and -w gives -0.25.
  EXPECT_EQ(lines("d1 lwidth w*2\nxaxis min -w\n"), "");
  EXPECT_EQ(graph.datasets[1]->lwidth, 0.5);
  EXPECT_EQ(axis(axis_x).min, -0.25);
}

}  // namespace
