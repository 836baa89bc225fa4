#include "graph/graph_bars.h"

#include <gtest/gtest.h>

#include <string>

#include "graph/graph_fixture.h"
#include "graph/graph_state.h"
#include "harness/capture.h"
#include "harness/render.h"

namespace {

// A 10 x 10 page whose graph area fills it: axes 7 cm long from (1.5, 1.5)
// over the window x 0..4, y 0..10, so data (x, y) lies at page
// (1.5 + 1.75 x, 1.5 + 0.7 y).
class BarsAndFills : public graph_test {
 protected:
  void SetUp() override {
    graph_test::SetUp();
    begin();
    graph.graph_win = {0, 4, 0, 10};
  }
  // Runs the block lines, then the fills and bars; what they printed.
  std::string draw(const std::string& block) {
    std::string printed = lines(block);
    return printed + without_echo(capture_stdout([] {
             draw_fills();
             draw_bars();
           }));
  }
  rendered_page render() {
    close_page();
    rendered_page page = render_postscript(output);
    EXPECT_TRUE(page.ok) << page.gs_output;
    return page;
  }
  // The colour under data point (x, y).
  static rgb at(const rendered_page& page, double x, double y) {
    return user_colour(page, 1.5 + 1.75 * x, 1.5 + 0.7 * y);
  }
  static constexpr rgb green{0, 255, 0};
};

TEST_F(BarsAndFills, TwoMembersGetAQuarterWideBarsAndADistanceOf035) {
  write("f.dat", "1 2 3\n2 4 5\n3 6 7\n");
  EXPECT_EQ(draw("data f.dat\nbar d1,d2 fill red,blue\n"), "");
  EXPECT_TRUE(graph.drawn);
  EXPECT_DOUBLE_EQ(graph.bars[1]->width, 0.25);
  EXPECT_DOUBLE_EQ(graph.bars[1]->dist, 0.35);
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  // Around x = 2 the group spans 1.7 to 2.3: red to 1.95, a gap, blue from 2.05.
  EXPECT_EQ(at(page, 1.8, 2), rgb::red);
  EXPECT_EQ(at(page, 2, 2), rgb::white);
  EXPECT_EQ(at(page, 2.2, 2), rgb::blue);
  EXPECT_EQ(at(page, 1.6, 2), rgb::white);
  EXPECT_EQ(at(page, 2.4, 2), rgb::white);
  // Heights 4 and 5.
  EXPECT_EQ(at(page, 1.8, 4.4), rgb::white);
  EXPECT_EQ(at(page, 2.2, 4.6), rgb::blue);
  EXPECT_EQ(at(page, 2.2, 5.4), rgb::white);
}

TEST_F(BarsAndFills, FromStacksABarOnAnotherDatasetAndTheWindowTopCutsIt) {
  write("f.dat", "1 2 5\n2 3 15\n3 1 2\n");
  EXPECT_EQ(draw("data f.dat\nbar d1 fill red\nbar d2 from d1 fill blue\n"), "");
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  EXPECT_EQ(at(page, 1, 1), rgb::red);
  EXPECT_EQ(at(page, 1, 4), rgb::blue);
  EXPECT_EQ(at(page, 1, 5.4), rgb::white);
  // Up to 15, cut at the window's top (10, page 8.5).
  EXPECT_EQ(at(page, 2, 9.5), rgb::blue);
  EXPECT_EQ(user_colour(page, 1.5 + 1.75 * 2, 8.8), rgb::white);
}

struct faces_case {
  const char* options;
  bool top_face;
};

class BarFaces : public BarsAndFills, public testing::WithParamInterface<faces_case> {};

TEST_P(BarFaces, ThreeDAddsASideFaceAndATopFaceUnlessNotop) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  write("f.dat", "1 5\n");
  std::string block = std::string("data f.dat\nbar d1 width 1.6 fill red side green top blue ") +
                      GetParam().options + "\n";
  EXPECT_EQ(draw(block), "");
  rendered_page page = render();
  // The front runs from x 0.2 to 1.8 (2.8 cm): the faces reach 0.56 cm right
  // and 0.28 cm up.
  double right = 1.5 + 1.75 * 1.8, top = 1.5 + 0.7 * 5;
  EXPECT_EQ(at(page, 1, 3), rgb::red);
  EXPECT_EQ(user_colour(page, right + 0.28, 4), green);
  EXPECT_EQ(user_colour(page, right + 0.9, 4), rgb::white);
  EXPECT_EQ(user_colour(page, 1.5 + 1.75 + 0.28, top + 0.14),
            GetParam().top_face ? rgb::blue : rgb::white);
  EXPECT_EQ(user_colour(page, 1.5 + 1.75, top + 0.4), rgb::white);
}

INSTANTIATE_TEST_SUITE_P(Cases, BarFaces,
                         testing::Values(faces_case{"3d 0.2 0.1", true},
                                         faces_case{"3d 0.2 0.1 notop", false}));

TEST_F(BarsAndFills, MembersAndBottomsWithFewerPointsDrawOnlyWhatTheyHave) {
  write("a.dat", "1 4\n2 4\n3 4\n");
  write("b.dat", "1 6\n2 6\n");
  EXPECT_EQ(
      draw("data a.dat d1\ndata b.dat d2\nbar d1,d2 fill red,blue\nbar d1 from d2 fill green\n"),
      "");
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  // D2 has no third point: at x = 3 only the first member's bar stands.
  EXPECT_EQ(at(page, 2.8, 2), rgb::red);
  EXPECT_EQ(at(page, 3.2, 2), rgb::white);
  EXPECT_EQ(at(page, 2.2, 2), rgb::blue);
  // The group standing on D2 has bars from 6 down to 4 at x = 1 and 2 only.
  EXPECT_EQ(at(page, 2, 5), green);
  EXPECT_EQ(at(page, 3.1, 5), rgb::white);
}

struct bad_case {
  const char* block;
  const char* printed;
};

class BadBarsAndFills : public BarsAndFills, public testing::WithParamInterface<bad_case> {};

TEST_P(BadBarsAndFills, AreReportedAndTheRestOfTheGraphGoesOn) {
  write("f.dat", "1 2\n2 3\n");
  EXPECT_EQ(draw(std::string("data f.dat d1\n") + GetParam().block), GetParam().printed);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, BadBarsAndFills,
    testing::Values(bad_case{"fill d5\n", "2: No data in fill dataset at all \n"},
                    bad_case{"d5 line\nfill x1,d5\n", "3: No data in fill dataset \n"},
                    bad_case{"d5 line\nfill d1,d5\n", "3: No data in fill dataset \n"},
                    bad_case{"bar d7\n", "2: Error, bars zero dataset \n"},
                    bad_case{"d7 line\nbar d7\n", "3: error in bar data dn=7  ngrp=1\n"},
                    bad_case{"bar d1,d8\n", "2: No data in bargraph datasets\n"},
                    bad_case{"d8 line\nbar d1,d8\n", "3: No data in bargraph dataset. d(8) \n"},
                    bad_case{"bar d1 from d9\n", "2: No data in bargraph datasets\n"}));

TEST_F(BarsAndFills, FillsBelowAndAboveADatasetReachTheWindowEdges) {
  write("f.dat", "0 2\n4 6\n");
  EXPECT_EQ(draw("data f.dat d1\nfill x1,d1 color red\nfill d1,x2 color blue\n"), "");
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  // The line runs through (2, 4).
  EXPECT_EQ(at(page, 2, 0.3), rgb::red);
  EXPECT_EQ(at(page, 2, 3.6), rgb::red);
  EXPECT_EQ(at(page, 2, 4.4), rgb::blue);
  EXPECT_EQ(at(page, 2, 9.7), rgb::blue);
  EXPECT_EQ(user_colour(page, 1.2, 5), rgb::white);  // outside the window
}

// FILL D1,D2 fills the band between y = 2 and y = 8 whichever way each of
// the two datasets runs in x.
struct between_case {
  const char* name;
  const char* first;
  const char* second;
};

void PrintTo(const between_case& c, std::ostream* os) { *os << c.name; }

class FillBetween : public BarsAndFills, public testing::WithParamInterface<between_case> {};

TEST_P(FillBetween, ClosesTheRegionBetweenTheDatasets) {
  write("a.dat", GetParam().first);
  write("b.dat", GetParam().second);
  EXPECT_EQ(draw("data a.dat d1\ndata b.dat d2\nfill d1,d2 color red\n"), "");
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  for (double x : {0.4, 2.0, 3.6})
    for (double y : {2.5, 3.0, 5.0, 7.0, 7.5}) EXPECT_EQ(at(page, x, y), rgb::red) << x << " " << y;
  EXPECT_EQ(at(page, 2, 8.5), rgb::white);
  EXPECT_EQ(at(page, 2, 1.5), rgb::white);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, FillBetween,
    testing::Values(between_case{"both forward", "0 2\n2 2\n4 2\n", "0 8\n2 8\n4 8\n"},
                    between_case{"second backward", "0 2\n2 2\n4 2\n", "4 8\n2 8\n0 8\n"},
                    between_case{"first backward", "4 2\n2 2\n0 2\n", "0 8\n2 8\n4 8\n"},
                    between_case{"both backward", "4 2\n2 2\n0 2\n", "4 8\n2 8\n0 8\n"}));

TEST_F(BarsAndFills, AFillOfOneDatasetLeavesGapsAtMissingPointsAndClosesByTheChord) {
  write("f.dat", "1 2\n3 2\n3 8\n2 *\n1 8\n");
  EXPECT_EQ(draw("data f.dat d1\nfill d1 color red\n"), "");
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  // The triangle (1,2) (3,2) (3,8); the chord from (1,8) to (1,2) encloses nothing.
  EXPECT_EQ(at(page, 2.8, 3), rgb::red);
  EXPECT_EQ(at(page, 1.2, 7), rgb::white);
  EXPECT_EQ(at(page, 2, 7.9), rgb::white);
}

TEST_F(BarsAndFills, AnInvalidFillStopsTheFillsAfterIt) {
  write("f.dat", "0 2\n4 6\n");
  EXPECT_EQ(draw("data f.dat d1\nfill x1,d1 color blue ymax 3\nfill 3\nfill d1,x2 color red\n"),
            "3: Invalid fill option, wanted d1,d2 or x1,d1 or d1,x2 or d1 \n");
  EXPECT_DOUBLE_EQ(graph.fills[1]->ymax, 3);
  EXPECT_DOUBLE_EQ(graph.fills[1]->xmin, 0);  // narrowed to the window
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render();
  EXPECT_EQ(at(page, 2, 2), rgb::blue);
  EXPECT_EQ(at(page, 2, 3.5), rgb::white);  // above the fill's own YMAX
  EXPECT_EQ(at(page, 2, 8), rgb::white);    // the fill after the invalid one
}

}  // namespace
