// Scripts of drawing and state commands run through the real binary; the
// PostScript text is compared where it is fixed, and pages are rendered.
#include <gtest/gtest.h>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

// Appends the file name after the qualifiers, so {"/EPS"} becomes the arguments /EPS fig. The
// vector is taken by value, so only this call's copy grows. Tests that must answer the compiler
// call run_vux themselves, since standard input is closed here.
e2e_result run_script(const std::string& text, std::vector<std::string> qualifiers = {}) {
  qualifiers.push_back("fig");
  return run_vux({.args = qualifiers, .files = {{"fig.vux", text}}, .stdin_closed = true});
}

const std::string prolog =
    "%%EndComments \n%%EndProlog \ngsave \n \n/f {findfont exch scalefont setfont} bind def \n"
    "/s {show} bind def \n/ps {true charpath} bind def \n/l {lineto} bind def \n"
    "/m {newpath moveto} bind def \nmatrix currentmatrix /originmat exch def \n"
    "/umatrix {originmat matrix concatmatrix setmatrix} def \n \n";

TEST(RoadOfOneScript, WritesTheFixedPostScriptText) {
  e2e_result r = run_script("size 10 8\namove 2 2\nbox 3 2 fill red\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  // The box path comes twice because fill and outline are painted separately, with the colour set
  // back to black between them. Its corners are (2, 2) plus 3 across and 2 up.
  const std::string expected =
      "\x04 \n%!PS-Adobe-1.0 \n%%BoundingBox: -1 -1 284.465 227.772 \n" + prolog +
      " [72 0 0 72 0 0] umatrix \n"
      "  [28.3465 0 0 28.3465 0 0] umatrix \n"
      "  [28.3465 0 0 28.3465 42.5197 28.6299] umatrix \n"
      " % Flipping coord system \n"
      "0 0 m \n"
      " [28.3465 0 0 28.3465 0 0] umatrix \n"
      "  [8.35928e-09 28.3465 -28.3465 8.35928e-09 0 0] umatrix \n"
      "  [8.35928e-09 28.3465 -28.3465 8.35928e-09 42.5197 28.6299] umatrix \n"
      "  [8.35928e-09 28.3465 -28.3465 8.35928e-09 269.291 28.6299] umatrix \n"
      " 0 0 m \n"
      "[] 0 setdash \n0.02 setlinewidth \n0 0 0 setrgbcolor \n0 0 m \n"
      "2 2 m \n"
      " newpath  2 2 moveto 5 2 l 5 4 l 2 4 l closepath \n"
      "1 0 0 setrgbcolor \nfill \n0 0 0 setrgbcolor \nnewpath \n2 2 m \n"
      " newpath  2 2 moveto 5 2 l 5 4 l 2 4 l closepath \nstroke \n2 2 m \n"
      "showpage \ngrestore \n%%Trailer \n\x04 \n";
  EXPECT_EQ(r.file("fig.ps"), expected);
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
}

TEST(RoadOfOneScript, EpsOutputHasTheEpsHeaderAndNoControlD) {
  e2e_result r = run_script("size 10 8\namove 2 2\nbox 3 2 fill red\n", {"/EPS"});
  ASSERT_TRUE(r.has_file("fig.eps"));
  std::string eps = r.file("fig.eps");
  // With position 0, rfind can match only at the start, so the result is 0 exactly when the header
  // and prolog open the file.
  EXPECT_EQ(
      eps.rfind("%!PS-Adobe-2.0 EPSF-2.0 \n%%BoundingBox: -1 -1 284.465 227.772 \n" + prolog, 0),
      0u);
  EXPECT_EQ(eps.find('\x04'), std::string::npos);
  EXPECT_EQ(eps.find("Flipping"), std::string::npos);
  rendered_page page = render_postscript(r.dir / "fig.eps", true);
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(eps_user_colour(page, 3.5, 3), rgb::red);
}

// EXPECT is used because an ASSERT macro returns without a value and does not compile in a
// function that returns a page. Callers go on after a failed render.
rendered_page render(const e2e_result& r) {
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
  return page;
}

TEST(DrawnPages, AFilledBoxWithItsOutline) {
  e2e_result r = run_script("size 10 12\namove 2 2\nbox 3 2 fill red\n");
  rendered_page page = render(r);
  EXPECT_EQ(user_colour(page, 3.5, 3), rgb::red);
  EXPECT_EQ(user_colour(page, 6, 3), rgb::white);
  // x = 2 is the left edge. The outline is stroked after the fill, so black covers red there.
  EXPECT_EQ(user_colour(page, 2, 3), rgb::black);
}

TEST(DrawnPages, ACircleIsCentredAtTheCurrentPoint) {
  e2e_result r = run_script("size 10 12\namove 5 5\ncircle 1 fill blue\nrline 2 0\n");
  rendered_page page = render(r);
  // The probes stay off y = 5, where the rline runs from (5, 5) to (7, 5) over the blue. The
  // farthest are 0.7 from the centre, inside the radius of 1.
  for (auto [x, y] : {std::pair{5.0, 5.3}, {5.6, 5.3}, {4.4, 5.3}, {5.0, 5.7}, {5.0, 4.3}})
    EXPECT_EQ(user_colour(page, x, y), rgb::blue) << x << " " << y;
  EXPECT_EQ(user_colour(page, 5.0, 6.3), rgb::white);
  // The current point is still the centre: the line starts there.
  EXPECT_TRUE(user_ink_near(page, 6.5, 5.0));
}

// The turn is about the current point, so rline 3 0 from (2, 2) ends at (2, 5), not (5, 2). The
// second probe would find ink if ROTATE were ignored.
TEST(DrawnPages, ARotatedLineGoesUpThePage) {
  e2e_result r = run_script("size 10 12\namove 2 2\nrotate 90\nrline 3 0\n");
  rendered_page page = render(r);
  EXPECT_TRUE(user_ink_near(page, 2, 4));
  EXPECT_FALSE(user_ink_near(page, 4, 2));
}

TEST(DrawnPages, WithoutSizeTheFirstDrawingLineOpensATenByTenPage) {
  e2e_result r = run_script("! no size\n\namove 1 1\naline 2 2\n");
  EXPECT_EQ(r.out,
            "=== amove 1 1\n3: No SIZE command at top of graph, assuming 10cm by 10cm\n"
            "\n Writing output to file (fig.ps) \n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("%%BoundingBox: -1 -1 284.465 284.465 \n"), std::string::npos);
  // The AMOVE was not run: the line starts at the origin.
  EXPECT_NE(ps.find("0 0 m \n2 2 l \n"), std::string::npos) << ps;
  EXPECT_EQ(ps.find("1 1 m"), std::string::npos);
}

struct text_case {
  const char* name;
  std::string script;
  std::string expected;  // a piece of the PostScript text
};

// GoogleTest finds this overload by argument-dependent lookup. Without it a failing case would be
// printed as the raw bytes of the struct instead of its name.
void PrintTo(const text_case& c, std::ostream* os) { *os << c.name; }

class CommandText : public testing::TestWithParam<text_case> {};

TEST_P(CommandText, WritesItsPostScript) {
  // A script that starts with its own size line is run as it is, so that each case has one SIZE
  // and not two.
  e2e_result r = run_script((GetParam().script.rfind("size", 0) == 0 ? "" : "size 10 12\n") +
                            GetParam().script);
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(GetParam().expected), std::string::npos) << ps;
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
}

// Offsets count from the current point. A 2 by 1 box with cc at (1, 1) spans 0 to 2 and 0.5 to
// 1.5. In arcto the second offset counts from the first corner, (1, 0) + (0, 1) = (1, 1); in
// rbezier all three count from the start (1, 1). Scaling by 2 keeps (1, 1) in place, so the x
// offset is 42.5197 + 28.3465 - 56.6929, about 14.1732. In cvtrgb, 0.5 becomes 127 / 255 =
// 0.498039.
const text_case command_text_cases[] = {
    {"box justify cc", "amove 1 1\nbox 2 1 justify cc\nrline 1 0\n",
     " newpath  0 0.5 moveto 2 0.5 l 2 1.5 l 0 1.5 l closepath \nstroke \n1 1 m \n"},
    {"arcto rounds a corner", "amove 0 0\narcto 1 0 0 1 0.2\n",
     "0 0 m \n1 0 1 1 0.2 arcto 1 1 l \n"},
    {"lstyle 12.7 is style 12", "set lstyle 12.7\n", "[0.04 0.08 ] 0 setdash \n"},
    {"set with a colour and a width", "set color green lwidth 0.1\n",
     "0 1 0 setrgbcolor \n0.1 setlinewidth \n"},
    {"arc about the current point", "amove 3 3\narc 1 0 90\n", "3 3 1 0 90 arc \n"},
    {"relative bezier", "amove 1 1\nrbezier 1 0 2 1 2 2\n", "1 1 moveto 2 1 3 2 3 3 curveto \n"},
    {"path mode stroke", "amove 1 1\nnewpath\nrline 1 0\nrline 0 1\nclosepath\nstroke\n",
     "gsave \nstroke \ngrestore \n"},
    {"size with box outline", "size 10 12 box\n",
     " newpath  0 0 moveto 10 0 l 10 12 l 0 12 l closepath \nstroke \n"},
    {"scale about the current point", "amove 1 1\nscale 2 2\nrline 1 0\n",
     "  [56.6929 0 0 56.6929 14.1732 0.283465] umatrix \n 1 1 m \n2 1 l \n"},
    {"translate", "translate 1 2\n", "[28.3465 0 0 28.3465 70.8662 85.3229] umatrix \n"},
    // Grey and colour fractions outside 0 to 1 are the nearest end, not wrapped round.
    {"fill above one is white", "amove 1 1\nbox 1 1 fill 2\n", "1 1 1 setrgbcolor \nfill \n"},
    {"fill below zero is black", "amove 1 1\nbox 1 1 fill (-0.01)\n",
     "closepath \n0 0 0 setrgbcolor \nfill \n"},
    {"colour above one is white", "set color (1.2)\n", "1 1 1 setrgbcolor \n"},
    {"colour name of a fraction", "c$ = \"1.5\"\nset color c$\n", "1 1 1 setrgbcolor \n"},
    {"rgb components held to 0 to 1", "set color cvtrgb(1.5,-0.2,0.5)\n",
     "1 0 0.498039 setrgbcolor \n"},
    // Every restore leaves PostScript with the cap, join and matrix of the state.
    {"grestore writes the cap and join it restores",
     "set cap round\ngsave\nset cap butt join bevel\ngrestore\n",
     "2 setlinejoin \n0 0 0 setrgbcolor \n0.02 setlinewidth \n[] 0 setdash \n1 setlinecap \n"
     "0 setlinejoin \n"},
    {"end clip writes the cap and join the state keeps",
     "begin clip\nset cap round join round\nend clip\n",
     "grestore \n0 0 0 setrgbcolor \n0.02 setlinewidth \n[] 0 setdash \n1 setlinecap \n"
     "1 setlinejoin \n"},
    {"end clip writes the transform the state keeps",
     "amove 2 2\nbegin clip\nrotate 90\nend clip\nrline 3 0\n",
     "grestore \n0 0 0 setrgbcolor \n0.02 setlinewidth \n[] 0 setdash \n"
     " [8.35928e-09 28.3465 -28.3465 8.35928e-09 155.906 28.6299] umatrix \n 2 2 m \n5 2 l \n"},
    {"write of a comparison of strings", "amove 1 1\nwrite \"a\"=\"a\" \"cm\"\n",
     "(1) s 1.639 1 m \n(c) s 2.083 1 m \n(m) s 1 1 m \n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandText, testing::ValuesIn(command_text_cases));

TEST(CommandEdges, NinetyNineSavesAreRefusedOnceAndTheRunGoesOn) {
  std::string script = "size 10 12\n";
  for (int i = 0; i < 99; ++i) script += "gsave\n";
  script += "amove 1 1\naline 2 2\n";
  e2e_result r = run_script(script);
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("100: "), std::string::npos) << r.out;
  EXPECT_NE(r.file("fig.ps").find("2 2 l \n"), std::string::npos);
}

// LWIDTH stands second, so its text appears only if the line is read on past HEI.
TEST(CommandEdges, ASetLineAppliesEverySubCommand) {
  e2e_result r = run_script("size 10 12\nset hei 0.5 lwidth 0.2\n");
  EXPECT_NE(r.file("fig.ps").find("0.2 setlinewidth \n"), std::string::npos);
}

TEST(CommandEdges, NoEffectCommandsLeaveTheFigureAlone) {
  e2e_result plain = run_script("size 10 12\namove 1 1\n");
  // The compiler reports them as not implemented; answering n runs them anyway.
  e2e_result with = run_vux({.args = {"fig"},
                             .files = {{"fig.vux",
                                        "size 10 12\namove 1 1\nicon 1 1\npie 1 1 1\n"
                                        "region\nprint 1 1 1 1 1 1\ngoto\nwhile\n"}},
                             .stdin_text = "n"});
  // The whole files are compared, so even a repeated moveto from one of the extra commands would
  // fail the test.
  EXPECT_EQ(with.file("fig.ps"), plain.file("fig.ps"));
}

}  // namespace

namespace {

// Every verb without its operands: the compiler reports them, and running the
// lines anyway (answer n) reports more but never reads past a line's p-code.
TEST(BrokenLines, RunWithoutCrashing) {
  // All lines go into one script, so each runs in the state that the broken lines before it left,
  // open blocks included. Changing the order changes what is tested.
  const char* verbs[] = {"amove 1",   "box",        "circle",
                         "set",       "rline 1",    "aline",
                         "arc 1",     "bezier 1 2", "set hei",
                         "scale",     "rotate",     "translate 1",
                         "size",      "write",      "marker",
                         "join a",    "move",       "postscript",
                         "curve 1",   "fopen",      "x =",
                         "@",         "call",       "begin box add",
                         "end box",   "bigfile",    "begin path fill",
                         "end path",  "sub",        "end sub",
                         "return",    "fread",      "fwrite",
                         "fclose",    "text",       "textdef",
                         "defmarker", "define",     "plotter",
                         "next",      "else",       "end if",
                         "end",       "begin",      "for",
                         "if",        "end if"};
  std::string script = "size 10 12\n";
  for (const char* v : verbs) script += std::string(v) + "\n";
  e2e_result r = run_vux({.args = {"fig"}, .files = {{"fig.vux", script}}, .stdin_text = "n"});
  // The reported errors must leave the exit status at 0; a crash would not.
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_TRUE(r.has_file("fig.ps"));
}

}  // namespace

namespace {

// Values far outside any int reach every place that turns them into one.
TEST(HugeValues, AreHeldToTheIntRange) {
  // 1e308 is still a finite double, but an int ends at 2147483647. Converting such a value
  // directly is undefined in C++, so it has to be limited first. Negative values and a reversed
  // range in seg$ are tried as well.
  const std::string script =
      "size 0 1e308\nset lstyle 1e308\namove 1e308 -1e308\nrline 1 1\nmarker 1e308\n"
      "x = cvtint(1e300)\ny$ = chr$(1e300)\nz$ = seg$(\"abc\",1e300,-1e300)\n"
      "w$ = left$(\"abc\",1e300)\nv = pos(\"abc\",\"b\",1e300)\nset font 1e308\nset hei 1e308\n"
      "set lwidth 1e308\nset color cvtgrey(1e308)\nset color cvtrgb(1e308,-1e308,5)\n"
      "fclose 1e308\nrotate 1e308\nscale 1e308 1e-308\ncircle 1e308\nu$ = num$(1e308)\n";
  e2e_result r = run_vux({.args = {"fig"}, .files = {{"fig.vux", script}}, .stdin_text = "n"});
  EXPECT_EQ(r.status, 0) << r.err;
  // These are the words the undefined behaviour sanitizer puts in its reports, so the check has
  // effect in a build that uses it.
  EXPECT_EQ(r.err.find("runtime error"), std::string::npos) << r.err;
  // The zero width makes SIZE report both numbers, which shows the height of 1e308 held to the
  // largest int.
  EXPECT_NE(r.out.find("G_OPEN, Width or height was zero w=0, h=2147483647\n"), std::string::npos)
      << r.out;
}

}  // namespace
