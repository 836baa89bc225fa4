// Begin and end blocks run through the real binary: the PostScript they write,
// the pages Ghostscript renders from it, and their messages.
#include <gtest/gtest.h>

#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

using values = std::vector<std::string>;

rendered_page render(const e2e_result& r) {
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
  return page;
}

// The PostScript of a box outline as the device writes it.
std::string outline(const std::string& x1, const std::string& y1, const std::string& x2,
                    const std::string& y2) {
  return " newpath  " + x1 + " " + y1 + " moveto " + x2 + " " + y1 + " l " + x2 + " " + y2 + " l " +
         x1 + " " + y2 + " l closepath \nstroke \n";
}

// ---- Box and name blocks ----

TEST(BoxBlock, AMarginOfAPointOneAroundALine) {
  e2e_result r = run_body("amove 1 1\nbegin box add 0.1\naline 2 2\nend box\nrline 1 0\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  // The outline is drawn after the contents; the current point is where it was.
  EXPECT_NE(ps.find("1 1 m \n2 2 l \nstroke \n" + outline("0.9", "0.9", "2.1", "2.1") + "2 2 m \n"),
            std::string::npos)
      << ps;
  EXPECT_NE(ps.find("2 2 m \n3 2 l \n"), std::string::npos) << ps;
  rendered_page page = render(r);
  EXPECT_TRUE(user_ink_near(page, 0.9, 1.5));
  EXPECT_TRUE(user_ink_near(page, 1.5, 2.1));
  EXPECT_FALSE(user_ink_near(page, 0.5, 1.5));
}

TEST(BoxBlock, TheEnclosingBoundsCoverTheInnerContentsAndWhatCameBefore) {
  // The outer box: (0, 0) drawn before the inner block, (2, 2) inside it.
  e2e_result r = run_body(
      "begin box\namove 0 0\naline 0.5 0.5\nbegin box add 0.1 nostroke\namove 1 1\naline 2 2\nend "
      "box\nend box\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(outline("0", "0", "2", "2")), std::string::npos) << ps;
  EXPECT_EQ(ps.find("0.9 0.9 moveto"), std::string::npos) << ps;
}

TEST(BoxBlock, AFilledBoxIsPaintedAfterItsContents) {
  e2e_result r =
      run_body("amove 2 2\nbegin box add 0.5 fill red\nbox 1 1 fill blue\naline 3 3\nend box\n");
  rendered_page page = render(r);
  // The fill of the block covers the blue box drawn inside it.
  EXPECT_EQ(user_colour(page, 2.5, 2.2), rgb::red);
  EXPECT_EQ(user_colour(page, 1.7, 1.7), rgb::red);
  EXPECT_EQ(user_colour(page, 1.2, 1.2), rgb::white);
}

TEST(BoxBlock, AnEmptyBoxDrawsNothingAndClosesItsLevel) {
  e2e_result plain = run_body("amove 1 1\n");
  e2e_result r = run_body("amove 1 1\nbegin box add 1\nend box\nend box\n");
  EXPECT_EQ(messages(r), "=== end box\n5: Too many end boxes \n");
  EXPECT_EQ(r.file("fig.ps"), plain.file("fig.ps"));
}

TEST(BoxBlock, ANameBlockDrawsNoOutline) {
  e2e_result r = run_body("amove 1 1\nbegin name thing\naline 2 2\nend name\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("1 1 m \n2 2 l \nstroke \n2 2 m \nshowpage"), std::string::npos) << ps;
}

TEST(BoxBlock, ATenthLevelIsRefusedAndItsEndPairsWithIt) {
  std::string body = "amove 1 1\n";
  for (int k = 0; k < 10; ++k) body += "begin box add " + std::to_string(k) + "\n";
  body += "aline 2 2\n";
  for (int k = 0; k < 10; ++k) body += "end box\n";
  body += "end box\n";
  e2e_result r = run_body(body);
  EXPECT_EQ(messages(r),
            "=== begin box add 9\n12: Too many nested boxes, BEGIN BOX ignored (limit 9) \n"
            "=== end box\n24: Too many end boxes \n");
  std::string ps = r.file("fig.ps");
  // Nine outlines, the innermost (margin 8) first; none for the refused level.
  EXPECT_NE(ps.find(outline("-7", "-7", "10", "10")), std::string::npos) << ps;
  EXPECT_NE(ps.find(outline("1", "1", "2", "2")), std::string::npos) << ps;
  EXPECT_EQ(ps.find(outline("-8", "-8", "11", "11")), std::string::npos) << ps;
}

// ---- Path blocks ----

TEST(PathBlock, StrokeAndFillAtEndPathAndBackToTheStartPoint) {
  e2e_result r = run_body(
      "amove 1 1\nbegin path stroke fill red\nrline 2 0\nrline 0 2\nrline -2 0\nclosepath\nend "
      "path\n"
      "rline 0 -1\n");
  EXPECT_EQ(messages(r), "");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(" newpath 1 1 moveto \n3 1 l \n3 3 l \n1 3 l \nclosepath \ngsave \n1 0 0 "
                    "setrgbcolor \nfill \n"),
            std::string::npos)
      << ps;
  EXPECT_NE(ps.find("gsave \nstroke \ngrestore \n"), std::string::npos) << ps;
  EXPECT_NE(ps.find("1 1 m \n1 0 l \n"), std::string::npos) << ps;
  rendered_page page = render(r);
  EXPECT_EQ(user_colour(page, 2, 2), rgb::red);
  EXPECT_TRUE(user_ink_near(page, 3, 2));
  EXPECT_TRUE(user_ink_near(page, 1, 0.5));
}

TEST(PathBlock, EndPathWithoutBeginIsReported) {
  e2e_result r = run_body("amove 1 1\nend path\naline 2 2\n");
  EXPECT_EQ(messages(r), "=== end path\n3: Too many end path's \n");
  // Path mode stayed off: the line is drawn at once.
  EXPECT_NE(r.file("fig.ps").find("1 1 m \n2 2 l \nstroke \n"), std::string::npos);
}

TEST(PathBlock, AFourthLevelIsRefusedAndItsEndPairsWithIt) {
  e2e_result r = run_body(
      "begin path\nbegin path\nbegin path\nbegin path stroke\nend path\nend path\nend path\nend "
      "path\n"
      "end path\n");
  EXPECT_EQ(messages(r),
            "=== begin path stroke\n5: Too many nested paths, BEGIN PATH ignored (limit 3) \n"
            "=== end path\n10: Too many end path's \n");
  EXPECT_EQ(r.file("fig.ps").find("\nstroke \n"), std::string::npos);
}

TEST(ClipBlock, OnlyTheClippedRegionIsPaintedAndTheClipEnds) {
  e2e_result r = run_body(
      "begin clip\namove 1 1\nbegin path clip\nrline 3 0\nrline 0 3\nrline -3 0\nclosepath\nend "
      "path\n"
      "amove 0 0\nbox 6 6 fill blue nostroke\nend clip\namove 0 7\nbox 2 2 fill red nostroke\n");
  EXPECT_EQ(messages(r), "");
  rendered_page page = render(r);
  EXPECT_EQ(user_colour(page, 2.5, 2.5), rgb::blue);
  EXPECT_EQ(user_colour(page, 1.2, 3.8), rgb::blue);
  EXPECT_EQ(user_colour(page, 0.5, 0.5), rgb::white);
  EXPECT_EQ(user_colour(page, 5, 5), rgb::white);
  EXPECT_EQ(user_colour(page, 2.5, 4.5), rgb::white);
  // After END CLIP the whole page can be painted again.
  EXPECT_EQ(user_colour(page, 1, 8), rgb::red);
}

// ---- Transform blocks ----

TEST(TransformBlock, OriginMovesZeroToTheCurrentPointUntilItsEnd) {
  e2e_result r =
      run_body("amove 3 4\nbegin origin\namove 0 0\naline 1 0\nend origin\namove 0 0\naline 0 1\n");
  EXPECT_EQ(messages(r), "");
  rendered_page page = render(r);
  EXPECT_TRUE(user_ink_near(page, 3.5, 4));
  EXPECT_FALSE(user_ink_near(page, 0.5, 0));
  EXPECT_TRUE(user_ink_near(page, 0, 0.5));
  EXPECT_FALSE(user_ink_near(page, 3, 4.5));
}

TEST(TransformBlock, TranslateKeepsTheUserCoordinatesOfTheCurrentPoint) {
  e2e_result r = run_body("amove 2 2\nbegin translate 1 0\nrline 1 0\nend translate\n");
  rendered_page page = render(r);
  EXPECT_TRUE(user_ink_near(page, 3.5, 2));
  EXPECT_FALSE(user_ink_near(page, 2.5, 2));
}

TEST(TransformBlock, RotateAndScaleLastToTheirEnd) {
  e2e_result r = run_body(
      "amove 2 2\nbegin rotate 90\nrline 2 0\nend rotate\namove 5 2\nbegin scale 2 2\nrline 1 "
      "0\nend scale\n"
      "amove 5 6\nrline 1 0\n");
  EXPECT_EQ(messages(r), "");
  rendered_page page = render(r);
  EXPECT_TRUE(user_ink_near(page, 2, 3.5));
  EXPECT_FALSE(user_ink_near(page, 3.5, 2));
  EXPECT_TRUE(user_ink_near(page, 6.5, 2));
  EXPECT_TRUE(user_ink_near(page, 5.5, 6));
  EXPECT_FALSE(user_ink_near(page, 6.5, 6));
}

// ---- Blocks whose lines another module reads ----

struct skipped_case {
  const char* name;
  std::string block;    // the block's BEGIN line, its lines and its END line
  std::string printed;  // what the block reports
};

void PrintTo(const skipped_case& c, std::ostream* os) { *os << c.name; }

class BlockLines : public testing::TestWithParam<skipped_case> {};

TEST_P(BlockLines, ArePassedOverUpToTheirEnd) {
  e2e_result r = run_body("amove 1 9\n" + GetParam().block + "amove 2 9\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), GetParam().printed);
  EXPECT_EQ(probes(r), (values{"1", "2"}));
}

const skipped_case skipped_cases[] = {
    // The graph is drawn at the current point, away from y = 9; its dataset has no points.
    {"graph", "amove 1 1\nbegin graph\nsize 4 4\nxaxis min 0\n! amove 5 9\nd1 line\n\nend graph\n",
     "=== end graph\n10: You must specify in a DN command wether to draw LINES, or MARKERS\n"
     "10: e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n"},
    // Text and table lines are typeset at the current point: away from y = 9.
    {"text", "amove 1 5\nbegin text width 3\namove 5 9\nnext\nend text\n"},
    {"table", "amove 1 5\nbegin table\namove 5 9\nend table\n"},
    // A key whose first line names an entry sub-command before any row draws
    // nothing, and its other lines are passed over too.
    {"key", "begin key\nhei 0.3 text A\namove 5 9\nend box\nend key\n"},
    // An axis block has nothing to draw outside a graph; its END line is not
    // run as a command of its own.
    {"axis", "begin xaxis\namove 5 9\nend xaxis\n",
     "=== begin xaxis\n3: An axis block draws nothing, its lines are ignored \n"},
    {"y2axis", "begin y2axis\nend y2axis\n",
     "=== begin y2axis\n3: An axis block draws nothing, its lines are ignored \n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, BlockLines, testing::ValuesIn(skipped_cases));

// The graph module reads its lines as graph sub-commands: a command line
// inside is reported there, not run, and flow lines do not act.
TEST(GraphBlockLines, AreReadAsSubCommandsUpToTheirEnd) {
  // The graph itself is drawn at (1, 1), away from the probes at y = 9.
  e2e_result r = run_body(
      "amove 1 9\namove 1 1\nbegin graph\namove 5 9\nend if\nnext\nend graph\namove 2 9\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(messages(r),
            "=== amove 5 9\n5: Unrecognised graph sub command {AMOVE} 1 \n"
            " === end if\n6: Unrecognised graph sub command {END} 1 \n"
            " === next\n7: Unrecognised graph sub command {NEXT} 1 \n"
            " === end graph\n8: You must specify in a DN command wether to draw LINES, or MARKERS\n"
            "8: e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n");
  EXPECT_EQ(probes(r), (values{"1", "2"}));
}

TEST(BlockLinesInLoops, AGraphInsideALoopIsReadEachTime) {
  e2e_result r =
      run_body("for i = 1 to 2\namove 0 0\nbegin graph\namove 5 9\nend graph\namove i 9\nnext i\n");
  const std::string reminder =
      "6: You must specify in a DN command wether to draw LINES, or MARKERS\n"
      "6: e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n";
  const std::string once =
      "=== amove 5 9\n5: Unrecognised graph sub command {AMOVE} 1 \n === end graph\n" + reminder;
  EXPECT_EQ(messages(r), once + once);
  EXPECT_EQ(probes(r), (values{"1", "2"}));
}

// ---- Messages of BEGIN and END types without a run-time meaning ----

TEST(BlockMessages, OddBeginsAndEndsAreReportedAndTheRunGoesOn) {
  e2e_result r =
      run_body("begin if\nbegin curve\nbegin until\nend graph\nend sub\namove 1 9\n", "n");
  std::string out = messages(r);
  for (const char* text : {"2: odd begin 6\n", "3: Error, illegal begin option 15 \n",
                           "4: Error, illegal begin option 20 \n", "5: Not a valid end 10 \n",
                           "6: Not a valid end 7 \n"})
    EXPECT_NE(out.find(text), std::string::npos) << text << out;
  EXPECT_EQ(probes(r), values{"1"});
}

}  // namespace
