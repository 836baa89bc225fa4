// Blocks wherever their lines come from: the script, an include file, a big
// file, a subroutine body and a loop body, through the real binary. Each runs
// to its end, draws what the same lines draw in the script (Ghostscript finds
// the ink where it belongs) or gives its message.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <tuple>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

// Ink of one colour: there is some, and all of it lies inside a region (user cm).
struct ink_check {
  rgb colour;
  // The limits are inclusive and usually leave a little room for line width and pixel size: a box
  // from 2 to 3 is checked against 1.95 to 3.05.
  double x_from, x_to, y_from, y_to;
};

// A block kind and what it leaves on the page.
struct block_kind {
  // Becomes part of the test's name, so it must be unique and use only letters, digits and
  // underscores.
  const char* name;
  const char* lines;  // run at the current point (2, 2) of a 10 x 10 page
  // Each entry is checked on its own, so a block can be tested for two colours in two places.
  std::vector<ink_check> ink;
  const char* message;  // every line printed, without its number; "" when none
};

// Found by GoogleTest through overloading; it makes parameters print as their name.
void PrintTo(const block_kind& k, std::ostream* os) { *os << k.name; }

constexpr rgb green{0, 255, 0};

const char* const graph_data = "0 0\n1 1\n2 4\n3 9\n";

// Where a block changes coordinates, the region follows from the current point (2, 2). ROTATE 90
// turns about it: (2, -5) is (0, -7) away, which becomes (7, 0) and lands on (9, 2), so the unit
// box covers x 8 to 9 and y 2 to 3. In "clip" the 3 x 3 red box must be cut to 1 x 1, and the
// green box after the block shows that the clipping has ended. In "axis" the box after the block
// shows that the script goes on past the ignored lines.
const block_kind block_kinds[] = {
    {"text",
     "set color red hei 0.6\nbegin text\nHello\nWorld\nend text\n",
     {{rgb::red, 2, 5, 1, 3.3}},
     ""},
    {"text_width",
     "set color red hei 0.5\nbegin text width 3\nHello world it flows\nend text\n",
     {{rgb::red, 2, 5, 0, 3}},
     ""},
    {"table",
     "set color red hei 0.6\nbegin table\na\tb\nccc  d\nend table\n",
     {{rgb::red, 1.9, 5, 1, 3}},
     ""},
    {"graph",
     "begin graph\nsize 6 6\ndata graph.dat\nd1 line color red\nend graph\n",
     {{rgb::red, 2, 8, 2, 8}},
     ""},
    {"key",
     "begin key\noffset 0.5 0.5\ntext Kee marker fcircle color red\nend key\n",
     {{rgb::red, 3.3, 4.3, 3, 4.1}},
     ""},
    {"box",
     "begin box add 0.2 fill red\nrline 1 1\nend box\n",
     {{rgb::red, 1.75, 3.25, 1.75, 3.25}},
     ""},
    {"name",
     "begin name bx\nrline 1 1\nend name\nmove bx\nbox 0.5 0.5 fill red\n",
     {{rgb::red, 1.95, 2.55, 1.95, 2.55}},
     ""},
    {"path",
     "begin path stroke fill red\nrline 1 0\nrline 0 1\nclosepath\nend path\n",
     {{rgb::red, 1.95, 3.05, 1.95, 3.05}},
     ""},
    {"clip",
     "begin clip\nbegin path clip\nbox 1 1\nend path\nbox 3 3 fill red\nend clip\n"
     "amove 6 6\nbox 1 1 fill green\n",
     {{rgb::red, 1.95, 3.05, 1.95, 3.05}, {green, 5.95, 7.05, 5.95, 7.05}},
     ""},
    {"scale",
     "begin scale 2 2\nbox 1 1 fill red\nend scale\n",
     {{rgb::red, 1.95, 4.05, 1.95, 4.05}},
     ""},
    {"rotate",
     "begin rotate 90\namove 2 -5\nbox 1 1 fill red\nend rotate\n",
     {{rgb::red, 7.95, 9.05, 1.95, 3.05}},
     ""},
    {"translate",
     "begin translate 1 1\nbox 1 1 fill red\nend translate\n",
     {{rgb::red, 2.95, 4.05, 2.95, 4.05}},
     ""},
    {"origin",
     "begin origin\namove 1 1\nbox 1 1 fill red\nend origin\n",
     {{rgb::red, 2.95, 4.05, 2.95, 4.05}},
     ""},
    {"axis",
     "begin xaxis\nmin 0\nend xaxis\nbox 1 1 fill red\n",
     {{rgb::red, 1.95, 3.05, 1.95, 3.05}},
     "An axis block draws nothing, its lines are ignored \n"},
};

enum class source { script, include, bigfile, sub, loop };

// A new source must be added here as well as to the enum, or no test will run it.
constexpr source sources[] = {source::script, source::include, source::bigfile, source::sub,
                              source::loop};

std::string source_name(source s) {
  switch (s) {
    case source::script: return "script";
    case source::include: return "include";
    case source::bigfile: return "bigfile";
    case source::sub: return "sub";
    case source::loop: return "loop";
  }
  // Reached only for a value outside the enum, as each enumerator returns above.
  return "";
}

const std::string page_start = "size 10 10\namove 2 2\n";

// The run of lines reached from s, with the files it needs.
e2e_run run_of(const std::string& lines, source s) {
  // graph.dat goes along with each run, though only the graph block reads it.
  e2e_run run{.args = {"fig"}, .files = {{"graph.dat", graph_data}}, .stdin_closed = true};
  std::string script = page_start;
  switch (s) {
    case source::script: script += lines; break;
    case source::include:
      script += "include part.inc\n";
      run.files["part.inc"] = lines;
      break;
    case source::bigfile:
      script += "bigfile part.big\n";
      run.files["part.big"] = lines;
      break;
    // The body is only stored when the SUB is read; the call after it draws the lines, once.
    case source::sub: script += "sub draw\n" + lines + "end sub\n@draw\n"; break;
    // The move is repeated inside the loop because the lines may leave the current point
    // elsewhere. Without it the second pass could draw outside the expected region.
    case source::loop: script += "for i = 1 to 2\namove 2 2\n" + lines + "next i\n"; break;
  }
  run.files["fig.vux"] = script;
  return run;
}

// What the run printed, without the output file's line, the echoed source
// lines and the line numbers.
std::string plain_messages(const e2e_result& r) {
  std::istringstream in(r.out);
  std::string line, out;
  while (std::getline(in, line)) {
    if (line.empty() || line.rfind("===", 0) == 0 || line.find("Writing output") != line.npos)
      continue;
    // Cuts at the first ": ", which turns "4: Some text" into "Some text". A line without one is
    // kept whole.
    size_t colon = line.find(": ");
    out += (colon == std::string::npos ? line : line.substr(colon + 2)) + "\n";
  }
  return out;
}

std::string repeated(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

class BlockFrom : public testing::TestWithParam<std::tuple<block_kind, source>> {};

TEST_P(BlockFrom, RunsToItsEndAndDrawsWhereItShould) {
  const auto& [kind, from] = GetParam();
  e2e_result r = run_vux(run_of(kind.lines, from));
  ASSERT_EQ(r.status, 0) << r.out << r.err;
  // The loop runs the block twice, so a message it gives must appear twice.
  EXPECT_EQ(plain_messages(r), repeated(kind.message, from == source::loop ? 2 : 1)) << r.out;
  // The output must be the only file written, so a block may leave no temporary file behind.
  EXPECT_EQ(r.written, std::vector<std::string>{"fig.ps"});
  // The skip stands after the console and file checks, so those still count on a machine without
  // Ghostscript.
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output << "\n" << r.file("fig.ps");
  for (const ink_check& c : kind.ink) {
    ink_box ink = ink_of(page, c.colour);
    // This has to stop the test, since the limits of ink that is not there would say nothing.
    ASSERT_TRUE(ink.any) << r.file("fig.ps");
    EXPECT_TRUE(ink.xmin >= c.x_from && ink.xmax <= c.x_to && ink.ymin >= c.y_from &&
                ink.ymax <= c.y_to)
        << "x " << ink.xmin << " to " << ink.xmax << ", y " << ink.ymin << " to " << ink.ymax;
  }
}

// Include files, big files and subroutine bodies run the lines once, as the
// script does.
class BlockAsInScript : public BlockFrom {};

// Compares the complete PostScript text, so it needs no Ghostscript and also catches differences
// too small to show as misplaced ink.
TEST_P(BlockAsInScript, WritesWhatTheSameLinesWriteInTheScript) {
  const auto& [kind, from] = GetParam();
  e2e_result in_script = run_vux(run_of(kind.lines, source::script));
  e2e_result r = run_vux(run_of(kind.lines, from));
  EXPECT_EQ(r.file("fig.ps"), in_script.file("fig.ps"));
}

// Gives names such as "text_width_include", which stay unique because both parts are in them.
std::string case_name(const testing::TestParamInfo<std::tuple<block_kind, source>>& c) {
  return std::string(std::get<0>(c.param).name) + "_" + source_name(std::get<1>(c.param));
}

// Pairs each block with each source: 14 kinds and 5 sources give 70 tests.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockFrom,
                         testing::Combine(testing::ValuesIn(block_kinds),
                                          testing::ValuesIn(sources)),
                         case_name);
// The loop is left out because it draws the block twice, and the script because it would be
// compared with itself.
INSTANTIATE_TEST_SUITE_P(Blocks, BlockAsInScript,
                         testing::Combine(testing::ValuesIn(block_kinds),
                                          testing::Values(source::include, source::bigfile,
                                                          source::sub)),
                         case_name);

}  // namespace

namespace {

// A script and the big files beside it, run with standard input closed.
e2e_result run_with_big_files(const std::string& script,
                              const std::map<std::string, std::string>& files) {
  e2e_run run{.args = {"fig"}, .files = files, .stdin_closed = true};
  // Set after the big files are copied in, so the script always ends up under the name that is
  // run.
  run.files["fig.vux"] = script;
  return run_vux(run);
}

void expect_renders(const e2e_result& r) {
  // Returns instead of skipping, so that the checks the calling test has already made still decide
  // its result.
  if (!ghostscript_available()) return;
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
}

TEST(BigFileBlocks, ATextBlockIsDrawnAndLeavesNoTemporaryFile) {
  e2e_result r = run_with_big_files("size 10 10\namove 2 2\nbigfile b.vux\n",
                                    {{"b.vux", "begin text\nHello\nend text\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(r.written, std::vector<std::string>{"fig.ps"});
  std::string ps = r.file("fig.ps");
  // Text is written letter by letter, so each letter is looked for separately and not the word.
  for (const char* letter : {"(H) s", "(e) s", "(l) s", "(o) s"})
    EXPECT_NE(ps.find(letter), std::string::npos) << letter;
  expect_renders(r);
}

TEST(BigFileBlocks, AFileEndingInsideATextBlockReportsItAndDrawsWhatItHolds) {
  e2e_result r = run_with_big_files("size 10 12\nbigfile open.big\namove 5 9\n",
                                    {{"open.big", "amove 2 2\nbegin text\nrline 1 1\nfoo\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  // Reported on the line that opened the block.
  EXPECT_EQ(messages(r), "=== begin text\n4: END OF FILE while in block type 9 \n");
  std::string ps = r.file("fig.ps");
  // Inside the open block "rline 1 1" and "foo" are text and not commands, so their letters appear
  // on the page.
  EXPECT_NE(ps.find("(r) s"), std::string::npos);
  EXPECT_NE(ps.find("(f) s"), std::string::npos);
  // A move to y = 9 serves as a probe, and probes lists the x values in order. The 5 comes from
  // the script line after the big file, so the run went on.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"5"}));
  expect_renders(r);
}

TEST(BigFileLoops, RepeatAndTheScriptGoesOnAfterThem) {
  e2e_result r = run_with_big_files(
      "size 10 12\nfor j = 0 to 1\nbigfile loop.big\nnext j\namove 9 9\n",
      {{"loop.big", "for i = 1 to 3\namove i+j*4 9\nnext i\nuntil i>4\ni = i+1\nnext\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(messages(r), "");
  // The FOR loop gives 1 to 3 with j = 0 and 5 to 7 with j = 1, as 4 is added. The UNTIL loop
  // makes no probe; it only has to end, or the 9 would never come.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"1", "2", "3", "5", "6", "7", "9"}));
}

TEST(BigFileLoops, ALoopLeftOpenEndsWithItsFile) {
  // Its head line is gone: a later NEXT must not go back to where it was.
  e2e_result r = run_with_big_files(
      "size 10 12\nbigfile open.big\nbigfile next.big\namove 9 9\n",
      {{"open.big", "sub h\nend sub\nfor i = 1 to 2\n"},
       {"next.big", "sub f\nbegin text\nA\nB\nend text\nnext i\nend sub\n@f\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  // The numbers fit a count that goes on from the script's 4 lines: FOR is the third line of its
  // file, 4 + 3 = 7, and NEXT the sixth of the other, 4 + 6 = 10.
  EXPECT_EQ(messages(r),
            "=== for i = 1 to 2\n7: END OF FILE while in FOR loop, NEXT missing \n"
            "=== next i\n10: Next without for\n");
  // Were NEXT to jump back to the lost FOR, the script might not reach this last move, or reach it
  // more than once.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"9"}));
  expect_renders(r);
}

TEST(BigFileSubroutines, AreCalledInTheirFileAndGoneAfterIt) {
  e2e_result r = run_with_big_files(
      "size 10 12\nbigfile def.big\nbigfile use.big\namove 9 9\n",
      {{"def.big",
        "sub mark x\namove x 9\namove 5 5\nbegin text\nm\nend text\nend sub\n@mark 1\n@mark 2\n"},
       {"use.big", "@mark 3\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  // There is no 3: the subroutine went with def.big, so the call from use.big does not run it. The
  // moves to (5, 5) are not probes, as their y is not 9.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"1", "2", "9"}));
  // Only the echo of the refused line is looked for; the wording of the message is left open.
  EXPECT_NE(messages(r).find("=== @mark 3\n"), std::string::npos) << r.out;
  expect_renders(r);
}

TEST(BigFileSubroutines, OneLeftOpenDoesNotHoldTheNextFile) {
  e2e_result r = run_with_big_files(
      "size 10 12\nbigfile open.big\nbigfile next.big\n",
      {{"open.big", "sub g x\n"}, {"next.big", "x = 4\namove x 9\nsub h\nend sub\n@h\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(messages(r), "=== sub g x\n4: END OF FILE while in SUB {G}, END SUB missing \n");
  // The 4 shows that the lines of next.big were run and not swallowed into the body of the open
  // subroutine.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"4"}));
}

TEST(BigFileIncludes, AreReadWhereTheyStand) {
  e2e_result r = run_with_big_files(
      "size 10 12\nbigfile part.big\n",
      {{"part.big", "include part.inc\namove 3 9\n"}, {"part.inc", "amove 1 9\namove 2 9\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(messages(r), "");
  // The order shows that the included lines run at the place of the INCLUDE, before the rest of
  // the big file.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"1", "2", "3"}));
}

TEST(BigFileBlocks, ABigFileInsideALoopOfABigFileKeepsItsOwnLines) {
  e2e_result r = run_with_big_files(
      "size 10 12\nbigfile outer.big\n",
      {{"outer.big", "for i = 1 to 2\namove i 9\nbigfile inner.big\nnext i\n"},
       {"inner.big",
        "amove 5 5\nbegin text\nIn\nend text\nfor j = 1 to 2\nrmove 0.25 0\nnext j\n"}});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(messages(r), "");
  // Both passes of the outer loop run, so NEXT still finds the lines of outer.big after inner.big
  // has been read and has run a loop of its own.
  EXPECT_EQ(probes(r), (std::vector<std::string>{"1", "2"}));
  std::string ps = r.file("fig.ps");
  size_t first = ps.find("(I) s");
  // Must stop the test on failure: npos + 1 wraps to 0, and the search below would start from the
  // beginning.
  ASSERT_NE(first, std::string::npos);
  // A second "I" shows that the text block of inner.big was drawn again on the second pass.
  EXPECT_NE(ps.find("(I) s", first + 1), std::string::npos);
  expect_renders(r);
}

}  // namespace
