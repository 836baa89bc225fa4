/*
 * Checks named boxes and the lines drawn between them, from the name table up to rendered arrow
 * heads. Boxes are registered and looked up under changing transforms, then the point and edge
 * calculations are tried on plain values, and then whole joins and arrowed lines are compared with
 * the PostScript they write. The name table and the graphics state are global, so tests reset
 * them. Text is compared from the last mark() on, which therefore has to follow the set-up, while
 * messages are read from captured standard output.
 */
#include "interpreter/names.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string_view>

#include "graphics/gstate.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "harness/render.h"

namespace {

// The table is emptied both before and after a test, because a name left over would change the
// counts and the lookups of the next one.
class Names : public page_test {
 protected:
  void SetUp() override {
    page_test::SetUp();
    names_reset();
  }
  void TearDown() override {
    names_reset();
    page_test::TearDown();
  }
  // A page with the boxes A (0, 0)-(2, 1) and B (5, 0)-(7, 1), heads 0.2 long.
  void open_two_boxes() {
    open_page();
    g_set_hei(0.4);
    name_register("A", 0, 0, 2, 1);
    name_register("B", 5, 0, 7, 1);
    mark();
  }
  // Returns the messages that the join prints; the drawing itself is read with since_mark(). With
  // can_fillpath false the heads are stroked lines instead of filled shapes.
  static std::string join(const std::string& a, int type, const std::string& b,
                          bool can_fillpath = true) {
    return capture_stdout([&] { name_join(a, type, b, can_fillpath); });
  }
  static plane_point current_point() {
    plane_point p;
    g_get_xy(p.x, p.y);
    return p;
  }
};

// Transforms round at about 1e-9 (rotations use pi to ten digits).
void expect_box(const name_box& box, double x1, double y1, double x2, double y2) {
  EXPECT_NEAR(box.x1, x1, 1e-8);
  EXPECT_NEAR(box.y1, y1, 1e-8);
  EXPECT_NEAR(box.x2, x2, 1e-8);
  EXPECT_NEAR(box.y2, y2, 1e-8);
}

// ---- The name table

TEST_F(Names, NamesAreStoredInUpperCaseAndLookedUpExactly) {
  open_page();
  // The corners are given out of order on purpose: x from 2 to 0 must come back as 0 to 2.
  name_register("box1", 2, 1, 0, 3);
  ASSERT_EQ(names.count, 1);
  EXPECT_EQ(names.entries[0].name, "BOX1");
  name_box box;
  EXPECT_EQ(capture_stdout([&] { EXPECT_TRUE(name_lookup("BOX1", box)); }), "");
  expect_box(box, 0, 1, 2, 3);
  // Only registering changes the case. A lookup compares the name as given, so its callers must
  // pass upper case.
  EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(name_lookup("box1", box)); }),
            "0: Name not defined {box1} \n");
}

TEST_F(Names, ANameRegisteredAgainGetsTheNewBox) {
  open_page();
  name_register("A", 0, 0, 1, 1);
  name_register("a", 3, 4, 5, 6);
  EXPECT_EQ(names.count, 1);
  name_box box;
  ASSERT_TRUE(name_lookup("A", box));
  expect_box(box, 3, 4, 5, 6);
}

// The loop fills the table without a message and the next new name is refused. Registering n5
// again still works because it reuses the entry of N5 and needs no free place.
TEST_F(Names, AFortiethNameIsRefusedButKnownNamesStillChange) {
  open_page();
  std::string shown = capture_stdout([] {
    for (int i = 0; i < max_names; ++i) name_register("N" + std::to_string(i), i, 0, i + 1, 1);
  });
  EXPECT_EQ(shown, "");
  EXPECT_EQ(names.count, 39);
  EXPECT_EQ(capture_stdout([] { name_register("EXTRA", 0, 0, 1, 1); }),
            "0: Too many names in vux file, reuse them\n");
  EXPECT_EQ(names.count, 39);
  name_box box;
  EXPECT_EQ(capture_stdout([&] { EXPECT_FALSE(name_lookup("EXTRA", box)); }),
            "0: Name not defined {EXTRA} \n");
  EXPECT_EQ(capture_stdout([] { name_register("n5", 8, 8, 9, 9); }), "");
  ASSERT_TRUE(name_lookup("N5", box));
  expect_box(box, 8, 8, 9, 9);
}

// A lookup answers in the coordinates in force when it is made. Inside the scale the box is (1, 1)
// to (2, 2); after the restore the same place on the page is (2, 2) to (4, 4).
TEST_F(Names, ABoxNamedInsideAScaleIsFoundInTheCoordinatesOfLaterLines) {
  open_page();
  g_move(0, 0);
  g_gsave();
  g_scale(2, 2);
  name_register("S", 1, 1, 2, 2);
  name_box inside;
  ASSERT_TRUE(name_lookup("S", inside));
  expect_box(inside, 1, 1, 2, 2);
  g_grestore();
  name_box after;
  ASSERT_TRUE(name_lookup("S", after));
  expect_box(after, 2, 2, 4, 4);
}

// Half a turn sends (1, 1) and (2, 3) to (-1, -1) and (-2, -3), so the corners change places and
// have to be sorted again. The stored box must be in order as well.
TEST_F(Names, ABoxNamedInsideARotationIsOrderedWhenFound) {
  open_page();
  g_move(0, 0);
  g_gsave();
  g_rotate(180);
  name_register("R", 1, 1, 2, 3);
  g_grestore();
  name_box box;
  ASSERT_TRUE(name_lookup("R", box));
  expect_box(box, -2, -3, -1, -1);
  EXPECT_LE(names.entries[0].box.x1, names.entries[0].box.x2);
  EXPECT_LE(names.entries[0].box.y1, names.entries[0].box.y2);
}

TEST_F(Names, SaveNamesThePointAndMoveGoesBackToIt) {
  open_page();
  g_move(3, 3);
  name_save("p");
  g_move(7, 1);
  EXPECT_EQ(capture_stdout([] { name_move("P"); }), "");
  plane_point p = current_point();
  EXPECT_NEAR(p.x, 3, 1e-9);
  EXPECT_NEAR(p.y, 3, 1e-9);
}

TEST_F(Names, MoveGoesToTheLowerLeftCornerAndStaysForAnUnknownName) {
  open_page();
  name_register("BOX", 4, 5, 2, 1);
  EXPECT_EQ(capture_stdout([] { name_move("BOX"); }), "");
  plane_point p = current_point();
  EXPECT_NEAR(p.x, 2, 1e-9);
  EXPECT_NEAR(p.y, 1, 1e-9);
  mark();
  // A failed move must write nothing and keep the current point, which the marked text and the
  // second reading check.
  EXPECT_EQ(capture_stdout([] { name_move("NONE"); }), "0: Name not defined {NONE} \n");
  EXPECT_EQ(since_mark(), "");
  p = current_point();
  EXPECT_NEAR(p.x, 2, 1e-9);
  EXPECT_NEAR(p.y, 1, 1e-9);
}

// ---- Points and edges of boxes

struct point_case {
  int code;
  plane_point start;
  double x, y;
};

// In the hexadecimal codes the last digit picks y and the one before it x: 0 is the low side, 1
// the middle, 2 the high side. So 0x12 is middle x, top y: (3, 4); the extra 0x100 in 0x110
// changes nothing. The vertical code keeps the start's x and holds y to the box, so (9, 0) becomes
// (9, 2); the horizontal code does the reverse. Only these two use the start.
TEST(JoinPoint, CodesNamePointsOfTheBox) {
  const name_box box{1, 2, 5, 4};
  const point_case cases[] = {
      {0x00, {}, 1, 2},
      {0x22, {}, 5, 4},
      {0x11, {}, 3, 3},
      {0x12, {}, 3, 4},
      {0x21, {}, 5, 3},
      {0x110, {}, 3, 2},
      {just_box_edge, {}, 3, 3},
      {just_circle, {}, 3, 3},
      {just_vertical, {9, 0}, 9, 2},
      {just_vertical, {9, 3.5}, 9, 3.5},
      {just_vertical, {-1, 7}, -1, 4},
      {just_horizontal, {0, 9}, 1, 9},
      {just_horizontal, {6, 9}, 5, 9},
      {just_horizontal, {2.5, -3}, 2.5, -3},
  };
  for (const point_case& c : cases) {
    plane_point p = c.start;
    join_point(c.code, p, box);
    EXPECT_EQ(p.x, c.x) << std::hex << c.code;
    EXPECT_EQ(p.y, c.y) << std::hex << c.code;
  }
}

struct edge_case {
  const char* label;
  int code;
  name_box box;
  plane_point p, other;
  double x, y;
};

// The point p moves from the centre towards the other end until it meets the edge. For the 4 by 1
// box and the other end (4, 4.5), the line climbs 4 for every 2 across; the top is 0.5 up, so it
// is met 0.25 across, at (2.25, 1). Codes for a corner or a vertical end leave p where it is, and
// so does a box without size.
TEST(JoinEdge, TheLineFromTheOtherPointEndsOnTheEdge) {
  const edge_case cases[] = {
      {"box, from the right", just_box_edge, {0, 0, 2, 1}, {1, 0.5}, {6, 0.5}, 2, 0.5},
      {"box, from the left", just_box_edge, {5, 0, 7, 1}, {6, 0.5}, {2, 0.5}, 5, 0.5},
      {"box, from above", just_box_edge, {0, 0, 2, 1}, {1, 0.5}, {1, 5}, 1, 1},
      {"box, corner", just_box_edge, {0, 0, 2, 2}, {1, 1}, {5, 5}, 2, 2},
      {"box, steep, top edge", just_box_edge, {0, 0, 4, 1}, {2, 0.5}, {4, 4.5}, 2.25, 1},
      {"box, steep leftwards", just_box_edge, {0, 0, 4, 1}, {2, 0.5}, {0, 4.5}, 1.75, 1},
      {"box, flat leftwards", just_box_edge, {0, 0, 4, 1}, {2, 0.5}, {-2, 1}, 0, 0.75},
      {"box, from below left", just_box_edge, {0, 0, 4, 1}, {2, 0.5}, {-2, -1}, 0.666667, 0},
      {"named point", just_box_edge, {3, 3, 3, 3}, {3, 3}, {0, 0}, 3, 3},
      {"circle", just_circle, {0, 0, 2, 2}, {1, 1}, {5, 5}, 1 + std::sqrt(0.5), 1 + std::sqrt(0.5)},
      {"circle, from the left", just_circle, {5, 0, 7, 2}, {6, 1}, {2, 1}, 5, 1},
      {"corner point", 0x22, {0, 0, 2, 1}, {2, 1}, {5, 0}, 2, 1},
      {"vertical", just_vertical, {0, 0, 2, 1}, {1, 1}, {1, 5}, 1, 1},
  };
  for (const edge_case& c : cases) {
    plane_point p = c.p;
    join_edge(c.code, p, c.other, c.box);
    EXPECT_NEAR(p.x, c.x, 1e-5) << c.label;
    EXPECT_NEAR(p.y, c.y, 1e-5) << c.label;
  }
}

// Two equal points give no direction, so the starting point must come back exactly as it was.
TEST_F(Names, BothEndsAtOnePlaceLeaveThePointAndAreReported) {
  plane_point p{1, 0.5};
  std::string shown = capture_stdout([&] { join_edge(just_box_edge, p, {1, 0.5}, {0, 0, 2, 1}); });
  EXPECT_EQ(shown, "0: Cannot work out angle of zero length vector\n");
  EXPECT_EQ(p.x, 1);
  EXPECT_EQ(p.y, 0.5);
}

// ---- Joins

// The line from (2, 0.5) to (5, 0.5) and a filled head 0.2 long at (5, 0.5).
constexpr char join_a_to_b[] =
    "2 0.5 m \n"
    " newpath 4.80304 0.46527 moveto \n"
    "4.80304 0.46527 moveto \n"
    "5 0.5 l \n"
    "4.80304 0.53473 l \n"
    "closepath \n"
    "gsave \n"
    "0 0 0 setrgbcolor \n"
    "fill \n"
    "0 0 0 setrgbcolor \n"
    "grestore \n"
    " newpath 2 0.5 m \n"
    "2 0.5 m \n"
    "4.80304 0.5 l \n"
    "stroke \n"
    "5 0.5 m \n";

// Text height 0.4 gives head sides of 0.2 at 10 degrees to the line: 5 - 0.2 cos 10 = 4.80304, and
// 0.5 - 0.2 sin 10 = 0.46527. After the shaft, which stops at the base, the current point must go
// on to the tip.
TEST_F(Names, JoinFromTheEdgeOfOneBoxToTheEdgeOfTheOther) {
  open_two_boxes();
  EXPECT_EQ(join("A", join_forward, "B"), "");
  EXPECT_EQ(since_mark(), join_a_to_b);
  plane_point p = current_point();
  EXPECT_NEAR(p.x, 5, 1e-6);
  EXPECT_NEAR(p.y, 0.5, 1e-6);
}

// The line is still drawn from the first object to the second, so the head comes at its start and
// the shaft runs from 4.80304 to 2.
TEST_F(Names, JoinBackwardsPutsTheHeadAtTheFirstObject) {
  open_two_boxes();
  EXPECT_EQ(join("B", join_back, "A"), "");
  std::string out = since_mark();
  EXPECT_EQ(out.rfind("5 0.5 m \n newpath 4.80304 0.46527 moveto \n", 0), 0u) << out;
  EXPECT_NE(out.find(" newpath 4.80304 0.5 m \n4.80304 0.5 m \n2 0.5 l \nstroke \n2 0.5 m \n"),
            std::string::npos)
      << out;
}

TEST_F(Names, JoinBetweenCornersIsAPlainLine) {
  open_two_boxes();
  EXPECT_EQ(join("a.tr", join_plain, "b.bl"), "");
  EXPECT_EQ(since_mark(), "2 1 m \n2 1 m \n5 0 l \n");
}

TEST_F(Names, JoinOfCirclesEndsOnThem) {
  open_page();
  name_register("A", 0, 0, 2, 2);
  name_register("B", 4, 4, 6, 6);
  mark();
  EXPECT_EQ(join("A.C", join_plain, "B.C"), "");
  EXPECT_EQ(since_mark(), "1.70711 1.70711 m \n1.70711 1.70711 m \n4.29289 4.29289 l \n");
}

// The .H end needs the other end's height, so B is worked out first and the line is drawn from B
// to A. The head must follow B to the start of the line.
TEST_F(Names, HorizontalEndGoesSecondAndKeepsItsHead) {
  open_page();
  g_set_hei(0.4);
  name_register("A", 0, 0, 2, 1);
  name_register("B", 5, -2, 7, 3);
  mark();
  // A.H -> B: the line leaves B's edge level with B's centre and runs into A;
  // the head stays at B.
  EXPECT_EQ(join("A.H", join_forward, "B"), "");
  std::string out = since_mark();
  EXPECT_EQ(
      out.rfind("5 0.5 m \n newpath 4.80304 0.46527 moveto \n4.80304 0.46527 moveto \n5 0.5 l \n",
                0),
      0u)
      << out;
  EXPECT_NE(out.find(" newpath 4.80304 0.5 m \n4.80304 0.5 m \n2 0.5 l \nstroke \n2 0.5 m \n"),
            std::string::npos)
      << out;
}

// T.V keeps x = 1 from A's centre and takes the nearest height within T, which is its lower side
// at y = 4.
TEST_F(Names, VerticalEndDropsIntoTheBox) {
  open_page();
  name_register("A", 0, 0, 2, 1);
  name_register("T", -3, 4, 8, 6);
  mark();
  EXPECT_EQ(join("A", join_plain, "T.V"), "");
  EXPECT_EQ(since_mark(), "1 1 m \n1 1 m \n1 4 l \n");
}

// A mixture of .H and .V is refused like two of a kind, and the longer suffix .HO counts as .H.
TEST_F(Names, JoinWithBothEndsHorizontalOrVerticalIsRefused) {
  open_two_boxes();
  EXPECT_EQ(join("A.H", join_forward, "B.V"), "0: Cannot join two .H or .V points {A.H} {B.V} \n");
  EXPECT_EQ(join("a.ho", join_plain, "b.h"), "0: Cannot join two .H or .V points {A.HO} {B.H} \n");
  EXPECT_EQ(since_mark(), "");
}

// Both names are looked up even when the first is unknown, so two wrong names give two messages.
// The suffix is left out of the report.
TEST_F(Names, JoinWithAnUnknownNameDrawsNothing) {
  open_two_boxes();
  EXPECT_EQ(join("A", join_forward, "C.TR"), "0: Name not defined {C} \n");
  EXPECT_EQ(join("X", join_both_ways, "Y"), "0: Name not defined {X} \n0: Name not defined {Y} \n");
  EXPECT_EQ(since_mark(), "");
}

// Each side of a head is a separate line from the tip. There is no filled shape to end at, so the
// shaft runs the whole way from 2 to 5.
TEST_F(Names, JoinWithStrokedHeads) {
  open_two_boxes();
  EXPECT_EQ(join("A", join_both_ways, "B", false), "");
  EXPECT_EQ(since_mark(),
            "2 0.5 m \n"
            // at A: the head points back along the line
            "2 0.5 m \n2.19696 0.53473 l \nstroke \n2 0.5 m \n"
            "2 0.5 m \n2.19696 0.46527 l \nstroke \n2 0.5 m \n"
            "2 0.5 m \n5 0.5 l \n"
            // at B: the same, pointing the other way
            "4.80304 0.46527 l \nstroke \n5 0.5 m \n"
            "5 0.5 m \n4.80304 0.53473 l \nstroke \n5 0.5 m \n");
}

// ---- Arrow heads

struct head_case {
  double line_width, hei;
  double half_angle, length;
};

// The length is the larger of half the text height and line width / 1.5 / sin(half angle). For
// width 0.05 and height 0.4 these are 0.2 and 0.192, so 0.2 holds; for width 0.5 they are 0.2 and
// 0.667. Wider lines also get a blunter head.
TEST(ArrowHead, HalfAngleAndLengthFollowTheLineWidth) {
  const head_case cases[] = {
      {0.05, 0.4, 10, 0.2},
      {0, 0.4, 10, 0.2},  // drawn 0.02 wide
      {0.2, 0.4, 20, 0.2 / 1.5 / std::sin(20 * 3.14159 / 180)},
      {0.5, 0.4, 30, 0.5 / 1.5 / std::sin(30 * 3.14159 / 180)},  // about 0.667
      {0.5, 2, 30, 1},
      {0.05, 0.01, 10, 0.05 / 1.5 / std::sin(10 * 3.14159 / 180)},
  };
  for (const head_case& c : cases) {
    graphics_reset();
    g.lwidth = c.line_width;
    g.hei = c.hei;
    // Only the direction of (0, -3) matters, not its length: the sides measure c.length in each
    // case.
    arrow_head head = arrow_head_points({1, 2}, 0, -3);  // the sides run downwards
    double a = c.half_angle * 3.14159265 / 180;
    EXPECT_NEAR(head.plus.x, 1 + c.length * std::sin(a), 1e-5) << c.line_width;
    EXPECT_NEAR(head.plus.y, 2 - c.length * std::cos(a), 1e-5) << c.line_width;
    EXPECT_NEAR(head.minus.x, 1 - c.length * std::sin(a), 1e-5) << c.line_width;
    EXPECT_NEAR(head.minus.y, 2 - c.length * std::cos(a), 1e-5) << c.line_width;
    EXPECT_NEAR(head.base.x, 1, 1e-8) << c.line_width;
    EXPECT_NEAR(head.base.y, 2 - c.length * std::cos(a), 1e-5) << c.line_width;
  }
  // The last case's width and height would otherwise stay in the global state for later tests.
  graphics_reset();
}

// ALINE from (1, 1) to (4, 1) with heads at both ends, line width 0.05, height 0.4.
constexpr char arrowed_line[] =
    " newpath 1.19696 1.03473 moveto \n"
    "1.19696 1.03473 moveto \n"
    "1 1 l \n"
    "1.19696 0.96527 l \n"
    "closepath \n"
    "3.80304 0.96527 moveto \n"
    "3.80304 0.96527 moveto \n"
    "4 1 l \n"
    "3.80304 1.03473 l \n"
    "closepath \n"
    "gsave \n"
    "1 0 0 setrgbcolor \n"
    "fill \n"
    "1 0 0 setrgbcolor \n"
    "grestore \n"
    // the shaft runs between the heads' bases
    " newpath 1.19696 1 m \n"
    "1.19696 1 m \n"
    "3.80304 1 l \n"
    "stroke \n"
    "4 1 m \n";

TEST_F(Names, ArrowedLineHasFilledHeadsInTheLineColour) {
  open_page();
  g_set_line_width(0.05);
  g_set_hei(0.4);
  g_set_color(0x01FF0000);
  g_move(1, 1);
  mark();
  EXPECT_EQ(capture_stdout([] { line_arrow(4, 1, arrow_start | arrow_end, true); }), "");
  EXPECT_EQ(since_mark(), arrowed_line);
  uint32_t fill;
  g_get_fill(fill);
  EXPECT_EQ(fill, 0x01FF0000u);
  // The heads are built as a path, and path mode has to be off again when the arrow is finished.
  int in_path;
  g_get_path(in_path);
  EXPECT_EQ(in_path, 0);
  plane_point p = current_point();
  EXPECT_EQ(p.x, 4);
  EXPECT_EQ(p.y, 1);
}

// Neither 0 nor 4 holds the start or end bit, so both calls draw just the line and continue from
// the current point.
TEST_F(Names, LineWithoutArrowBitsIsAPlainLine) {
  open_page();
  g_move(1, 1);
  mark();
  line_arrow(4, 2, 0, true);
  line_arrow(5, 2, 4, true);
  EXPECT_EQ(since_mark(), "1 1 m \n4 2 l \n5 2 l \n");
}

TEST_F(Names, ZeroLengthArrowIsReported) {
  open_page();
  g_move(1, 1);
  std::string shown = capture_stdout([] { line_arrow(1, 1, arrow_end, true); });
  EXPECT_EQ(shown,
            "0: Cannot work out angle of zero length vector\n"
            "0: Cannot work out angle of zero length vector\n");
}

// ---- What Ghostscript draws

TEST_F(Names, RenderedArrowHeadIsFilled) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  open_page();
  g_set_line_width(0.1);
  g_set_hei(4);  // heads 2 cm long, 0.35 cm wide at the base on each side
  g_set_color(0x01FF0000);
  g_move(1, 5);
  line_arrow(8, 5, arrow_end, true);
  // The page is closed before rendering so that Ghostscript reads a finished file.
  close_page();
  rendered_page page = render_postscript(output);
  ASSERT_TRUE(page.ok) << page.gs_output;
  auto user = [&](double x, double y) { return user_colour(page, x, y); };
  EXPECT_EQ(user(3, 5), rgb::red);      // the shaft
  EXPECT_EQ(user(3, 5.2), rgb::white);  // beside the shaft
  // Inside the head, 0.3 cm wide on each side at x = 6.3, and well away from
  // both the shaft and the sides: filled, not two strokes.
  EXPECT_EQ(user(6.3, 5.17), rgb::red);
  // The head's half width is 0.3 here and the shaft's is 0.05, so probes 0.17 off the axis miss
  // the shaft and see only the fill.
  EXPECT_EQ(user(6.3, 4.83), rgb::red);
  EXPECT_EQ(user(7, 5.09), rgb::red);
  EXPECT_EQ(user(6.3, 5.45), rgb::white);  // outside the head
  EXPECT_EQ(user(8.2, 5), rgb::white);     // beyond the tip
}

}  // namespace
