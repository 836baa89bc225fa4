/*
 * Checks the exact PostScript text that the drawing calls write, along with file naming, write
 * failures, warnings and the choice of fonts. Most tests open a page, set a mark, draw, and
 * compare what was written since the mark; the whole-file tests compare what closing the page
 * returns. Simple operations sit in a table of draw functions and expected texts that one
 * parameterised test runs through. The font tests replace the global font hooks, so they can tell
 * characters written as PostScript text from those handed to the vector font. Settings and device
 * state are global, so a test changes a setting before the call that depends on it.
 */
#include "graphics/device.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstdlib>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "harness/temp_dir.h"
#include "platform/output_file.h"

namespace {

namespace fs = std::filesystem;

// Both kinds of page carry this text. The umatrix procedure starts from the saved originmat each
// time, so a matrix written later replaces the earlier one instead of adding to it. The m
// procedure begins with newpath, so it drops any path that has not been painted yet.
const std::string prolog =
    "%%EndComments \n"
    "%%EndProlog \n"
    "gsave \n"
    " \n"
    "/f {findfont exch scalefont setfont} bind def \n"
    "/s {show} bind def \n"
    "/ps {true charpath} bind def \n"
    "/l {lineto} bind def \n"
    "/m {newpath moveto} bind def \n"
    "matrix currentmatrix /originmat exch def \n"
    "/umatrix {originmat matrix concatmatrix setmatrix} def \n"
    " \n";

// What g_clear writes after the coordinate set-up.
const std::string defaults =
    "[] 0 setdash \n"
    "0.02 setlinewidth \n"
    "0 0 0 setrgbcolor \n"
    "0 0 m \n";

// The grestore here pairs with the gsave near the top of the prolog.
const std::string trailer = "showpage \ngrestore \n%%Trailer \n";

using Device = page_test;

TEST_F(Device, PostScriptPageHasHeaderPrologSetUpAndTrailer) {
  open_page();
  // The box is 10 x 28.3465 + 1 = 284.465 points on each side. The last matrix shifts the origin
  // by 42.5197 and 28.6299 points, which is 1.5 and 1.01 cm.
  EXPECT_EQ(close_page(),
            "\x04 \n"
            "%!PS-Adobe-1.0 \n"
            "%%BoundingBox: -1 -1 284.465 284.465 \n" +
                prolog +
                " [72 0 0 72 0 0] umatrix \n"
                "  [28.3465 0 0 28.3465 0 0] umatrix \n"
                "  [28.3465 0 0 28.3465 42.5197 28.6299] umatrix \n"
                " " +
                defaults + trailer + "\x04 \n");
  EXPECT_EQ(open_console, "\n Writing output to file (" + output.string() + ") \n");
}

TEST_F(Device, WithoutCtrlDThereIsNoControlCharacter) {
  settings.add_ctrl_d = false;
  open_page();
  std::string text = close_page();
  EXPECT_EQ(text.find('\x04'), std::string::npos);
  // Searching backwards from position 0 can match only at the start, so this asks whether the text
  // begins with the header.
  EXPECT_EQ(text.rfind("%!PS-Adobe-1.0 \n", 0), 0u);
}

TEST_F(Device, EpsFileHasItsHeaderAndBoundingBoxAndNoTranslation) {
  settings.eps_mode = true;
  // The two sides differ so that a swap would show: 8 x 28.3465 + 1 = 227.772 and 4 x 28.3465 + 1
  // = 114.386.
  open_page(8, 4);
  std::string text = close_page();
  EXPECT_EQ(text,
            "%!PS-Adobe-2.0 EPSF-2.0 \n"
            "%%BoundingBox: -1 -1 227.772 114.386 \n" +
                prolog +
                " [72 0 0 72 0 0] umatrix \n"
                "  [28.3465 0 0 28.3465 0 0] umatrix \n"
                " " +
                defaults + trailer);
  EXPECT_EQ(text.find('\x04'), std::string::npos);
}

TEST_F(Device, LandscapePageIsTurned) {
  open_page(12, 8);
  std::vector<std::string> lines = split_lines(close_page());
  // Three header lines and the twelve lines of the prolog come first, so the coordinate set-up
  // starts at index 15.
  std::vector<std::string> setup(lines.begin() + 15, lines.begin() + 24);
  // The turned matrix is moved along by the page height: 42.5197 + 8 x 28.3465 = 269.291. The
  // 8.35928e-09 is the not quite zero cosine of the quarter turn times 28.3465, and it belongs to
  // the expected text.
  EXPECT_EQ(setup, (std::vector<std::string>{
                       " [72 0 0 72 0 0] umatrix ",
                       "  [28.3465 0 0 28.3465 0 0] umatrix ",
                       "  [28.3465 0 0 28.3465 42.5197 28.6299] umatrix ",
                       " % Flipping coord system ",
                       "0 0 m ",
                       " [28.3465 0 0 28.3465 0 0] umatrix ",
                       "  [8.35928e-09 28.3465 -28.3465 8.35928e-09 0 0] umatrix ",
                       "  [8.35928e-09 28.3465 -28.3465 8.35928e-09 42.5197 28.6299] umatrix ",
                       "  [8.35928e-09 28.3465 -28.3465 8.35928e-09 269.291 28.6299] umatrix ",
                   }));
  EXPECT_EQ(lines[24], " 0 0 m ");
}

TEST_F(Device, UnwritableOutputEndsWithStatusTwo) {
  settings.out_name = (dir / "no-such-folder" / "x.ps").string();
  // The call ends the process, so it runs in a child whose status and error output are compared.
  // The pattern is tied to both ends, so no other error text may appear.
  EXPECT_EXIT(
      g_open(10, 10), testing::ExitedWithCode(2),
      "^PS open file VUX_OUTPUT: No such file or directory \\{/.*/no-such-folder/x\\.ps\\}\n$");
}

TEST_F(Device, AFailedWriteIsReportedOnceAndEndsWithStatusTwo) {
  // Linux offers this device as one where each write fails for lack of space; on systems without
  // it the test is skipped.
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  settings.out_name = "/dev/full";
  // The child's console output is dropped; a capture would leave its file
  // behind when the child exits.
  auto run = [] {
    // Status 3 keeps a failure of the test's own set-up apart from the status 2 that is expected
    // from the device.
    if (!std::freopen("/dev/null", "w", stdout)) std::exit(3);
    g_open(10, 10);
    // This is far more text than an output buffer usually holds, so writing can fail during the
    // drawing and again at the close. The pattern below still allows one message only.
    for (int i = 0; i < 50000; ++i) g_line(i % 7, i % 5);
    g_close();
  };
  EXPECT_EXIT(
      run(), testing::ExitedWithCode(2),
      "^=========Unable to write to output file No space left on device \\{/dev/full\\}\n$");
}

TEST_F(Device, APageIsWrittenBesideItsNameAndRenamedWhenClosed) {
  settings.out_name = (dir / "fig.ps").string();
  // The older figure must stay readable under its name until the new one is complete.
  write_file(dir / "fig.ps", "earlier figure\n");
  capture_stdout([] { g_open(10, 10); });
  ASSERT_FALSE(output_temp_name(output_slot::figure).empty());
  // The temporary file lies in the same folder as its target, so the rename stays within one file
  // system.
  EXPECT_EQ(fs::path(output_temp_name(output_slot::figure)).parent_path(), dir);
  EXPECT_EQ(read_file(dir / "fig.ps"), "earlier figure\n");
  capture_stdout([] { g_close(); });
  EXPECT_TRUE(output_temp_name(output_slot::figure).empty());
  EXPECT_NE(read_file(dir / "fig.ps").find("%%Trailer"), std::string::npos);
  // A single entry in the folder shows that the temporary file was renamed and not copied and left
  // behind.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 1);
}

// One row of the naming table: the script name, the name given for the output (empty when none was
// given), the EPS switch, and the file name that must come out.
struct naming_case {
  std::string script, out_name;
  int eps;
  std::string expected;
};

// GoogleTest finds this function by the argument type and uses it to describe a row when a case
// fails.
void PrintTo(const naming_case& c, std::ostream* os) {
  *os << "{" << c.script << ", " << c.out_name << ", eps " << c.eps << "} -> " << c.expected;
}

class OutputName : public testing::TestWithParam<naming_case> {
 protected:
  // The settings are global, so they are reset before and after each case; no name set here
  // reaches another test.
  void SetUp() override { settings_reset(); }
  void TearDown() override { settings_reset(); }
};

TEST_P(OutputName, FollowsTheScriptOrTheOutQualifier) {
  const naming_case& c = GetParam();
  settings.script_name = c.script;
  settings.out_name = c.out_name;
  settings.eps_mode = c.eps;
  EXPECT_EQ(d_output_name(), c.expected);
}

// A given output name is used as it is, even in EPS mode. Otherwise the script's last extension is
// replaced, so a.b.vux gives a.b.ps, and the dot in the folder dir.v2 is left alone. An empty name
// and a bare name without a dot both give out.ps, while ../figs/plot gets the extension appended.
INSTANTIATE_TEST_SUITE_P(
    Cases, OutputName,
    testing::Values(
        naming_case{"fig.vux", "", 0, "fig.ps"}, naming_case{"fig.vux", "", 1, "fig.eps"},
        naming_case{"fig.vux", "x.ps", 0, "x.ps"}, naming_case{"fig.vux", "x.ps", 1, "x.ps"},
        naming_case{"a.b.vux", "", 0, "a.b.ps"}, naming_case{"", "", 0, "out.ps"},
        naming_case{"plot", "", 0, "out.ps"}, naming_case{"../figs/plot", "", 0, "../figs/plot.ps"},
        naming_case{"../figs/plot", "", 1, "../figs/plot.eps"},
        naming_case{"./dir.v2/fig.vux", "", 0, "./dir.v2/fig.ps"}));

// ---- Drawing operations, as text written after the set-up

struct op_case {
  // The name becomes part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  // A plain function pointer: the lambdas in the table can capture nothing and work on the global
  // drawing state.
  void (*draw)();
  std::string expected;
};

void PrintTo(const op_case& c, std::ostream* os) { *os << c.name; }

class DeviceText : public page_test, public testing::WithParamInterface<op_case> {};

TEST_P(DeviceText, WritesExactly) {
  open_page();
  // This move is written before the mark. The first line of a path writes its starting move again,
  // which is why several expected texts begin with 1 1 m.
  g_move(1, 1);
  mark();
  GetParam().draw();
  EXPECT_EQ(since_mark(), GetParam().expected);
}

const op_case op_cases[] = {
    {"two_lines_one_path",
     [] {
       // The second line continues the path without a new move. The g_move must stroke first,
       // because the newpath inside m would throw the two lines away.
       g_line(2, 1);
       g_line(2, 2);
       g_move(0, 0);
     },
     "1 1 m \n2 1 l \n2 2 l \nstroke \n0 0 m \n"},
    {"box_stroke", [] { g_box_stroke(1, 1, 3, 2); },
     " newpath  1 1 moveto 3 1 l 3 2 l 1 2 l closepath \nstroke \n1 1 m \n"},
    {"box_fill",
     [] {
       // The low three bytes are red, green and blue, so the fill is written as 1 0 0. The line
       // colour is put back straight after the fill, and the move returns to the point held before
       // the box.
       g_set_fill(0x01FF0000);
       g_box_fill(1, 1, 3, 2);
     },
     " newpath  1 1 moveto 3 1 l 3 2 l 1 2 l closepath \n1 0 0 setrgbcolor \nfill \n0 0 0 "
     "setrgbcolor \n"
     "newpath \n1 1 m \n"},
    {"clear_fill_writes_nothing",
     [] {
       // With this fill value the path is still built, but newpath discards it and neither a
       // colour nor a fill is written.
       g_set_fill(0xFF000000);
       g_box_fill(1, 1, 3, 2);
     },
     " newpath  1 1 moveto 3 1 l 3 2 l 1 2 l closepath \nnewpath \n1 1 m \n"},
    {"circle_stroke", [] { g_circle_stroke(0.5); }, " newpath  1 1 0.5 0 360 arc \nstroke \n"},
    {"circle_fill",
     [] {
       g_set_fill(0x010000FF);
       g_circle_fill(0.5);
     },
     "newpath 1 1 0.5 0 360 arc \n0 0 1 setrgbcolor \nfill \n0 0 0 setrgbcolor \nnewpath \n"},
    {"arc_with_its_moves", [] { g_arc(1, 0, 90, 1, 1); },
     "2 1 m \n1 1 1 0 90 arc \nstroke \n1 1 m \n"},
    {"narc", [] { g_narc(1, 90, 0, 1, 1); }, "1 2 m \n1 1 1 90 0 arcn \nstroke \n1 1 m \n"},
    {"arcto_corner",
     [] {
       // The arc ends short of the second point, so a line to (2, 2) follows it. The path stays
       // open until the next move strokes it.
       g_arcto(2, 1, 2, 2, 0.2);
       g_move(0, 0);
     },
     "1 1 m \n2 1 2 2 0.2 arcto 2 2 l \nstroke \n0 0 m \n"},
    {"bezier",
     [] {
       // The curve leaves its path open, so the line after it needs no move of its own and one
       // stroke paints both.
       g_bezier(2, 1, 2, 2, 3, 3);
       g_line(4, 3);
       g_flush();
     },
     "1 1 moveto 2 1 2 2 3 3 curveto \n4 3 l \nstroke \n"},
    {"closepath_immediate",
     [] {
       // Outside path mode closing is drawn as a line back to the start of the path, here (1, 1),
       // and the stroke follows at once.
       g_line(2, 1);
       g_line(2, 2);
       g_closepath();
     },
     "1 1 m \n2 1 l \n2 2 l \n1 1 l \nstroke \n"},
    {"path_mode",
     [] {
       // In path mode shapes only collect, and moves use the full moveto, since m would clear what
       // is already there. Stroke and fill are each wrapped in gsave and grestore because painting
       // uses up the path; that leaves it whole for the clip at the end.
       g_set_path(1);
       g_newpath();
       g_move(1, 1);
       g_line(2, 1);
       g_closepath();
       g_box_stroke(3, 3, 4, 4);
       g_circle_fill(1);
       g_bezier(1, 2, 2, 2, 3, 1);
       g_reverse();
       g_stroke();
       g_fill();
       g_clip();
       g_set_path(0);
     },
     " newpath 1 1 moveto \n1 1 moveto \n2 1 l \nclosepath \n 3 3 moveto 4 3 l 4 4 l 3 4 l "
     "closepath \n"
     "1 1 moveto \n 1 1 1 0 360 arc \n1 2 2 2 3 1 curveto \nreversepath \ngsave \nstroke "
     "\ngrestore \n"
     "gsave \n0 0 0 setrgbcolor \nfill \n0 0 0 setrgbcolor \ngrestore \nclip \n"},
    {"colour", [] { g_set_color(0x01FF8000); }, "1 0.501961 0 setrgbcolor \n"},
    {"colour_flushes_a_line",
     [] {
       // PostScript paints a path in the colour that holds at the stroke, so the pending line must
       // be stroked before the new colour is written.
       g_line(2, 2);
       g_set_color(0x01FF0000);
     },
     "1 1 m \n2 2 l \nstroke \n1 0 0 setrgbcolor \n"},
    {"line_width",
     [] {
       // A width of 0 selects the default 0.02, while the tiny 0.0001 is written as 0, which
       // PostScript draws as the thinnest line the device can make.
       g_set_line_width(0.1);
       g_set_line_width(0);
       g_set_line_width(0.0001);
     },
     "0.1 setlinewidth \n0.02 setlinewidth \n0 setlinewidth \n"},
    {"cap_and_join",
     [] {
       g_set_line_cap(1);
       g_set_line_join(2);
     },
     "1 setlinecap \n2 setlinejoin \n"},
    {"dash_styles",
     [] {
       // Style 2 has a ready-made pattern. Styles 1 and 0 both write an empty array, which means a
       // solid line in PostScript.
       g_set_line_style("2");
       g_set_line_style("1");
       g_set_line_style("0");
       g_set_line_style("=");
     },
     "[0.04 0.08 ] 0 setdash \n[] 0 setdash \n[] 0 setdash \n[0.08 0.2 0.04 0.16 ] 0 setdash \n"},
    {"dash_length_takes_effect_at_the_next_style",
     [] {
       // Setting the length writes nothing by itself. The next style multiplies its digits by it:
       // 3 x 0.1 = 0.3 drawn and 1 x 0.1 left out.
       g_set_dash_len(0.1);
       g_set_line_style("31");
     },
     "[0.3 0.1 ] 0 setdash \n"},
    {"dashes_too_small_for_postscript_draw_solid",
     [] {
       // PostScript refuses a dash array in which all entries are zero, so when each length rounds
       // to zero the empty array for a solid line is written. In the third case one entry survives
       // and the pattern is kept.
       g_set_dash_len(1e-300);
       g_set_line_style("9");
       g_set_dash_len(1e-39);
       g_set_line_style("2");
       g_set_dash_len(2e-39);
       g_set_line_style("91");  // 9 x 2e-39 = 1.8e-38 is a real; 2e-39 is not
     },
     "[] 0 setdash \n[] 0 setdash \n[1.8e-38 0 ] 0 setdash \n"},
    {"numbers_too_small_for_postscript_are_zero",
     [] {
       // The limit is the smallest normal single-precision number, about 1.18e-38. Values below it
       // are written as a plain 0, without a minus sign even for -1e-300.
       g_move(1e-300, -1e-300);
       g_line(2e-39, 1);
       g_circle_stroke(1e-320);
     },
     "0 0 m \n0 0 m \n0 1 l \nstroke \n newpath  0 1 0 0 360 arc \nstroke \n"},
    {"set_lstyle_12_7", [] { g_set_line_style(std::to_string(static_cast<int>(12.7))); },
     "[0.04 0.08 ] 0 setdash \n"},
    {"hatch_shade",
     [] {
       // The hatch is clipped to the box and drawn as a family of slanted lines. The last byte,
       // 0x20 = 32, gives the spacing 32 / 160 = 0.2; the zero in the second byte gives line width
       // 0, and the zero in the third leaves out the other direction.
       g_set_fill(0x02000020);
       g_box_fill(1, 1, 2, 2);
     },
     " newpath  1 1 moveto 2 1 l 2 2 l 1 2 l closepath \ngsave \nclip \nnewpath  \n0 setgray \n0 "
     "setlinewidth\n"
     "-40 0.2 40 { /x exch def \nx 0 moveto 40 x add 40 lineto stroke\n} for \ngrestore \nnewpath "
     "\n1 1 m \n"},
    {"hatch_both_ways",
     [] {
       // Here the second byte, 8, gives the line width 8 / 160 = 0.05, and the third, 0x10 = 16,
       // adds lines in the other direction 16 / 160 = 0.1 apart.
       g_set_fill(0x02081020);
       g_fill();
     },
     "gsave \ngsave \nclip \nnewpath  \n0 setgray \n0.05 setlinewidth\n"
     "-40 0.2 40 { /x exch def \nx 0 moveto 40 x add 40 lineto stroke\n} for \n"
     "0 0.1 80 { /x exch def \nx 0 moveto -40 x add 40 lineto stroke\n} for \ngrestore \ngrestore "
     "\n"},
    {"clip_block",
     [] {
       // The width set inside the block stays in the drawing state, but PostScript's grestore has
       // gone back to the older one. So colour, width and dash are written again after it.
       g_beginclip();
       g_set_line_width(0.3);
       g_endclip();
     },
     "gsave \n0.3 setlinewidth \ngrestore \n0 0 0 setrgbcolor \n0.3 setlinewidth \n[] 0 setdash "
     "\n"},
    // PostScript's grestore drops what was written since its gsave; what the
    // state still holds is written again, level by level.
    {"nested_clip_blocks_keep_cap_join_and_matrix",
     [] {
       // The inner end writes only the join and the matrix, since the cap was set before the inner
       // gsave and survives. The outer end has to write the cap, the join and the matrix. The
       // shift of 1 cm shows as 42.5197 + 28.3465 = 70.8662.
       g_beginclip();
       g_set_line_cap(1);
       g_beginclip();
       g_translate(1, 0);
       g_set_line_join(2);
       g_endclip();
       g_endclip();
     },
     "gsave \n1 setlinecap \ngsave \n [28.3465 0 0 28.3465 70.8662 28.6299] umatrix \n "
     "2 setlinejoin \ngrestore \n0 0 0 setrgbcolor \n0.02 setlinewidth \n[] 0 setdash \n"
     "2 setlinejoin \n [28.3465 0 0 28.3465 70.8662 28.6299] umatrix \n grestore \n"
     "0 0 0 setrgbcolor \n0.02 setlinewidth \n[] 0 setdash \n1 setlinecap \n2 setlinejoin \n"
     " [28.3465 0 0 28.3465 70.8662 28.6299] umatrix \n "},
    {"grestore_writes_the_cap_and_join_it_brings_back",
     [] {
       // Unlike a clip block, this pair writes no PostScript gsave or grestore. The saved values
       // come back in the drawing state and are written out, so the cap returns to 1 and the join
       // to 0.
       g_set_line_cap(1);
       g_gsave();
       g_set_line_cap(0);
       g_set_line_join(1);
       g_grestore();
     },
     "1 setlinecap \n0 setlinecap \n1 setlinejoin \n0 0 0 setrgbcolor \n0.02 setlinewidth \n"
     "[] 0 setdash \n1 setlinecap \n0 setlinejoin \n"},
    {"same_matrix_written_once",
     [] {
       // The first two calls leave the matrix as it is and write nothing; only the real shift
       // reaches the file.
       g_translate(0, 0);
       g_set_matrix(g.image);
       g_translate(1, 0);
     },
     " [28.3465 0 0 28.3465 70.8662 28.6299] umatrix \n "},
    {"write", [] { d_write("%%anything\n"); }, "%%anything\n"},
};

INSTANTIATE_TEST_SUITE_P(Ops, DeviceText, testing::ValuesIn(op_cases),
                         [](const testing::TestParamInfo<op_case>& test) {
                           return test.param.name;
                         });

TEST_F(Device, GreyModeWritesGreyLevels) {
  settings.grey_mode = true;
  open_page();
  // The bytes FF, 80 and 40 are 1, 0.50196 and 0.25098, and (3 x 1 + 2 x 0.50196 + 0.25098) / 6 =
  // 0.70915.
  g_set_color(0x01FF8040);
  EXPECT_EQ(since_mark(), "0.70915 setgray \n");
}

TEST_F(Device, SegmentLimitWarnsOnceAndRestartsThePath) {
  settings.max_path = 10;
  open_page();
  g_move(0, 0);
  mark();
  std::string shown = capture_stdout([] {
    for (int i = 1; i <= 9; ++i) g_line(i, 0);
  });
  std::string text = since_mark();
  // Moves count too: the set-up's, this test's and the line's own, so the
  // eighth line is the eleventh segment.
  EXPECT_EQ(text.substr(text.size() - 36), "7 0 l \nstroke \n7 0 m \n8 0 l \n9 0 l \n");
  EXPECT_EQ(shown, "0: Warning, complex path, if filling fails then try /nomaxpath \n");
  // The letter m occurs only in moves here: the line's own at the start and the one that restarts
  // the path at (7, 0). Restarting from the last point reached leaves no gap in the drawn line.
  EXPECT_EQ(std::count(text.begin(), text.end(), 'm'), 2);
  mark();
  g_line(10, 0);
  EXPECT_EQ(since_mark(), "10 0 l \n");
}

TEST_F(Device, SegmentWarningText) {
  // The set-up's move, the line's own move and the first line make three segments, so the second
  // line is the one that passes the limit.
  settings.max_path = 3;
  open_page();
  EXPECT_EQ(capture_stdout([] {
              g_line(1, 0);
              g_line(2, 0);
            }),
            "0: Warning, complex path, if filling fails then try /nomaxpath \n");
}

TEST_F(Device, SourceLinesOnlyUnderTheDeviceDebugBit) {
  open_page();
  g_source("Command 2 {AMOVE} \n");
  EXPECT_EQ(since_mark(), "");
  // The bit can be switched on while a page is open. The source text is written as a PostScript
  // comment, so it changes nothing in the drawing.
  settings.debug_flags = debug_device;
  g_source("Command 2 {AMOVE} \n");
  EXPECT_EQ(since_mark(), "% SOURCE, Command 2 {AMOVE} \n");
}

TEST_F(Device, TypeString) {
  std::string type;
  g_get_type(type);
  EXPECT_EQ(type, "HARDCOPY, PS, FILLPATH");
  settings.eps_mode = true;
  // The same string is passed again, so this also shows that the call replaces the old contents
  // and does not add to them.
  g_get_type(type);
  EXPECT_EQ(type, "HARDCOPY, PS, FILLPATH, EPS,");
}

// ---- PostScript fonts

struct font_calls {
  static inline std::vector<std::pair<int, int>> vector_chars;
  static inline int encoding = 0;
  static std::string name(int n) {
    // Font 3 is in the built-in table, 4 has no PostScript font in it, and 5 has one only when
    // psfont.dat supplies it. The other numbers give PSH, which is written as Helvetica.
    return n == 3 ? "RM" : n == 4 ? "TEXSY" : n == 5 ? "MYF" : "PSH";
  }
  static int encoding_of(int) { return encoding; }
  static int vector_char(int n, int ch) {
    vector_chars.push_back({n, ch});
    return 1;
  }
};

class DeviceFont : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    font_calls::vector_chars.clear();
    font_calls::encoding = 0;
    graphics_hooks.font_get_name = font_calls::name;
    graphics_hooks.font_get_encoding = font_calls::encoding_of;
    graphics_hooks.mychar = font_calls::vector_char;
  }
  // The tests write this file before their first font lookup, so that its pairs are in the table
  // when a name is searched for.
  void write_psfont(const std::string& text) { folder.write("exe/font/psfont.dat", text); }
};

TEST_F(DeviceFont, TextInAPostScriptFontWritesTheFontOnce) {
  open_page();
  g_set_hei(0.5);
  for (char c : std::string("a b")) g_char(3, c);
  // The size and font appear once, before the first character. Letters are written as they are,
  // while the blank goes out as its octal code 40.
  EXPECT_EQ(since_mark(), " 0.500000 /Times-Roman f (a) s (\\40) s (b) s ");
  EXPECT_TRUE(font_calls::vector_chars.empty());
}

TEST_F(DeviceFont, PathModeAddsTheOutlineAndOtherCharactersAreOctal) {
  // In path mode the procedure is ps, which adds the outline to the path, not s, which paints it.
  // A bracket would upset the PostScript string, so it is written as \50, and code 200 is octal
  // 310.
  open_page();
  g_set_path(1);
  g_char(1, '(');
  g_char(1, 200);
  g_char(1, 'Z');
  EXPECT_EQ(since_mark(), " 1.000000 /Helvetica f (\\50) ps (\\310) ps (Z) ps ");
}

TEST_F(DeviceFont, ANewSizeOrFontIsWrittenAgain) {
  open_page();
  g_char(3, 'x');
  g_char(3, 'x');
  // A change of size alone, and then of font alone, must each select the font anew, while the
  // repeated character before them does not.
  g_set_hei(2);
  g_char(3, 'x');
  g_char(1, 'x');
  EXPECT_EQ(since_mark(),
            " 1.000000 /Times-Roman f (x) s (x) s  2.000000 /Times-Roman f (x) s  2.000000 "
            "/Helvetica f (x) s ");
}

TEST_F(DeviceFont, AfterAClipBlockTheFontIsWrittenAgain) {
  open_page();
  g_set_hei(0.5);
  // PostScript's grestore also drops the font chosen inside the block. The device must forget it
  // too, or b would be shown in whatever font was current before.
  g_beginclip();
  g_char(3, 'a');
  g_endclip();
  mark();
  g_char(3, 'b');
  EXPECT_EQ(since_mark(), " 0.500000 /Times-Roman f (b) s ");
}

TEST_F(DeviceFont, ZeroSizeIsReportedAndNothingDrawn) {
  open_page();
  g_set_hei(0.000001);
  std::string shown = capture_stdout([] { g_char(3, 'a'); });
  EXPECT_EQ(since_mark(), "");
  EXPECT_EQ(shown, "0: Font size is zero, error ********* \n");
}

TEST_F(DeviceFont, UnknownNamesAndHighEncodingsGoToTheVectorFont) {
  open_page();
  // There are two ways to the vector font: TEXSY has no PostScript name, and encoding 3 sends even
  // RM there although the table knows it.
  g_char(4, 'a');
  font_calls::encoding = 3;
  g_char(3, 'b');
  EXPECT_EQ(since_mark(), "");
  EXPECT_EQ(font_calls::vector_chars, (std::vector<std::pair<int, int>>{{4, 'a'}, {3, 'b'}}));
}

// A glyph of plane 1 or 2 shows in the font re-encoded as that plane: the
// procedure, the plane's encoding and the re-encoded font are written once,
// at the first glyph that needs them, and a plane change selects the font anew.
TEST_F(DeviceFont, PlaneGlyphsShowInTheReencodedFont) {
  open_page();
  g_set_hei(0.5);
  g_char(3, 'a');
  // The plane is the part above the low byte: 0x1E9 is code E9 of plane 1, written as octal 351.
  // Further down, 0x200 + 0x142 - 0x80 = 0x2C2 is code C2 of plane 2, octal 302.
  g_char(3, 0x100 + 0xE9);
  g_char(3, 0x100 + 0xE9);
  g_char(3, 'b');
  g_char(1, 0x200 + 0x142 - 0x80);
  // Going back to plane 1 after a character in another font needs only a font selection, as the
  // re-encoded font is defined already.
  g_char(3, 0x100 + 0xC5);
  std::string ps = since_mark();
  std::string vector = ps.substr(ps.find("/VuxLatin1 StandardEncoding"), 1500);
  EXPECT_NE(vector.find("VuxLatin1 128 [\n /Euro /minute /second /trademark /.notdef"),
            std::string::npos)
      << vector;
  EXPECT_NE(vector.find(" /Aring /AE /Ccedilla\n /Egrave /Eacute"), std::string::npos) << vector;
  EXPECT_NE(vector.find(" /ydieresis \n] putinterval \n"), std::string::npos) << vector;
  size_t times = ps.find("/Times-Roman-Latin1 VuxLatin1 /Times-Roman vuxrecode \n");
  ASSERT_NE(times, std::string::npos);
  // The first and last places found are the same, so the procedure is defined exactly once
  // although two fonts are re-encoded.
  EXPECT_EQ(ps.find("vuxrecode {"), ps.rfind("vuxrecode {"));
  EXPECT_EQ(ps.substr(0, ps.find("/vuxrecode")), " 0.500000 /Times-Roman f (a) s ");
  EXPECT_NE(ps.find("vuxrecode \n 0.500000 /Times-Roman-Latin1 f (\\351) s (\\351) s  0.500000 "
                    "/Times-Roman f (b) s /VuxLatinExt StandardEncoding"),
            std::string::npos)
      << ps;
  EXPECT_NE(ps.find("/Helvetica-LatinExt VuxLatinExt /Helvetica vuxrecode \n 0.500000 "
                    "/Helvetica-LatinExt f (\\302) s  0.500000 /Times-Roman-Latin1 f (\\305) s "),
            std::string::npos)
      << ps;
  EXPECT_EQ(ps.find("/Times-Roman-Latin1 VuxLatin1"), times);
  EXPECT_TRUE(font_calls::vector_chars.empty());
}

TEST_F(DeviceFont, PsfontDatAddsPairsAfterTheBuiltInOnes) {
  // An exclamation mark starts a comment, and commas, blanks and tabs separate the two words. The
  // empty line and the line with a single word add nothing, and a DOS line end does not become
  // part of a font name.
  write_psfont(
      "! my fonts\nMYF, Optima-Regular ! a comment\n\nLONE\nRM Palatino-Roman\r\n  "
      "MYF2\tGill-Sans\n");
  ASSERT_NE(d_find_ps_font("MYF"), nullptr);
  EXPECT_EQ(d_find_ps_font("MYF")->ps_name, "Optima-Regular");
  EXPECT_EQ(d_find_ps_font("MYF2")->ps_name, "Gill-Sans");
  // The built-in pairs are searched first, so a second RM in the file cannot replace Times-Roman,
  // though it still takes up a place in the table.
  EXPECT_EQ(d_find_ps_font("RM")->ps_name, "Times-Roman");
  EXPECT_EQ(d_find_ps_font("LONE"), nullptr);
  EXPECT_EQ(dev.fonts.size(), 43u + 3u);
  open_page();
  g_char(5, 'q');
  EXPECT_EQ(since_mark(), " 1.000000 /Optima-Regular f (q) s ");
}

TEST_F(DeviceFont, TheTableHoldsSeventyPairs) {
  std::string text;
  // After the 43 built-in pairs there is room for 27 more, F0 to F26. The rest are dropped without
  // ending the program.
  for (int i = 0; i < 40; ++i)
    text += "F" + std::to_string(i) + " Font-" + std::to_string(i) + "\n";
  write_psfont(text);
  EXPECT_NE(d_find_ps_font("F26"), nullptr);
  EXPECT_EQ(d_find_ps_font("F27"), nullptr);
  EXPECT_EQ(dev.fonts.size(), 70u);
}

TEST_F(DeviceFont, DebugPrintsEachComparison) {
  // The search goes through the table in order and stops at the first equal name. RM comes before
  // RMI and is passed over, so whole names are compared, not beginnings.
  settings.debug_flags = debug_device;
  EXPECT_EQ(
      capture_stdout([] { d_find_ps_font("RMI"); }),
      "0: font match  {RMI} {PSTR} \n0: font match  {RMI} {PSTI} \n0: font match  {RMI} {PSTB} \n"
      "0: font match  {RMI} {PSTBI} \n0: font match  {RMI} {RM} \n0: font match  {RMI} {RMI} \n");
}

}  // namespace

namespace {

TEST_F(Device, LineDebugShowsTheCurrentPoint) {
  open_page();
  settings.debug_flags = debug_device;
  g_move(1.5, 2);
  EXPECT_EQ(capture_stdout([] {
              g_line(3, 3);
              // The debug message carries no line end of its own, so the test adds one. The point
              // shown is where the line starts, not where it goes.
              msg_emit("\n");
            }),
            "0: in d_line  g.curx,y  1.5 2 \n");
}

}  // namespace
