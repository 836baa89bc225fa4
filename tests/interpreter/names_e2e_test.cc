// Named boxes and points, joins, arrow heads and included EPS files, run
// through the real binary and rendered.
#include <gtest/gtest.h>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

// Extra files, such as an EPS to include, are passed by name beside the script; an entry called
// fig.vux would be overwritten.
e2e_result run_script(const std::string& text, std::map<std::string, std::string> files = {}) {
  files["fig.vux"] = text;
  return run_vux({.args = {"fig"}, .files = files, .stdin_closed = true});
}

const std::string two_boxes = "size 10 12\namove 1 0\nbox 1 1 name a\namove 5 0\nbox 1 1 name b\n";

// The line runs at the boxes' middle height from a's right edge, x = 2, to b's left edge, x = 5.
// The head's sides are 0.5 long at 10 degrees to the line: 5 - 0.5 cos 10 = 4.5076 and 0.5 sin 10
// = 0.0868 up and down. The shaft stops at the head's base.
TEST(JoinLines, AnArrowBetweenTwoBoxesMeetsTheirEdgesWithAFilledHead) {
  e2e_result r = run_script(two_boxes + "join a -> b\n");
  ASSERT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(
      ps.find("2 0.5 m \n newpath 4.5076 0.413176 moveto \n4.5076 0.413176 moveto \n"
              "5 0.5 l \n4.5076 0.586824 l \nclosepath \ngsave \n0 0 0 setrgbcolor \nfill \n"),
      std::string::npos)
      << ps;
  EXPECT_NE(ps.find("4.5076 0.5 l \nstroke \n"), std::string::npos);
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(user_colour(page, 4.85, 0.5), rgb::black);  // inside the head
  EXPECT_EQ(user_colour(page, 3.5, 0.8), rgb::white);
}

// Circle c is known as the square (1, 2) to (3, 4), and d as (6, 2) to (8, 4). With .c the line
// leaves the circle itself: towards d's top centre (7, 4) the direction is (5, 1) / 5.099, which
// gives (2 + 0.98058, 3 + 0.19612).
TEST(JoinLines, ANamedCircleIsKnownByTheSquareAroundIt) {
  e2e_result r = run_script(
      "size 10 12\namove 2 3\ncircle 1 name c\namove 7 3\ncircle 1 fill blue name d\n"
      "join c -> d\njoin c.c - d.tc\nmove c\nrline 0.5 0\n");
  ASSERT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  std::string ps = r.file("fig.ps");
  // From the edge of one square to the other's, the head at the second.
  EXPECT_NE(ps.find("3 3 m \n newpath 5.5076 2.91318 moveto \n5.5076 2.91318 moveto \n6 3 l \n"),
            std::string::npos)
      << ps;
  EXPECT_NE(ps.find("5.5076 3 l \nstroke \n"), std::string::npos);
  // .C ends on the circle; MOVE goes to the square's lower left corner.
  EXPECT_NE(ps.find("2.98058 3.19612 m \n2.98058 3.19612 m \n7 4 l \nstroke \n"),
            std::string::npos);
  EXPECT_NE(ps.find("1 2 m \n1.5 2 l \n"), std::string::npos);
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(user_colour(page, 5.85, 3), rgb::black);  // inside the head
  EXPECT_TRUE(user_ink_near(page, 4, 3));             // the shaft between the circles
  EXPECT_EQ(user_colour(page, 7, 3.5), rgb::blue);
  EXPECT_FALSE(user_ink_near(page, 2, 3));  // nothing drawn inside c
}

TEST(JoinLines, CornersNamedBySuffixes) {
  e2e_result r = run_script(two_boxes + "join a.tr - b.bl\n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("2 1 m \n"), std::string::npos) << ps;
  EXPECT_NE(ps.find("5 0 l \n"), std::string::npos);
}

// An .H end takes its height from the other end, so two of them leave the line without one. The
// names are reported in upper case with their suffixes.
TEST(JoinLines, TwoHorizontalEndsAreRefused) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", two_boxes + "join a.h - b.h\n"}},
                          .stdin_closed = true});
  EXPECT_NE(r.out.find("6: Cannot join two .H or .V points {A.H} {B.H} \n"), std::string::npos)
      << r.out;
}

// From b's corner (5, 0) the rline 1 1 ends at (6, 1); from the saved point (3, 3) the rline 0 1
// ends at (3, 4).
TEST(NamedPoints, MoveGoesToTheLowerLeftCornerAndSaveNamesAPoint) {
  e2e_result r =
      run_script(two_boxes + "amove 3 3\nsave p\nmove b\nrline 1 1\nmove p\nrline 0 1\n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("6 1 l \n"), std::string::npos) << ps;
  EXPECT_NE(ps.find("3 4 l \n"), std::string::npos);
}

TEST(NamedPoints, AnUnknownNameIsReported) {
  e2e_result r = run_script("size 10 12\nmove nowhere\n");
  EXPECT_EQ(
      r.out,
      "\n Writing output to file (fig.ps) \n=== move nowhere\n2: Name not defined {NOWHERE} \n");
}

TEST(Arrows, ALineWithAHeadAtItsEnd) {
  e2e_result r = run_script("size 10 12\namove 1 5\naline 4 5 arrow end\n");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The shaft ends at the head's base, about x = 3.51, so black here comes from the filled head.
  EXPECT_EQ(user_colour(page, 3.85, 5), rgb::black);
  EXPECT_EQ(user_colour(page, 3.85, 5.3), rgb::white);
}

const std::string eps_file =
    "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 100 50\n"
    "1 0 0 setrgbcolor 0 0 100 50 rectfill\n%%EOF\n";

// The 100 by 50 picture becomes 5 by 2.5 with its lower left corner at (2, 3), so it covers (2, 3)
// to (7, 5.5). Two probes lie just inside opposite corners, two just beyond the right and top
// edges.
TEST(IncludedEps, IsPlacedAtTheCurrentPointScaledToTheWidth) {
  e2e_result r =
      run_script("size 10 12\namove 2 3\npostscript pic.eps 5 2.5\namove 1 1\nrline 1 0\n",
                 {{"pic.eps", eps_file}});
  ASSERT_EQ(r.status, 0);
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(user_colour(page, 2.2, 3.2), rgb::red);
  EXPECT_EQ(user_colour(page, 6.8, 5.3), rgb::red);
  EXPECT_EQ(user_colour(page, 7.3, 4), rgb::white);
  EXPECT_EQ(user_colour(page, 4, 5.8), rgb::white);
}

// The file has no bounding box line. After the report the output must equal that of a script
// without the command, so nothing of the include may be written before the file is accepted.
TEST(IncludedEps, AnInvalidFileIsReportedAndLeavesNothing) {
  e2e_result plain = run_script("size 10 12\namove 2 3\n");
  e2e_result bad = run_script("size 10 12\namove 2 3\npostscript pic.eps 5 2.5\n",
                              {{"pic.eps", "%!PS\nno box here\n"}});
  EXPECT_NE(bad.out.find("3: Invalid EPS file\n"), std::string::npos) << bad.out;
  EXPECT_EQ(bad.file("fig.ps"), plain.file("fig.ps"));
}

}  // namespace

namespace {

// Scaled by 2 about the origin, the corner (1, 1) lies at (2, 2) once the block has ended, and
// MOVE must go there.
TEST(NamedBlocks, ABoxNamedInsideAScaleIsFoundAfterIt) {
  e2e_result r = run_script(
      "size 10 12\nbegin scale 2 2\namove 1 1\nbox 1 1 name a\nend scale\n"
      "move a\nrline 1 0\n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("2 2 m \n3 2 l \n"), std::string::npos) << ps;
}

TEST(NamedBlocks, ANameBlockNamesWhatWasDrawnInside) {
  e2e_result r = run_script(
      "size 10 12\nbegin name b\namove 5 5\nrline 1 1\nend name\n"
      "amove 1 1\nmove b\nrline 0.5 0\n");
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("5 5 m \n5.5 5 l \n"), std::string::npos) << ps;
}

}  // namespace

namespace {

// The loop draws 6000 short lines first, so the figure is already long when it is named as its own
// include. The size limit would catch a file that keeps growing by copying itself.
TEST(IncludedEps, TheFigureBeingWrittenIsNotPlacedIntoItself) {
  e2e_result r = run_script(
      "size 10 12\namove 1 1\nfor i = 1 to 6000\nrmove 0.0001 0\nrline 0 0.001\nnext i\n"
      "postscript fig.ps 5 5\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("Invalid EPS file\n"), std::string::npos) << r.out.substr(0, 300);
  EXPECT_LT(r.file("fig.ps").size(), 2000000u);
}

}  // namespace
