// The DATA sub-command and the BIGFILE reader on files written into the
// working folder.
#include "graph/graph_data.h"

#include <gtest/gtest.h>

#include <cstdio>
#include <cstring>
#include <fstream>
#include <string>
#include <utility>
#include <vector>

#include "base/memory.h"
#include "graph/graph_fixture.h"
#include "graph/graph_state.h"
#include "graph/hooks.h"
#include "harness/capture.h"
#include "language/variables.h"

namespace {

using GraphData = graph_test;

// One point in a form that can be compared as a whole. The comparison is exact and covers the
// coordinates of missing points too, so the 0 stored for a missing value is part of what the tests
// fix.
struct point {
  double x, y;
  int missing;
  bool operator==(const point&) const = default;
};

// GoogleTest prints values with this operator, so a failed comparison shows the coordinates and
// not raw bytes.
std::ostream& operator<<(std::ostream& out, const point& p) {
  return out << "(" << p.x << ", " << p.y << (p.missing ? ", missing)" : ")");
}

std::vector<point> points_of(int n) {
  std::vector<point> points;
  const dataset_rec* d = graph.datasets[n];
  // A dataset that doesn't exist looks the same here as one without points. Tests that must tell
  // them apart count the datasets as well.
  if (!d) return points;
  for (int i = 0; i < d->np; ++i) points.push_back({d->xv[i], d->yv[i], d->miss[i]});
  return points;
}

// The size a block of the tagged allocator was asked for.
size_t block_size(const void* block) {
  int32_t stored;
  // The block's header lies just before the pointer, with the size four bytes into it. That size
  // includes the header, which is taken off again; memcpy reads it without assuming an int lies
  // there.
  std::memcpy(&stored, static_cast<const char*>(block) - mem_header_size + 4, sizeof stored);
  return static_cast<size_t>(stored) - mem_header_size;
}

// ---- Values ----

TEST(DataFiniteValue, WordsAndNumbersThatAreNotFiniteCountAsMissing) {
  // A word such as abc isn't missing but a finite 0, and 1e-999 is too small for a double and
  // becomes 0, which is finite as well.
  const std::pair<const char*, double> finite[] = {
      {"1.5", 1.5}, {"-2e3", -2000}, {"abc", 0}, {"1e-999", 0}};
  for (const auto& [text, want] : finite) {
    // The start value of -1 shows that a result of 0 was really written.
    double v = -1;
    EXPECT_TRUE(data_finite_value(text, v)) << text;
    EXPECT_EQ(v, want) << text;
  }
  // The words count in either case and with a sign, and so do numbers too large for a double, such
  // as 1e999.
  for (const char* text : {"inf", "-INF", "+Infinity", "nan", "NaN(1)", "1e999", "-1E400"}) {
    double v = 0;
    EXPECT_FALSE(data_finite_value(text, v)) << text;
  }
}

TEST(DataValue, TheLongestDecimalPrefix) {
  // Reading stops where the text no longer forms a decimal number: 1E+ has no exponent digits, so
  // it falls back to 1, and 0X10 stops at the X and gives 0. INF and NAN have no digits and give 0
  // here, unlike in data_finite_value.
  const std::pair<const char*, double> cases[] = {
      {"12", 12}, {"-3.5", -3.5}, {"+2", 2},   {".5", 0.5}, {"1E3", 1000}, {"2.5E-1", 0.25},
      {"7X", 7},  {"1E", 1},      {"1E+", 1},  {"ABC", 0},  {"", 0},       {"-", 0},
      {"INF", 0}, {"NAN", 0},     {"0X10", 0}, {"3.", 3},   {"1e2", 100},  {"5,", 5}};
  for (auto [text, value] : cases) EXPECT_EQ(data_value(text), value) << text;
}

// ---- DATA: mappings ----

struct data_case {
  const char* name;
  const char* file;
  const char* line;
  // The datasets expected after the line, each with its number and points. Their count is checked
  // too, so a dataset that shouldn't exist fails the case.
  std::vector<std::pair<int, std::vector<point>>> datasets;
  const char* printed;
};

class DataLines : public graph_test, public testing::WithParamInterface<data_case> {};

TEST_P(DataLines, FillTheDatasetsTheLineNames) {
  const data_case& c = GetParam();
  begin();
  // Each case writes its own f.dat after begin() and before the line that reads it. The
  // missing-file case names another file, so this one does no harm there.
  write("f.dat", c.file);
  EXPECT_EQ(lines(c.line), c.printed);
  int made = 0;
  // Datasets are counted over the whole table, because comparing the listed ones would miss an
  // extra one.
  for (dataset_rec* d : graph.datasets) made += d ? 1 : 0;
  EXPECT_EQ(made - 1, static_cast<int>(c.datasets.size()));  // the template is entry 0
  for (const auto& [n, points] : c.datasets) EXPECT_EQ(points_of(n), points) << "dataset " << n;
}

// Values are one long list cut into rows by the column count. In the ragged file, 1 to 8 with
// three columns make rows 1 2 3 and 4 5 6; 7 8 fill no row and are lost. In the file 1 2, 3 4 with
// two columns, column 3 of row 1 is the 3 of the next row, and column 3 of row 2 lies past the end
// and is missing. With * as the y column, x counts the values.
const data_case data_cases[] = {
    {"OneDatasetPerColumnAfterTheFirst",
     "1 2 3\n4 5 6\n",
     "data f.dat",
     {{1, {{1, 2, 0}, {4, 5, 0}}}, {2, {{1, 3, 0}, {4, 6, 0}}}},
     ""},
    {"NamedDatasetsTakeTheColumnsInOrder",
     "1 2 3\n4 5 6\n",
     "data f.dat d4 d2",
     {{4, {{1, 2, 0}, {4, 5, 0}}}, {2, {{1, 3, 0}, {4, 6, 0}}}},
     ""},
    {"ExplicitColumns", "1 2 3\n4 5 6\n", "data f.dat d5=c3,c1", {{5, {{3, 1, 0}, {6, 4, 0}}}}, ""},
    {"EveryValueInReadingOrder",
     "1 2 3\n4 5\n",
     "data f.dat d5=c1,*",
     {{5, {{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 4, 0}, {5, 5, 0}}}},
     ""},
    {"MissingValues",
     "1 * 3\n4 - 6\n7 . 9\n10 11 12\n",
     "data f.dat d1=c1,c2 d2=c1,c3",
     {{1, {{1, 0, 1}, {4, 0, 1}, {7, 0, 1}, {10, 11, 0}}},
      {2, {{1, 3, 0}, {4, 6, 0}, {7, 9, 0}, {10, 12, 0}}}},
     ""},
    {"SeparatorsCommentsAndCase",
     "\" a comment line\n1,2=3\t4 ; the rest\n5 6 7 8 ! more\n1e1 2E1 3 4\n",
     "data f.dat d1=c2,c4",
     {{1, {{2, 4, 0}, {6, 8, 0}, {20, 4, 0}}}},
     ""},
    {"ALastLineWithoutALineEnd", "1 2\n3 4", "data f.dat", {{1, {{1, 2, 0}, {3, 4, 0}}}}, ""},
    {"BlankLinesAddNothing", "\n1 2\n\n3 4\n\n", "data f.dat", {{1, {{1, 2, 0}, {3, 4, 0}}}}, ""},
    {"AnEmptyFileMakesEmptyDatasets",
     "",
     "data f.dat d1",
     {{1, {}}},
     "1: Data file {f.dat} holds no data \n"
     "1: Warning, expecting 2 columns in data file {f.dat} found 0 \n"},
    {"AFileOfCommentsAndBlankLinesHoldsNoData",
     "\" x y\n\n  \n",
     "data f.dat",
     {},
     "1: Data file {f.dat} holds no data \n"},
    {"ARaggedFileIsReportedAndStoredInReadingOrder",
     "1 2 3\n4 5\n6 7 8\n",
     "data f.dat",
     {{1, {{1, 2, 0}, {4, 5, 0}}}, {2, {{1, 3, 0}, {4, 6, 0}}}},
     "1: MUST FIX *** Inconsistent columns in {f.dat} 2 3 \n"},
    // The values are stored in reading order, so a missing column reads the next row.
    {"TooFewColumnsAreReported",
     "1 2\n3 4\n",
     "data f.dat d1 d2",
     {{1, {{1, 2, 0}, {3, 4, 0}}}, {2, {{1, 3, 0}, {3, 0, 1}}}},
     "1: Warning, expecting 3 columns in data file {f.dat} found 2 \n"},
    {"ColumnsBeyondTheLastRowAreMissing",
     "1 2\n3 4\n",
     "data f.dat d1=c1,c5",
     {{1, {{1, 0, 1}, {3, 0, 1}}}},
     "1: Warning, expecting 5 columns in data file {f.dat} found 2 \n"},
    {"ANegativeColumnAbandonsTheLine",
     "1 2\n3 4\n",
     "data f.dat d1=c-1,c2",
     {},
     "1: Expecting Dn=Ca,Cb   (no spaces) {D1=C-1,C2}\n"},
    {"ABadMappingAbandonsTheLine",
     "1 2\n",
     "data f.dat d1=c1,c0",
     {},
     "1: Expecting Dn=Ca,Cb   (no spaces) {D1=C1,C0}\n"},
    {"AMappingWithoutColumns",
     "1 2\n",
     "data f.dat d1=c1",
     {},
     "1: Expecting Dn=Ca,Cb   (no spaces) {D1=C1}\n"},
    {"AMappingWithoutANumberIsSkipped",
     "1 2 3\n",
     "data f.dat d=c1,c2 d2=c1,c3",
     {{2, {{1, 3, 0}}}},
     "1: Expecting Dn=Ca,Cb (no spaces) {D=C1,C2}\n"},
    {"OtherWordsOfAMappingAreSkipped",
     "1 2\n",
     "data f.dat x1=c1 d1=c1,c2",
     {{1, {{1, 2, 0}}}},
     "1: Expecting Dn=Ca,Cb   (no spaces) {X1=C1}\n"},
    {"OtherWordsOfAListAreSkipped",
     "1 2\n",
     "data f.dat x1 d3",
     {{3, {{1, 2, 0}}}},
     "1: Warning, found {X1}, expecting   data a.dat d1 d2 d3 \n"},
    {"DatasetNumbersOutOfRangeAreRefused",
     "1 2 3\n",
     "data f.dat d101 d2",
     {{2, {{1, 3, 0}}}},
     "1: Dataset number 101 out of range, expecting 1 to 100 \n"},
    {"AnExplicitNumberOutOfRange",
     "1 2\n",
     "data f.dat d0=c1,c2 d300=c1,c2",
     {},
     "1: Expecting Dn=Ca,Cb (no spaces) {D0=C1,C2}\n1: Dataset number 300 out of range, expecting "
     "1 to 100 \n"},
    {"AnAllValuesDatasetOutOfRange",
     "1 2\n",
     "data f.dat d200=c1,*",
     {},
     "1: Dataset number 200 out of range, expecting 1 to 100 \n"},
    {"AMissingFile", "", "data nosuch.dat d1", {}, "1: Unable to open data file {nosuch.dat} \n"},
};

INSTANTIATE_TEST_SUITE_P(Files, DataLines, testing::ValuesIn(data_cases),
                         [](const testing::TestParamInfo<data_case>& param) {
                           // The case name becomes part of the test name, so it may hold letters
                           // and digits but no blanks.
                           return param.param.name;
                         });

TEST_F(GraphData, PointsWidenTheDataRange) {
  begin();
  // The missing value takes no part in the range. The x limits come from column 1, the y limits
  // from both datasets: -9 is in D2 and 8 in D1.
  write("f.dat", "1 * 3\n-4 5 6\n7 8 -9\n");
  EXPECT_EQ(lines("data f.dat d1 d2"), "");
  EXPECT_EQ(graph.data_range.xmin, -4);
  EXPECT_EQ(graph.data_range.xmax, 7);
  EXPECT_EQ(graph.data_range.ymin, -9);
  EXPECT_EQ(graph.data_range.ymax, 8);
}

TEST_F(GraphData, DefaultNumbersAreTheFreeOnesBeforeTheLine) {
  begin();
  write("a.dat", "1 2\n");
  write("b.dat", "1 2 3 4\n");
  // The free numbers are settled before the columns are handed out. D2 exists through its LINE
  // option but has no points, so it still counts as free.
  EXPECT_EQ(lines("d2 line\ndata a.dat d3\ndata b.dat\n"), "");
  // 3 holds data, 2 has only options: the free numbers are 1, 2 and 4.
  EXPECT_EQ(points_of(1), (std::vector<point>{{1, 2, 0}}));
  EXPECT_EQ(points_of(2), (std::vector<point>{{1, 3, 0}}));
  EXPECT_EQ(points_of(4), (std::vector<point>{{1, 4, 0}}));
  // ndata follows the highest number filled, here 4.
  EXPECT_EQ(graph.ndata, 4);
}

TEST_F(GraphData, ADatasetReadAgainGetsTheNewPoints) {
  begin();
  write("a.dat", "1 2\n3 4\n5 6\n");
  write("b.dat", "7 8\n");
  // The second file has one row against three before: the points are replaced, not appended, and
  // the count shrinks. The colour set before either read must survive both.
  EXPECT_EQ(lines("d1 color red\ndata a.dat d1\ndata b.dat d1\n"), "");
  EXPECT_EQ(points_of(1), (std::vector<point>{{7, 8, 0}}));
  EXPECT_NE(graph.datasets[1]->color, 0u);
}

TEST_F(GraphData, TheFileNameMayComeFromAStringVariable) {
  begin();
  write("v.dat", "1 2\n");
  var_ref v = var_create("F$");
  // The value is in capitals while the file is v.dat, so the name has to be put into small letters
  // before it is opened.
  var_set_str(v.index, "V.DAT");
  EXPECT_EQ(lines("data f$ d1\n"), "");
  EXPECT_EQ(points_of(1), (std::vector<point>{{1, 2, 0}}));
  // A name with "$" that is no variable is taken as it stands.
  EXPECT_EQ(lines("data g$ d2\n"), "1: Unable to open data file {g$} \n");
}

TEST_F(GraphData, ALineListsAtMostFiftyEightDatasets) {
  begin();
  // The x value is 0 and the value of column n + 1 is n, so dataset n must hold y = n and a shift
  // by one column would show.
  std::string row = "0";
  for (int i = 1; i <= 60; ++i) row += " " + std::to_string(i);
  write("wide.dat", row + "\n");
  EXPECT_EQ(lines("data wide.dat\n"), "1: Too many datasets in one DATA line, at most 58 \n");
  // Of sixty y columns the first 58 become datasets and the rest are dropped with one message. A
  // written list of sixty names meets the same limit.
  EXPECT_EQ(graph.ndata, 58);
  EXPECT_EQ(points_of(58), (std::vector<point>{{0, 58, 0}}));
  std::string list = "data wide.dat";
  for (int i = 1; i <= 60; ++i) list += " d" + std::to_string(i);
  EXPECT_EQ(lines(list + "\n"), "1: Too many datasets in one DATA line, at most 58 \n");
}

// Rows of 60 columns, some 720 characters each: column c of row r holds
// r * 1000 + c + 0.123456.
std::string wide_rows(int rows) {
  std::string text;
  for (int r = 1; r <= rows; ++r) {
    for (int c = 1; c <= 60; ++c) {
      char value[32];
      // The blank goes before each value but the first, so no row ends in one. Six decimals print
      // the value exactly as the literals in the tests spell it, which makes exact comparison
      // possible.
      std::snprintf(value, sizeof value, "%s%.6f", c > 1 ? " " : "", r * 1000 + c + 0.123456);
      text += value;
    }
    text += "\n";
  }
  return text;
}

TEST_F(GraphData, LongLinesAreReadWhole) {
  begin();
  write("long.dat", wide_rows(3));
  // The columns are taken from both ends of the line and out of order, so a line cut or split at a
  // buffer's length would give wrong points.
  EXPECT_EQ(lines("data long.dat d1=c1,c40 d2=c60,c2\n"), "");
  EXPECT_EQ(points_of(1), (std::vector<point>{
                              {1001.123456, 1040.123456, 0},
                              {2001.123456, 2040.123456, 0},
                              {3001.123456, 3040.123456, 0},
                          }));
  EXPECT_EQ(points_of(2), (std::vector<point>{
                              {1060.123456, 1002.123456, 0},
                              {2060.123456, 2002.123456, 0},
                              {3060.123456, 3002.123456, 0},
                          }));
  // The x column of D2 is column 60, so row 3 gives the largest x: 3000 + 60 + 0.123456.
  EXPECT_EQ(graph.data_range.xmax, 3060.123456);
  // Every value of a long line in one dataset, and the file's values are not
  // kept beside the datasets.
  std::string row;
  // 700 single digits and a final 78 make 701 values on one line. Index 699 holds 699 % 10 = 9,
  // and index 700 the 78.
  for (int i = 0; i < 700; ++i) row += std::to_string(i % 10) + " ";
  write("row.dat", row + "78\n");
  EXPECT_EQ(lines("data row.dat d3=c1,*\n"), "");
  ASSERT_EQ(graph.datasets[3]->np, 701);
  EXPECT_EQ(graph.datasets[3]->yv[699], 9);
  EXPECT_EQ(graph.datasets[3]->yv[700], 78);
  EXPECT_EQ(graph.tmp_values, nullptr);
}

TEST_F(GraphData, AMillionPointsAreReadIntoArraysOfTheirSize) {
  begin();
  constexpr int n = 1000000;
  {
    // The stream lives in its own block so that the file is closed and fully written before DATA
    // opens it.
    std::ofstream out(dir / "big.dat");
    for (int i = 0; i < n; ++i) out << i << ' ' << (i % 1000) * 0.5 << '\n';
  }
  // Taken before the read, so the difference later is what this one DATA line added.
  long long before = mem_in_use();
  std::string printed = lines("data big.dat d1\n");
  EXPECT_EQ(printed.find("Inconsistent"), std::string::npos) << printed;
  const dataset_rec& d = *graph.datasets[1];
  ASSERT_EQ(d.np, n);
  EXPECT_EQ(d.xv[n - 1], n - 1);
  // The last row has i = 999999, and 999 * 0.5 is 499.5.
  EXPECT_EQ(d.yv[n - 1], 499.5);
  EXPECT_EQ(graph.data_range.xmax, n - 1);
  // The dataset's arrays hold np + 1 entries each: 18 bytes a point.
  EXPECT_EQ(block_size(d.xv), (n + 1) * sizeof(double));
  EXPECT_EQ(block_size(d.yv), (n + 1) * sizeof(double));
  EXPECT_EQ(block_size(d.miss), (n + 1) * sizeof(int16_t));
  long long storage = mem_in_use() - before;
  graph_free_data();
  // before + storage is the memory in use just ahead of the free, so held is what the free gave
  // back.
  long long held = before + storage - mem_in_use();
  EXPECT_LT(storage, 4LL * n * 2 * 10 + 18LL * n + 1000);
  // Two doubles and a 16-bit flag for each of n + 1 entries, plus three headers of 8 bytes:
  // 18,000,042 bytes in all.
  long long arrays = static_cast<long long>(n + 1) * (8 + 8 + 2) + 3 * 8;
  EXPECT_GE(held, arrays);
  // What else was freed is the value storage: at most twice two values a point.
  EXPECT_LE(held - arrays, 2LL * (2 * n + 50) * 10 + 2 * 8);
}

// ---- BIGFILE ----

std::vector<point> stream(const std::string& spec, bool* opened = nullptr) {
  std::vector<point> points;
  // The loop and the close run even when the open failed: bigfile_next then gives no points, and
  // the tests of bad names depend on that.
  bool ok = bigfile_open(spec);
  if (opened) *opened = ok;
  double x, y;
  bool missing;
  while (bigfile_next(x, y, missing)) points.push_back({x, y, missing ? 1 : 0});
  bigfile_close();
  return points;
}

TEST_F(GraphData, BigfileColumns) {
  begin();
  write("big.dat", "\" comment\n1 2 3\n4\n5 6 7\n* 8 9\n10 * 11\n12 13 14");
  // Without columns in the name, x is column 1 and y column 2. The row with the single 4 has no
  // column 2 and is left out, while a missing x or y gives a missing point at 0, 0.
  EXPECT_EQ(stream("big.dat"),
            (std::vector<point>{{1, 2, 0}, {5, 6, 0}, {0, 0, 1}, {0, 0, 1}, {12, 13, 0}}));
  // With x from column 3 and y from column 1, the * in 10 * 11 isn't read, so that row is a good
  // point; in * 8 9 it is the y value and the point is missing.
  EXPECT_EQ(stream("big.dat,3,1"),
            (std::vector<point>{{3, 1, 0}, {7, 5, 0}, {0, 0, 1}, {11, 10, 0}, {14, 12, 0}}));
  // x column 0: x counts the points, every row its own number.
  EXPECT_EQ(stream("big.dat,0,2"),
            (std::vector<point>{{1, 2, 0}, {2, 6, 0}, {3, 8, 0}, {0, 0, 1}, {5, 13, 0}}));
}

TEST_F(GraphData, BigfileReadsLongLinesWhole) {
  begin();
  write("long.dat", wide_rows(3));
  EXPECT_EQ(stream("long.dat,1,40"), (std::vector<point>{
                                         {1001.123456, 1040.123456, 0},
                                         {2001.123456, 2040.123456, 0},
                                         {3001.123456, 3040.123456, 0},
                                     }));
  std::vector<point> all = stream("long.dat,1,*");
  ASSERT_EQ(all.size(), 180u);
  // Each row gives sixty points, so index 59 is the last value of row 1 and index 179 the last of
  // row 3; x goes on counting across rows.
  EXPECT_EQ(all[59], (point{60, 1060.123456, 0}));
  EXPECT_EQ(all[179], (point{180, 3060.123456, 0}));
}

TEST_F(GraphData, BigfileEveryValue) {
  begin();
  write("big.dat", "1 2\n\n3\n* 4");
  // The empty line adds nothing. The missing value keeps its count, 4, as x, where reading two
  // columns would give 0.
  EXPECT_EQ(stream("big.dat,1,*"),
            (std::vector<point>{{1, 1, 0}, {2, 2, 0}, {3, 3, 0}, {4, 0, 1}, {5, 4, 0}}));
}

TEST_F(GraphData, BigfileNameFromAVariableAndBadNames) {
  begin();
  write("v.dat", "1 2\n");
  var_ref v = var_create("B$");
  var_set_str(v.index, "V.DAT");
  EXPECT_EQ(stream("B$"), (std::vector<point>{{1, 2, 0}}));
  // Starts as true so that the false below must come from the failed open.
  bool opened = true;
  // Column 0 is refused for y, though for x it means counting the points.
  std::string printed = capture_stdout([&] { EXPECT_TRUE(stream("v.dat,1,0", &opened).empty()); });
  EXPECT_FALSE(opened);
  EXPECT_EQ(without_echo(printed),
            "0: Expecting \"file.name,xcoloumn,ycolumn\" found [v.dat,1,0] \n");
  printed = capture_stdout([&] { EXPECT_TRUE(stream("nosuch.dat", &opened).empty()); });
  EXPECT_FALSE(opened);
  EXPECT_EQ(without_echo(printed), "0: Unable to open data file {nosuch.dat} \n");
  // With one comma the whole text is the name.
  printed = capture_stdout([&] { stream("v.dat,1", &opened); });
  // The name looked for is then "v.dat,1", which isn't there. No file may stay open after any of
  // these failures.
  EXPECT_FALSE(opened);
  EXPECT_FALSE(bigfile_is_open());
}

int abort_after_first() {
  // The count lasts as long as the program and is not reset, so the first call ever lets reading
  // go on and each later one asks for an abort.
  static int calls = 0;
  return ++calls > 1 ? 1 : 0;
}

TEST_F(GraphData, AUserAbortMarksTheRestMissing) {
  begin();
  std::string text;
  // There must be more rows than bigfile_abort_interval, or the second call of the hook would not
  // come before the end.
  for (int i = 1; i <= 600; ++i) text += std::to_string(i) + " 1\n";
  write("big.dat", text);
  graph_hooks.user_abort = abort_after_first;
  std::vector<point> points = stream("big.dat");
  // An abort doesn't shorten the stream: all 600 points still arrive, so a caller that counts them
  // gets the same number.
  ASSERT_EQ(points.size(), 600u);
  // The hook is asked again after bigfile_abort_interval points, so the last point before that is
  // good and the next one is the first marked missing.
  EXPECT_EQ(points[bigfile_abort_interval - 1].missing, 0);
  EXPECT_EQ(points[bigfile_abort_interval].missing, 1);
  EXPECT_EQ(points[599].missing, 1);
}

}  // namespace
