// The graph record: its state at block start, the layout, datasets and their
// numbers, the DATA storage, the freeing after drawing and XGRAPH / YGRAPH.
#include "graph/graph_state.h"

#include <gtest/gtest.h>

#include <string>

#include "base/memory.h"
#include "base/messages.h"
#include "graph/graph_fixture.h"
#include "graph/graph_plot.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"

namespace {

using GraphState = graph_test;

// The page size and the current point differ from those of begin, so values taken from the page
// cannot be mistaken for constants. The x axis is 12 * 0.7 = 8.4 long and starts at 1 + 6 - 4.2 =
// 2.8; the y axis is 6.3 long and starts at 2 + 4.5 - 3.15 = 3.35.
TEST_F(GraphState, ABlockStartsFromThePageAndTheDefaults) {
  open_page(12, 9);
  g_move(1, 2);
  g_set_color(0x01FF0000);
  std::string printed = capture_stdout([] { graph_begin(); });
  EXPECT_EQ(printed, "");
  EXPECT_EQ(graph.xsize, 12);
  EXPECT_EQ(graph.ysize, 9);
  EXPECT_EQ(graph.hscale, 0.7);
  EXPECT_EQ(graph.vscale, 0.7);
  EXPECT_DOUBLE_EQ(graph.xlength, 12 * 0.7);
  EXPECT_DOUBLE_EQ(graph.ylength, 9 * 0.7);
  // The axes are centred in the area whose lower left is the current point.
  EXPECT_DOUBLE_EQ(graph.xorig, 1 + 6 - 12 * 0.7 / 2);
  EXPECT_DOUBLE_EQ(graph.yorig, 2 + 4.5 - 9 * 0.7 / 2);
  EXPECT_DOUBLE_EQ(graph.base_hei, 9 * 0.7 / 23);
  // The range starts inside out, so that the first point added becomes both minimum and maximum.
  EXPECT_EQ(graph.data_range.xmin, 1e30);
  EXPECT_EQ(graph.data_range.xmax, -1e30);
  EXPECT_EQ(graph.data_range.ymin, 1e30);
  EXPECT_EQ(graph.data_range.ymax, -1e30);
  EXPECT_EQ(graph.ndata, 0);
  // Slot 0 holds the template that new datasets copy; real datasets start at 1.
  ASSERT_NE(graph.datasets[0], nullptr);
  EXPECT_EQ(graph.datasets[0]->lwidth, -1);
  for (int n = 1; n <= max_datasets; ++n) EXPECT_EQ(graph.datasets[n], nullptr);
  EXPECT_TRUE(graph.errors_on);
  for (int a = axis_x; a <= axis_y2; ++a) {
    const axis_rec& x = graph.graph_axis[a];
    EXPECT_EQ(x.type, a);
    EXPECT_EQ(x.labels_color, 0x01FF0000u);
    EXPECT_EQ(x.side_color, 0x01FF0000u);
    EXPECT_EQ(x.ticks_color, 0x01FF0000u);
    EXPECT_EQ(x.subticks_color, 0x01FF0000u);
    EXPECT_EQ(x.side_lwidth, -1);
    EXPECT_EQ(x.ticks_lwidth, -1);
    EXPECT_EQ(x.subticks_lwidth, -1);
    EXPECT_EQ(x.labels_lwidth, -1);
    EXPECT_EQ(x.labels_off, a == axis_x2 || a == axis_y2) << a;
    EXPECT_EQ(x.title, nullptr);
    EXPECT_EQ(x.nnames, 0);
  }
}

// The first block changes something of each kind: layout, key, axis, LET, bars, fills and a
// dataset. None of it may survive the second graph_begin; d3 is there so that both ndata and a
// record have something to reset.
TEST_F(GraphState, ASecondBlockForgetsTheFirst) {
  begin();
  EXPECT_EQ(
      lines("size 5 5\nhscale 0.5\nnobox\nkey pos tl hei 0.3\nxaxis min 3 grid\nxtitle \"a\"\n"
            "let d1 = x from 0 to 1\nbar d1\nfill d1\nd3 line\n"),
      "");
  capture_stdout([] { graph_begin(); });
  EXPECT_EQ(graph.xsize, 10);
  EXPECT_EQ(graph.hscale, 0.7);
  EXPECT_FALSE(graph.nobox);
  EXPECT_STREQ(graph.key_pos, "");
  EXPECT_EQ(graph.key_hei, 0);
  EXPECT_FALSE(graph.grid[axis_x]);
  EXPECT_FALSE(graph.graph_axis[axis_x].min_set);
  EXPECT_EQ(graph.graph_axis[axis_x].title, nullptr);
  EXPECT_EQ(graph.nlet, 0);
  EXPECT_EQ(graph.nbar, 0);
  EXPECT_EQ(graph.nfill, 0);
  EXPECT_EQ(graph.ndata, 0);
  EXPECT_EQ(graph.datasets[3], nullptr);
}

TEST_F(GraphState, TheLayoutReplacesZeroScales) {
  begin();
  // The origin is measured from the current point, so it is put at 0, 0 to keep the numbers
  // simple.
  g_move(0, 0);
  graph.xsize = 20;
  graph.ysize = 10;
  graph.hscale = 0;
  graph.vscale = 0.5;
  graph_layout();
  // Only the zero scale is replaced; 0.5 stays. The lengths are 20 * 0.7 = 14 and 10 * 0.5 = 5,
  // which leaves margins of (20 - 14) / 2 = 3 and (10 - 5) / 2 = 2.5.
  EXPECT_EQ(graph.hscale, 0.7);
  EXPECT_DOUBLE_EQ(graph.xlength, 14);
  EXPECT_DOUBLE_EQ(graph.ylength, 5);
  EXPECT_DOUBLE_EQ(graph.xorig, 3);
  EXPECT_DOUBLE_EQ(graph.yorig, 2.5);
  EXPECT_DOUBLE_EQ(graph.base_hei, 5.0 / 23);
}

struct axis_case {
  const char* word;
  int axis;
  const char* printed;
};

class AxisOf : public graph_test, public testing::WithParamInterface<axis_case> {};

// A 2 right after the letter selects the second axis of that direction, while another digit is
// passed over, so X3AXIS is the plain x axis. A word with neither letter, even an empty one, falls
// back to axis 1 with a message.
TEST_P(AxisOf, NamesTheAxisByItsLeadingLetters) {
  const axis_case& c = GetParam();
  int axis = 0;
  std::string printed = capture_stdout([&] { axis = axis_of(c.word); });
  EXPECT_EQ(axis, c.axis);
  EXPECT_EQ(without_echo(printed), c.printed);
}

INSTANTIATE_TEST_SUITE_P(
    Words, AxisOf,
    testing::Values(axis_case{"XAXIS", 1, ""}, axis_case{"YTICKS", 2, ""},
                    axis_case{"X2LABELS", 3, ""}, axis_case{"Y2TITLE", 4, ""},
                    axis_case{"X", 1, ""}, axis_case{"X3AXIS", 1, ""},
                    axis_case{"ZAXIS", 1, "0: axis type did not match {ZAXIS} assuming xaxis \n"},
                    axis_case{"", 1, "0: axis type did not match {} assuming xaxis \n"}));

// Style is copied by value, but key, bigfile and the point arrays are memory the template owns. If
// the copy kept those pointers, two records would own the same memory.
TEST_F(GraphState, ANewDatasetCopiesTheTemplateWithoutItsDataKeyAndFile) {
  begin();
  dataset_rec& model = *graph.datasets[0];
  model.marker = 7;
  model.color = 0x01000000 | 0xFF;
  model.lwidth = 0.05;
  model.key = mem_strdup("template key");
  model.bigfile = mem_strdup("big.dat");
  dataset_alloc_points(model, 3);
  model.np = 3;
  dataset_rec* d = dataset_new(4);
  ASSERT_EQ(graph.datasets[4], d);
  EXPECT_EQ(graph.ndata, 4);
  EXPECT_EQ(d->marker, 7);
  EXPECT_EQ(d->color, 0x010000FFu);
  EXPECT_EQ(d->lwidth, 0.05);
  EXPECT_EQ(d->key, nullptr);
  EXPECT_EQ(d->bigfile, nullptr);
  EXPECT_EQ(d->xv, nullptr);
  EXPECT_EQ(d->yv, nullptr);
  EXPECT_EQ(d->miss, nullptr);
  EXPECT_EQ(d->np, 0);
  // A lower number leaves ndata where it is.
  dataset_new(2);
  EXPECT_EQ(graph.ndata, 4);
}

// The argument counts free numbers and is not a number to start from. With data in 1 and 3 the
// free ones are 2, 4, 5 and so on, so the second is 4 and the third is 5.
TEST_F(GraphState, FreeNumbersSkipDatasetsThatHoldData) {
  begin();
  EXPECT_EQ(dataset_free_number(1), 1);
  EXPECT_EQ(dataset_free_number(3), 3);
  dataset_alloc_points(*dataset_new(1), 2);
  dataset_new(2);  // a record without data counts as free
  dataset_alloc_points(*dataset_new(3), 2);
  EXPECT_EQ(dataset_free_number(1), 2);
  EXPECT_EQ(dataset_free_number(2), 4);
  EXPECT_EQ(dataset_free_number(3), 5);
  dataset_alloc_points(*dataset_new(100), 1);
  EXPECT_EQ(dataset_free_number(97), 99);
  // With 100 also taken, 97 numbers are free, the last being 99. Asking for one more gives 101,
  // which is past the valid range, so a caller has to check the result.
  EXPECT_EQ(dataset_free_number(98), 101);
}

TEST_F(GraphState, DatasetNumbersOutsideOneToAHundredAreRefused) {
  begin();
  for (int n : {1, 50, 100}) EXPECT_TRUE(dataset_number_valid(n));
  std::string printed = capture_stdout([] {
    msg_line(3);
    EXPECT_FALSE(dataset_number_valid(0));
    EXPECT_FALSE(dataset_number_valid(101));
    EXPECT_FALSE(dataset_number_valid(-2));
  });
  EXPECT_EQ(without_echo(printed),
            "3: Dataset number 0 out of range, expecting 1 to 100 \n"
            "3: Dataset number 101 out of range, expecting 1 to 100 \n"
            "3: Dataset number -2 out of range, expecting 1 to 100 \n");
}

// The third point is flagged as missing, so its 100 and -100 must not widen the range.
TEST_F(GraphState, TheRangeGrowsWithPresentPointsOnly) {
  begin();
  graph_range_update(2, 3, false);
  graph_range_update(-1, 8, false);
  graph_range_update(100, -100, true);
  EXPECT_EQ(graph.data_range.xmin, -1);
  EXPECT_EQ(graph.data_range.xmax, 2);
  EXPECT_EQ(graph.data_range.ymin, 3);
  EXPECT_EQ(graph.data_range.ymax, 8);
}

TEST_F(GraphState, TheStorageGrowsGeometricallyAndKeepsWhatItHeld) {
  begin();
  ASSERT_TRUE(tmp_grow(0));
  // A request for nothing still allocates, so values can be stored right after the first call.
  // They are stored from index 1.
  EXPECT_EQ(graph.tmp_capacity, 50);
  for (int i = 1; i <= 29; ++i) graph.tmp_values[i] = i;
  // Below capacity - 20 nothing happens.
  double* before = graph.tmp_values;
  ASSERT_TRUE(tmp_grow(29));
  EXPECT_EQ(graph.tmp_values, before);
  // At 30 values the margin of 20 below the capacity of 50 is reached and the storage grows. It
  // may move then, so graph.tmp_values has to be read again after a call.
  ASSERT_TRUE(tmp_grow(30));
  EXPECT_EQ(graph.tmp_capacity, 110);
  for (int i = 1; i <= 29; ++i) EXPECT_EQ(graph.tmp_values[i], i);
}

TEST_F(GraphState, TheStorageAlwaysHasRoomForTheLineBeingRead) {
  begin();
  // The second argument is the number of values the next line may add. Slot 0 is unused, so 0 +
  // 150 values need a capacity of 151, and 150 + 100 need 251.
  ASSERT_TRUE(tmp_grow(0, 150));
  EXPECT_GE(graph.tmp_capacity, 151);
  ASSERT_TRUE(tmp_grow(150, 100));
  EXPECT_GE(graph.tmp_capacity, 251);
  // A count no int can index is refused.
  EXPECT_FALSE(tmp_grow(2000000000));
}

// Freeing takes two steps: graph_free_data drops the arrays, bars and fills, and
// graph_free_datasets drops the records, titles, names and LET texts. The key text has to last
// until the second step.
TEST_F(GraphState, FreeingAfterDrawingLeavesNothingAllocated) {
  begin();
  long long before = mem_in_use();
  write("f.dat", "1 2 3\n4 5 6\n");
  EXPECT_EQ(lines("data f.dat\nd1 key \"one\" bigfile big.dat\nxtitle \"x\"\nxnames a b c\n"
                  "let d3 = d1*2\nbar d1,d2\nfill d1,d2\n"),
            "");
  EXPECT_GT(mem_in_use(), before);
  graph_free_data();
  // The records stay for the key, their arrays go.
  ASSERT_NE(graph.datasets[1], nullptr);
  EXPECT_EQ(graph.datasets[1]->xv, nullptr);
  EXPECT_STREQ(graph.datasets[1]->key, "one");
  EXPECT_EQ(graph.tmp_values, nullptr);
  EXPECT_EQ(graph.nbar, 0);
  EXPECT_EQ(graph.nfill, 0);
  graph_free_datasets();
  for (dataset_rec* d : graph.datasets) EXPECT_EQ(d, nullptr);
  EXPECT_EQ(graph.graph_axis[axis_x].title, nullptr);
  EXPECT_EQ(graph.graph_axis[axis_x].names[1], nullptr);
  EXPECT_EQ(graph.nlet, 0);
  // The template was allocated by begin(), before the count was taken.
  EXPECT_LT(mem_in_use(), before);
}

TEST_F(GraphState, XgAndYgMapThroughTheLastGraphsWindow) {
  // Before a window is kept both functions return 0, so the missing width is not divided by.
  begin();
  // No graph drawn yet: the window has no width.
  EXPECT_EQ(graph_xg(5), 0);
  EXPECT_EQ(graph_yg(5), 0);
  graph.xorig = 2;
  graph.xlength = 6;
  graph.yorig = 1;
  graph.ylength = 4;
  // The order is xmin, xmax, ymin, ymax. Halfway along x gives 2 + 0.5 * 6 = 5, and y = 0 lies
  // halfway from -1 to 1, at 1 + 0.5 * 4 = 3.
  graph.graph_win = {0, 10, -1, 1};
  // Changes to graph reach graph_xg and graph_yg only through this call, which takes the copy they
  // read.
  graph_keep_window();
  EXPECT_DOUBLE_EQ(graph_xg(5), 5);
  EXPECT_DOUBLE_EQ(graph_xg(0), 2);
  EXPECT_DOUBLE_EQ(graph_yg(0), 3);
  EXPECT_DOUBLE_EQ(graph_yg(1), 5);
  // The copy outlives the graph.
  capture_stdout([] { graph_begin(); });
  EXPECT_DOUBLE_EQ(graph_xg(10), 8);
  // A logarithmic axis maps the logarithms.
  graph.graph_axis[axis_x].log = true;
  graph.graph_win = {1, 100, -1, 1};
  graph_keep_window();
  // The logarithms of 1, 10 and 100 are evenly spaced, so 10 lies in the middle, at 2 + 3 = 5.
  EXPECT_DOUBLE_EQ(graph_xg(10), 5);
  // What the axis cannot show lies at its start, where the drawing puts it.
  EXPECT_DOUBLE_EQ(graph_xg(0), graph_last_window.x1);
  // Zero and negative values have no logarithm, so they land where the axis minimum 1 does.
  EXPECT_DOUBLE_EQ(graph_xg(-3), graph_xg(1));
}

}  // namespace
