// Numbers PostScript cannot take, from every kind of source, through the real
// binary: each figure renders without error and holds no "nan" or "inf", and
// what was not drawn is reported once, naming its line.
#include <gtest/gtest.h>

#include <map>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

// One row of the table: a script to run and what the console must show for it. The test appends
// the lines of drawn_after to the script, so a script has to end with a newline and with its
// blocks closed.
struct number_case {
  // Becomes part of the test's name, so it must be unique in the table and hold only letters,
  // digits and underscores, as GoogleTest requires.
  const char* name;
  const char* script;   // the whole script
  // Starts with the script line the report names and keeps the trailing space where the program
  // prints one, since the whole line is compared. When it is empty the console is not checked at
  // all; it does not mean that the run must be silent.
  const char* message;  // a whole console line, or empty
  // Runs the script with /EPS, which makes the output fig.eps instead of fig.ps.
  bool eps = false;
};

// GoogleTest finds this by argument-dependent lookup when it prints a parameter, so it has to stay
// in the namespace of number_case. Without it a failing case would be shown as raw bytes instead
// of its name.
void PrintTo(const number_case& c, std::ostream* os) { *os << c.name; }

// A data file with the words the standard conversion reads as infinity and
// not-a-number, and a number too large for a double.
const std::string bad_data = "1 2\n2 inf\n3 NaN\n4 -INF\n5 1e999\nnan 3\n6 4\n";

// Draws after the line under test, so that the rest of the figure is written too.
constexpr char drawn_after[] = "amove 1 1\naline 3 3\n";

// Puts a newline before the console output so that its first line, too, can be found by a search
// for "\n" + line + "\n".
std::string lines_of(const std::string& text) { return "\n" + text; }

class NumbersAtTheDevice : public testing::TestWithParam<number_case> {};

// Each case goes through the checks from cheap to costly: exit status, console line, the text of
// the figure, then a real rendering. The text checks say which number got through, where the
// renderer would only report an error.
TEST_P(NumbersAtTheDevice, RenderWithoutErrorAndHoldNoNanOrInf) {
  const number_case& c = GetParam();
  std::vector<std::string> args;
  if (c.eps) args.push_back("/EPS");
  args.push_back("fig.vux");
  // Both data files are written for every case, with the same content under two names. The name
  // inside the braces of a message thus shows whether DATA or BIGFILE read the value.
  e2e_result r = run_vux({.args = args,
                          .files = {{"fig.vux", std::string(c.script) + drawn_after},
                                    {"bad.dat", bad_data},
                                    {"big.dat", bad_data}},
                          .stdin_text = "n\n"});
  // A bad number is reported but is not fatal, so even these scripts must exit with 0. The test
  // stops here otherwise, as the figure could be missing or incomplete.
  ASSERT_EQ(r.status, 0) << r.out;
  if (*c.message) {
    // The newlines on both sides force a match of a whole line: "3: Number {inf} ..." is not
    // satisfied by "13: Number {inf} ..." or by a longer message that merely contains it.
    EXPECT_NE(lines_of(r.out).find("\n" + std::string(c.message) + "\n"), std::string::npos)
        << r.out;
  }
  const std::string figure_name = c.eps ? "fig.eps" : "fig.ps";
  ASSERT_TRUE(r.has_file(figure_name));
  std::string figure = r.file(figure_name);
  // A plain, case-sensitive search through the whole PostScript text, not only its numbers. A new
  // case should not draw text holding these letters, such as "info", or it may fail with no bad
  // number written.
  EXPECT_EQ(figure.find("nan"), std::string::npos) << figure;
  EXPECT_EQ(figure.find("inf"), std::string::npos) << figure;
  // These are the two lines of drawn_after, with their coordinates unchanged. They show that
  // drawing resumes after the bad number and that a transformation which stopped the drawing is
  // gone once its block ends; a block left open in a script could shift or suppress them.
  EXPECT_NE(figure.find("1 1 m \n3 3 l \n"), std::string::npos) << figure;
  // The skip comes after the text checks, so these still run on a machine without Ghostscript.
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / figure_name, c.eps);
  EXPECT_TRUE(page.ok) << page.gs_output << "\n" << figure;
}

#define PAGE "size 10 10\namove 2 2\n"
#define GRAPH(lines) "size 12 10\nbegin graph\n  size 12 10\n" lines "end graph\n"

// Limits worth knowing when adding a case: a double ends near 1.8e308, so exp(x) first overflows
// at x = 710 in whole steps; single precision ends near 3.4e38, so 1e39 is refused, as are two
// nested scales of 1e30 whose product is 1e60. Marker 65537 is expected to be held at 32767; cut
// to 16 bits it would have become marker 1. The sign of a NaN is part of the expected text.
const number_case number_cases[] = {
    // Each function and operator that gives a number that is not finite.
    {"log_of_negative", PAGE "rline log(-1) 1\n",
     "3: Number {-nan} not finite or too large for PostScript, not drawn "},
    {"log_of_zero", PAGE "rline log(0) 1\n",
     "3: Number {-inf} not finite or too large for PostScript, not drawn "},
    {"sqrt_of_negative", PAGE "rline 1 sqrt(-1)\n",
     "3: Number {-nan} not finite or too large for PostScript, not drawn "},
    {"acos_beyond_one", PAGE "aline acos(2) 1\n",
     "3: Number {nan} not finite or too large for PostScript, not drawn "},
    {"root_of_negative", PAGE "rline (-8)^(1/3) 1\n",
     "3: Number {-nan} not finite or too large for PostScript, not drawn "},
    {"exp_overflow", PAGE "amove exp(1000) 1\n",
     "3: Number {inf} not finite or too large for PostScript, not drawn "},
    {"power_overflow", PAGE "rline 2^1024 1\n",
     "3: Number {inf} not finite or too large for PostScript, not drawn "},
    {"product_overflow", PAGE "box 1e308*10 1\n",
     "3: Number {-nan} not finite or too large for PostScript, not drawn "},
    {"literal_overflow", PAGE "rbezier 1 1 2 2 1e999 3\n",
     "3: Number {inf} not finite or too large for PostScript, not drawn "},
    {"circle_radius", PAGE "circle sqrt(-1) fill red\n",
     "3: Number {-nan} not finite or too large for PostScript, not drawn "},
    {"arc_angle", PAGE "arc 1 log(0) 90\n",
     "3: Number {-inf} not finite or too large for PostScript, not drawn "},
    {"rotation", PAGE "begin rotate 1e308*10\naline 3 3\nend rotate\n",
     "3: Transformation not finite or too large, nothing drawn until restored "},
    {"scale_in_a_block", PAGE "begin scale log(0) 1\naline 3 3\nend scale\n",
     "3: Transformation not finite or too large, nothing drawn until restored "},
    {"line_width", PAGE "set lwidth exp(1000)\naline 3 3\n",
     "3: Line width {inf} not finite or too large, ignored "},
    {"dash_length", PAGE "set dashlen log(-1)\nset lstyle 3\naline 3 3\n", ""},
    {"text_height", PAGE "set hei log(-1)\ntext abc\n",
     "3: Text height {-nan} not finite or too large, ignored "},
    {"marker_size", PAGE "marker circle log(-1)\n",
     "3: Text height {-nan} not finite or too large, ignored "},
    {"page_width", "size 1e308*10 10\n",
     "1: G_OPEN, Width or height is not a page size w=inf, h=10", true},
    {"page_height", "size 10 log(-1)\n",
     "1: G_OPEN, Width or height is not a page size w=10, h=-nan"},
    // Finite numbers beyond what PostScript takes.
    {"line_beyond_single_precision", PAGE "aline 1e39 2\n",
     "3: Number {1e+39} not finite or too large for PostScript, not drawn "},
    {"circle_beyond_the_device", PAGE "circle 1e6\n",
     "3: Arc or circle too large for PostScript, not drawn "},
    {"arcto_beyond_the_device", PAGE "arcto 5 5 9 5 1e6\n",
     "3: Arc or circle too large for PostScript, not drawn "},
    {"arc_of_many_turns", PAGE "arc 1 -2147483649 -272\n", ""},
    {"scales_beyond_single_precision",
     PAGE "begin scale 1e30 1e30\nscale 1e30 1e30\naline 3 3\nend scale\n",
     "4: Transformation not finite or too large, nothing drawn until restored "},
    {"negative_page", "size -5 -5\n", "1: G_OPEN, Width or height is not a page size w=-5, h=-5",
     true},
    {"negative_page_ps", "size -5 -5\n",
     "1: G_OPEN, Width or height is not a page size w=-5, h=-5"},
    // Graphs: data files, BIGFILE, LET and axis expressions.
    {"data_file", GRAPH("  data bad.dat\n  d1 line marker circle\n"),
     "4: Value {INF} in {bad.dat} is not a finite number, taken as missing "},
    {"bigfile", GRAPH("  d1 bigfile big.dat autoscale line marker dot\n"),
     "5: Value {INF} in {big.dat} is not a finite number, taken as missing "},
    {"bigfile_all_values", GRAPH("  d1 bigfile \"big.dat,1,*\" autoscale line\n"),
     "5: Value {INF} in {big.dat} is not a finite number, taken as missing "},
    {"let", GRAPH("  let d1 = log(x) from -2 to 5 step 0.5\n  d1 line marker dot\n"),
     "6: LET gives no finite value at X = -2, taken as missing "},
    {"let_overflow", GRAPH("  let d1 = exp(x) from 0 to 1000 step 1\n  d1 line\n"),
     "6: LET gives no finite value at X = 710, taken as missing "},
    {"axis_range",
     GRAPH("  let d1 = x from 0 to 10 step 1\n  d1 line\n  xaxis min log(-1) max 1e308*10\n"),
     "6: Expression {LOG(-1)} gives no finite number, ignored "},
    {"graph_scale", GRAPH("  hscale 1e300\n  let d1 = x from 0 to 10 step 1\n  d1 line\n"), ""},
    // Numbers too small for PostScript's reals are written as 0.
    {"dash_length_too_small", PAGE "set dashlen 1e-300\nset lstyle 9\naline 3 3\n", ""},
    {"arcto_corner_too_close", "size 10 10\namove 0 0\narcto 1e-320 0 5 1 1\n", ""},
    {"arcto_radius_too_small", PAGE "arcto 1 0 1 1 1e-300\n", ""},
    {"tiny_everywhere",
     PAGE "aline 1e-300 -1e-300\nrline 1e-39 1e-39\ncircle 1e-300 fill red\nbox 1e-300 1e-300\n"
          "rbezier 1e-300 0 0 1e-300 1e-300 1e-300\narc 1e-300 1e-300 90\nset lwidth 1e-300\n"
          "begin translate 1e-300 -1e-300\naline 3 3\nend translate\n"
          "begin rotate 1e-300\naline 2 3\ntext abc\nend rotate\n",
     ""},
    {"scale_too_small",
     PAGE "begin scale 1e-40 1\naline 3 3\ntext abc\narcto 1 0 1 1 0.5\nend scale\n", ""},
    // Numbers that become whole numbers: each is held to what its use takes.
    {"log_place_not_positive",
     GRAPH("  xaxis log min 1 max 100\n  xplaces -3 1 10\n  let d1 = x from 1 to 100 step 1\n"
           "  d1 line\n"),
     "8: Place {-3} of a LOG axis is not positive, not drawn "},
    {"log_names_on_a_place_not_positive",
     GRAPH("  yaxis log min 1 max 100\n  yplaces 0 1 10\n  ynames a b c\n"
           "  let d1 = x from 1 to 100 step 1\n  d1 line\n"),
     "9: Place {0} of a LOG axis is not positive, not drawn "},
    {"nsubticks_beyond_int", GRAPH("  yaxis nsubticks 1e15\n  let d1 = x from 1 to 9\n  d1 line\n"),
     "4: NSUBTICKS {1e+15} not finite or out of range, using 2147483647 "},
    {"nsubticks_at_the_end_of_int",
     GRAPH("  yaxis nsubticks 2147483647\n  let d1 = x from 1 to 9\n  d1 line\n"),
     "7: too many subticks "},
    {"nticks_beyond_int", GRAPH("  xaxis nticks 1e300\n  let d1 = x from 1 to 9\n  d1 line\n"),
     "4: NTICKS {1e+300} not finite or out of range, using 2147483647 "},
    {"dpoints_beyond_int", GRAPH("  xaxis dpoints -1e300\n  let d1 = x from 1 to 9\n  d1 line\n"),
     "4: DPOINTS {-1e+300} not finite or out of range, using -2147483648 "},
    {"error_bar_dataset_beyond_int", GRAPH("  let d1 = x from 1 to 9\n  d1 line err d1e300\n"),
     "6: Error bar dataset {1e+300} not finite or out of range, using 2147483647 "},
    {"horizontal_error_bar_dataset_beyond_int",
     GRAPH("  let d1 = x from 1 to 9\n  d1 line herr d-1e300\n"),
     "6: Dataset -2147483648 doesn't exist at all"},
    {"chr_code", PAGE "a$ = chr$(300)\n",
     "3: CHR$ code {300} not finite or out of range, using 255 "},
    {"string_positions",
     PAGE "a$ = left$(\"abc\",1e300)+right$(\"abc\",-1e300)+seg$(\"abc\",log(-1),1e300)\n"
          "x = pos(\"abc\",\"b\",-1e300)\n",
     "4: POS position {-1e+300} not finite or out of range, using -2147483648 "},
    {"cvtint_beyond_int", PAGE "x = cvtint(-1e300)\n",
     "3: CVTINT {-1e+300} not finite or out of range, using -2147483648 "},
    {"marker_beyond_16_bits", PAGE "marker 65537\n", "3: Invalid marker number 32767 "},
    {"line_style_beyond_int", PAGE "set lstyle 1e300\naline 3 3\n",
     "3: Line style {1e+300} not finite or out of range, using 2147483647 "},
    // Colour fractions are held to 0 to 1 without a word, as a pen cannot be whiter than white.
    {"grey_beyond_one", PAGE "box 1 1 fill 2\n", ""},
    {"rgb_below_zero", PAGE "set color cvtrgb(-1,0.5,1e300)\naline 3 3\n", ""},
    {"channel_not_a_number", PAGE "x = eof(log(-1))\n",
     "3: Channel number {-nan} not finite or out of range, using 0 "},
    {"channel_beyond_int", PAGE "fclose 1e300\n",
     "3: Channel number {1e+300} not finite or out of range, using 2147483647 "},
    {"character_code_beyond_16_bits", PAGE "text a\\char{99999999999}b\n",
     "3: Character code {1e+11} not finite or out of range, using 65535 "},
    {"defmarker_character_beyond_a_byte", PAGE "defmarker mm psmi 99999999999 0 0 1\nmarker mm\n",
     "3: DEFMARKER character {1e+11} not finite or out of range, using 255 "},
};

#undef PAGE
#undef GRAPH

// Names each test after its row instead of its index, so a single case can be picked with a filter
// and keeps its name when rows are inserted.
INSTANTIATE_TEST_SUITE_P(Sources, NumbersAtTheDevice, testing::ValuesIn(number_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// The sweep is -272 + 2147483649 = 2147483377 degrees, which is 5965231 full turns and 217
// degrees. The start, reduced by whole turns, is -129, and one turn plus the rest gives the end:
// -129 + 360 + 217 = 448. That is the same direction as -272, since both equal 88 modulo 360.
TEST(NumbersReported, AnArcOfManyTurnsKeepsOneTurnAndItsEnd) {
  e2e_result r = run_vux({.args = {"fig.vux"},
                          .files = {{"fig.vux", "size 10 10\namove 5 5\narc 1 -2147483649 -272\n"}},
                          .stdin_text = "n\n"});
  EXPECT_NE(r.file("fig.ps").find("5 5 1 -129 448 arc \n"), std::string::npos) << r.file("fig.ps");
}

// Covers a dash length and a corner point that are valid doubles but too small to write, then sets
// a normal dash length to show that the tiny one leaves nothing behind.
TEST(NumbersReported, NumbersTooSmallForPostScriptAreWrittenAsZero) {
  e2e_result r =
      run_vux({.args = {"fig.vux"},
               .files = {{"fig.vux",
                          "size 10 10\nset dashlen 1e-300\nset lstyle 9\namove 0 0\n"
                          "arcto 1e-320 0 5 1 1\nset dashlen 0.1\nset lstyle 9\naline 1 1\n"}},
               .stdin_text = "n\n"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out.find("\n3: "), std::string::npos) << r.out;
  std::string figure = r.file("fig.ps");
  // Matches the exponents of both tiny numbers in the script, 1e-300 and 1e-320, so neither may
  // reach the figure in that form.
  EXPECT_EQ(figure.find("e-3"), std::string::npos) << figure;
  // The dashes too short to write draw solid; the corner on the current point is two lines.
  EXPECT_NE(
      figure.find("[] 0 setdash \n0 0 m \n0 0 m \n0 0 l \n5 1 l \nstroke \n[0.5 0.4 ] 0 setdash "),
      std::string::npos)
      << figure;
}

TEST(NumbersReported, ALoopOverABadLineReportsItOnce) {
  e2e_result r =
      run_vux({.args = {"fig.vux"},
               .files = {{"fig.vux", "size 10 10\nfor i = 1 to 50\nrline log(-i) 1\nnext i\n"}},
               .stdin_text = "n\n"});
  EXPECT_EQ(r.status, 0);
  std::string message = "3: Number {-nan} not finite or too large for PostScript, not drawn \n";
  size_t first = r.out.find(message);
  // Must stop the test when the message is absent: first would be npos, and first + 1 would wrap
  // to 0 in the search below.
  ASSERT_NE(first, std::string::npos) << r.out;
  // Starting one character past the first match finds a second copy wherever it stands in the
  // output.
  EXPECT_EQ(r.out.find(message, first + 1), std::string::npos) << r.out;
}

}  // namespace
