/*
 * Checks the datasets that LET lines make, from a FROM/TO range or from the points of other
 * datasets, and the messages for lines that are refused. Each test passes a whole graph block to
 * run, which first reads all its lines and then evaluates the stored LET texts in order; the
 * results are read back from the shared graph record through xs and ys. The parameterized suites
 * go through refused lines and the rounding of range steps.
 */
#include "graph/graph_let.h"

#include <gtest/gtest.h>

#include <cmath>
#include <string>
#include <vector>

#include "graph/graph_fixture.h"
#include "graph/graph_state.h"
#include "harness/capture.h"
#include "language/variables.h"

namespace {

class Let : public graph_test {
 protected:
  void SetUp() override {
    graph_test::SetUp();
    begin();
  }
  // Runs the block lines, then evaluates their LET lines in order; what was printed.
  std::string run(const std::string& block) {
    // Reading a block only stores its LET texts, so messages from reading come before those from
    // evaluating. The texts are numbered from 1, and a later LET can use a dataset made by an
    // earlier one.
    std::string printed = lines(block);
    return printed + without_echo(capture_stdout([] {
             for (int i = 1; i <= graph.nlet; ++i) let_eval(graph.let_text[i]);
           }));
  }
  // Copies the points, so the result outlives a replaced dataset. A number without a dataset gives
  // an empty vector.
  static std::vector<double> xs(int n) {
    const dataset_rec* d = graph.datasets[n];
    return d ? std::vector<double>(d->xv, d->xv + d->np) : std::vector<double>{};
  }
  static std::vector<double> ys(int n) {
    const dataset_rec* d = graph.datasets[n];
    return d ? std::vector<double>(d->yv, d->yv + d->np) : std::vector<double>{};
  }
};

// The step is (100 - 0) / 100 = 1, and both ends count, hence 101 points.
TEST_F(Let, ARangeWithoutStepTakesAHundredSteps) {
  EXPECT_EQ(run("let d1 = sin(x) from 0 to 100\n"), "");
  ASSERT_EQ(graph.datasets[1]->np, 101);
  for (int k = 0; k <= 100; ++k) {
    EXPECT_DOUBLE_EQ(xs(1)[static_cast<size_t>(k)], k);
    EXPECT_DOUBLE_EQ(ys(1)[static_cast<size_t>(k)], std::sin(k));
  }
  EXPECT_EQ(graph.ndata, 1);
  EXPECT_DOUBLE_EQ(graph.data_range.xmax, 100);
}

TEST_F(Let, AStepOfAHalfFromZeroToTenGivesTwentyOnePoints) {
  EXPECT_EQ(run("let d1 = 2*x from 0 to 10 step 0.5\n"), "");
  ASSERT_EQ(xs(1).size(), 21u);
  EXPECT_DOUBLE_EQ(xs(1).back(), 10);
  // Point 3 lies at 0 + 3 * 0.5 = 1.5, and 2 * 1.5 is 3.
  EXPECT_DOUBLE_EQ(ys(1)[3], 3);
}

// The * leaves d1 without a value at x = 2, so that point is dropped from both results, though d2
// has 20 there. The rest of d4 is 2 + 10 = 12 and 4 + 30 = 34.
TEST_F(Let, DatasetsGiveTheLeadingDatasetsPointsWithoutItsMissingOnes) {
  write("f.dat", "1 2 10\n2 * 20\n3 4 30\n");
  EXPECT_EQ(run("data f.dat d1 d2\nlet d3 = d1*2\nlet d4 = d1+d2\n"), "");
  EXPECT_EQ(xs(3), (std::vector<double>{1, 3}));
  EXPECT_EQ(ys(3), (std::vector<double>{4, 8}));
  EXPECT_EQ(xs(4), (std::vector<double>{1, 3}));
  EXPECT_EQ(ys(4), (std::vector<double>{12, 34}));
}

// The points go up by a constant factor. The thirtieth root of 1000 is about 1.26 but the factor
// used is 1.3, so there are fewer than 31 points: 1.3^26 is about 917, and 1.3^27, about 1192,
// would pass the end.
TEST_F(Let, OnALogAxisTheStepIsANumberOfStepsEndingAtTheEnd) {
  EXPECT_EQ(run("xaxis log\nlet d1 = x from 1 to 1000 step 30\n"), "");
  std::vector<double> x = xs(1);
  ASSERT_EQ(x.size(), 28u);  // 1, 1.3, ..., 1.3^26, then 1000 for 1.3^27
  EXPECT_DOUBLE_EQ(x[1], 1.3);
  EXPECT_NEAR(x[26], std::pow(1.3, 26), 1e-9);
  EXPECT_EQ(x.back(), 1000);
}

TEST_F(Let, OnALogAxisAStepOutOfRangeBecomesSixtySteps) {
  EXPECT_EQ(run("xaxis log\nlet d1 = x from 1 to 100 step 1\n"),
            "2: Due to LOG xaxis stepsize is taken as number of steps (set to 60)\n");
  std::vector<double> x = xs(1);
  // The powers 0 to 48 make 49 points, and the end itself is the fiftieth.
  ASSERT_EQ(x.size(), 50u);  // factor 1.1: 1.1^48 < 100 < 1.1^49
  EXPECT_DOUBLE_EQ(x[1], 1.1);
  EXPECT_EQ(x.back(), 100);
}

// Without STEP the step is a hundredth of the range, which on a log axis is
// out of range for a number of steps.
TEST_F(Let, OnALogAxisNoStepBecomesSixtyStepsWithTheMessage) {
  EXPECT_EQ(run("xaxis log\nlet d1 = x from 1 to 100\n"),
            "2: Due to LOG xaxis stepsize is taken as number of steps (set to 60)\n");
  EXPECT_EQ(xs(1).size(), 50u);
  EXPECT_EQ(xs(1).back(), 100);
}

// X lives in a variable frame of the LET's own. Afterwards the global X must still hold 42 and no
// frame may be left open.
TEST_F(Let, XIsTheLetsOwnEvenWhenAGlobalXExists) {
  var_define("X", 42);
  EXPECT_EQ(run("let d1 = x*x from 0 to 3 step 1\n"), "");
  EXPECT_EQ(ys(1), (std::vector<double>{0, 1, 4, 9}));
  EXPECT_EQ(var_get(var_find("X").index), 42);
  EXPECT_EQ(var_frame_depth(), 0);
}

// The old values 2 and 3 must be read before the new points take their place; otherwise the result
// could not be 20 and 30.
TEST_F(Let, ALetMayReplaceTheDatasetItReads) {
  write("f.dat", "1 2\n2 3\n");
  EXPECT_EQ(run("data f.dat d1\nlet d1 = d1*10\n"), "2: Over writing dataset 1 \n");
  EXPECT_EQ(ys(1), (std::vector<double>{20, 30}));
}

struct refused_case {
  const char* line;
  const char* printed;
};

class LetRefused : public Let, public testing::WithParamInterface<refused_case> {};

// The frame depth is checked here too, because a LET that stops early must still close any frame
// it opened.
TEST_P(LetRefused, IsReportedAndMakesNoDataset) {
  EXPECT_EQ(run(GetParam().line), GetParam().printed);
  EXPECT_TRUE(xs(1).empty());
  EXPECT_EQ(var_frame_depth(), 0);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetRefused,
    testing::Values(
        refused_case{
            "let d1 sin(x) from 0 to 1\n",
            "1: let d1 sin(x) from 0 to 1\n1: Found {SIN(X)} When expecting {=} at token 3 \n"},
        refused_case{"let d1 = x from 0 til 1\n", "1: Found token {TIL} Wanted {TO} \n"},
        refused_case{"let d1 = 3\n",
                     "1: Expecting    FROM exp TO exp [ STEP exp] \n"
                     "1: or expression containing Dataset d1,d2 etc\n1: But only got {3}\n"},
        refused_case{"let d1 = x from 10 to 0\n", "1: LET range FROM 10 TO 0 holds no points \n"},
        refused_case{"let d1 = x from 0 to 10 step 0\n",
                     "1: LET STEP 0 does not lead from 0 to 10 \n"},
        refused_case{"let d1 = x from 0 to 10 step -1\n",
                     "1: LET STEP -1 does not lead from 0 to 10 \n"},
        refused_case{"let d1 = d5*2\n", "1: Dataset not defined {5} \n"},
        refused_case{"let d101 = x from 0 to 1\n",
                     "1: Dataset number 101 out of range, expecting 1 to 100 \n"}));

// Point i is a + i s, and b is the last point whenever the steps reach it,
// however the step rounds.
struct range_case {
  const char* line;
  size_t points;
  double last;
  size_t probe;  // a point between, at a + probe s
  // Written as the same product the LET should form, so that it can be compared bit for bit.
  double probe_x;
};

// Lets GoogleTest show the script line of a failing case instead of the bytes of the struct.
void PrintTo(const range_case& c, std::ostream* os) { *os << c.line; }

class LetRange : public Let, public testing::WithParamInterface<range_case> {};

// The comparisons are exact on purpose. Adding the step up again and again would drift, as ten
// additions of 0.1 give slightly less than 1, so each point has to come from its index.
TEST_P(LetRange, EndsOnItsEndWhenTheStepsReachIt) {
  const range_case& c = GetParam();
  EXPECT_EQ(run(c.line), "");
  std::vector<double> x = xs(1);
  ASSERT_EQ(x.size(), c.points);
  EXPECT_EQ(x.back(), c.last);
  EXPECT_EQ(x[c.probe], c.probe_x);
  EXPECT_EQ(ys(1).back(), c.last);
  EXPECT_EQ(graph.data_range.xmax, c.last);
}

INSTANTIATE_TEST_SUITE_P(
    Cases, LetRange,
    testing::Values(range_case{"let d1 = x from 0 to 1\n", 101, 1, 37, 37 * 0.01},
                    range_case{"let d1 = x from 0 to 3 step 0.1\n", 31, 3, 7, 7 * 0.1},
                    range_case{"let d1 = x from 0 to 110\n", 101, 110, 99, 99 * 1.1},
                    range_case{"let d1 = x from -1 to 1 step 0.2\n", 11, 1, 5, -1 + 5 * 0.2},
                    range_case{"let d1 = x from 1000.1 to 1000.3 step 0.1\n", 3, 1000.3, 1,
                               1000.1 + 0.1},
                    // Steps that fall short of b end where they end.
                    range_case{"let d1 = x from 0 to 1 step 0.3\n", 4, 3 * 0.3, 2, 2 * 0.3},
                    range_case{"let d1 = x from 0 to 10 step 3\n", 4, 9, 1, 3}));

TEST_F(Let, AnExpressionWithBlanksIsReportedAndItsFirstWordIsTaken) {
  EXPECT_EQ(run("let d1 = sin(x) * 2 from 0 to 10\nlet d2 = d1 / 2\nlet d3 = x from 0 to 1\n"),
            "1: Remove spaces from expression \n2: Remove spaces from expression \n");
  ASSERT_EQ(ys(1).size(), 101u);
  EXPECT_DOUBLE_EQ(ys(1)[30], std::sin(3.0));
  EXPECT_EQ(ys(2), ys(1));
}

// Equal ends are a valid range of one point, unlike a range that runs backwards.
TEST_F(Let, ASinglePointRange) {
  EXPECT_EQ(run("let d1 = x+1 from 5 to 5\n"), "");
  EXPECT_EQ(xs(1), (std::vector<double>{5}));
  EXPECT_EQ(ys(1), (std::vector<double>{6}));
}

}  // namespace
