// Data files of graphs through the real binary: rows far longer than one
// read, files that hold no data, and files that cannot be opened.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cctype>
#include <cstdio>
#include <sstream>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "harness/temp_dir.h"

namespace {

const std::string writing = "\n Writing output to file (fig.ps) \n";

constexpr int wide_rows = 5;

// Column c of row r holds r * 1000 + c + 0.123456: 60 columns, rows of
// some 720 characters.
std::string wide_value(int r, int c) {
  char text[32];
  std::snprintf(text, sizeof text, "%.6f", r * 1000 + c + 0.123456);
  return text;
}

std::string wide_file() {
  std::string text;
  for (int r = 1; r <= wide_rows; ++r) {
    for (int c = 1; c <= 60; ++c) text += (c > 1 ? " " : "") + wide_value(r, c);
    text += "\n";
  }
  return text;
}

e2e_result run_graph(const std::string& graph_lines, const std::string& after = "",
                     bool unprivileged = false) {
  return run_vux(
      {.args = {"fig"},
       .files = {{"fig.vux", "size 10 10\nbegin graph\n" + graph_lines + "end graph\n" + after},
                 {"long.dat", wide_file()},
                 {"empty.dat", ""},
                 {"comments.dat", "\" only a comment\n\n   \n"}},
       .stdin_closed = true,
       .unprivileged = unprivileged});
}

// The line through the points of columns 1 and 40 as the device writes it,
// from the page positions XG and YG give for them after the graph.
std::string expected_path(const std::string& positions) {
  std::istringstream in(positions);
  std::vector<std::string> p;
  for (std::string word; in >> word;) p.push_back(word);
  if (p.size() != 2 * wide_rows) return "positions: " + positions;
  std::string path = " newpath " + p[0] + " " + p[1] + " m \n" + p[0] + " " + p[1] + " m \n";
  for (size_t i = 2; i < p.size(); i += 2) path += p[i] + " " + p[i + 1] + " l \n";
  return path + "stroke \n";
}

// Writes XG and YG of every (column 1, column 40) point to xg.txt.
std::string positions_script() {
  std::string script = "fopen \"xg.txt\" f write\n";
  for (int r = 1; r <= wide_rows; ++r)
    script += "fwrite f xg(" + wide_value(r, 1) + ") yg(" + wide_value(r, 40) + ")\n";
  return script + "fclose f\n";
}

TEST(WideDataFile, DataReadsEveryRowWhole) {
  e2e_result r = run_graph(
      "  xaxis min 0 max 6000\n  yaxis min 0 max 6000\n  data long.dat d1=c1,c40\n  d1 line\n",
      positions_script());
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing);
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find(expected_path(r.file("xg.txt"))), std::string::npos) << r.file("xg.txt") << "\n"
                                                                         << ps;
  EXPECT_TRUE(render_postscript(r.dir / "fig.ps").ok);
}

// Scaled from the data: a piece of a row read as a row of its own would
// widen the range and move every point.
TEST(WideDataFile, BigfileDrawsWhatDataDraws) {
  e2e_result data = run_graph("  data long.dat d1=c1,c40\n  d1 line\n", positions_script());
  e2e_result big = run_graph("  d1 bigfile long.dat,1,40 autoscale line\n", positions_script());
  EXPECT_EQ(data.out, writing);
  EXPECT_EQ(big.out, writing);
  std::string ps = big.file("fig.ps");
  EXPECT_EQ(ps, data.file("fig.ps"));
  EXPECT_NE(ps.find(expected_path(big.file("xg.txt"))), std::string::npos) << ps;
  EXPECT_TRUE(render_postscript(big.dir / "fig.ps").ok);
}

struct empty_case {
  const char* name;
  std::string axes;
  std::string dataset;  // the graph line that names the file
  int line;             // the line the report names
};

void PrintTo(const empty_case& c, std::ostream* os) { *os << c.name; }

class EmptyDataFile : public testing::TestWithParam<empty_case> {};

TEST_P(EmptyDataFile, IsReportedOnceOnEveryAxisType) {
  const empty_case& c = GetParam();
  for (const char* file : {"empty.dat", "comments.dat"}) {
    std::string dataset = c.dataset;
    dataset.replace(dataset.find("FILE"), 4, file);
    e2e_result r = run_graph(c.axes + dataset);
    EXPECT_EQ(r.status, 0);
    std::string report = std::to_string(c.line) + ": Data file {" + file + "} holds no data \n";
    size_t at = r.out.find(report);
    EXPECT_NE(at, std::string::npos) << file << "\n" << r.out;
    EXPECT_EQ(r.out.find(report, at + 1), std::string::npos) << file << "\n" << r.out;
    EXPECT_TRUE(render_postscript(r.dir / "fig.ps").ok) << file;
  }
}

const std::string data_line = "  data FILE d1=c1,c2\n  d1 line\n";
// AUTOSCALE and LINE: the file is streamed twice, and reported once.
const std::string bigfile_line = "  d1 bigfile FILE autoscale line\n";

const empty_case empty_cases[] = {
    {"data, linear axes", "", data_line, 3},
    {"data, log x axis", "  xaxis log\n", data_line, 4},
    {"data, log y axis", "  yaxis log\n", data_line, 4},
    {"data, log axes", "  xaxis log\n  yaxis log\n", data_line, 5},
    {"bigfile, linear axes", "", bigfile_line, 4},
    {"bigfile, log x axis", "  xaxis log\n", bigfile_line, 5},
    {"bigfile, log axes", "  xaxis log\n  yaxis log\n", bigfile_line, 6},
};

INSTANTIATE_TEST_SUITE_P(Axes, EmptyDataFile, testing::ValuesIn(empty_cases));

// Each graph reports each of its empty BIGFILEs once, however often it is streamed.
TEST(EmptyDataFile, EveryGraphReportsEachEmptyBigfileOnce) {
  std::string graph =
      "begin graph\n  d1 bigfile empty.dat autoscale line\n"
      "  d2 bigfile comments.dat autoscale line\nend graph\n";
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 10\n" + graph + graph},
                                    {"empty.dat", ""},
                                    {"comments.dat", "\" no values\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.out, writing + "=== end graph\n5: Data file {empty.dat} holds no data \n" +
                       "5: Data file {comments.dat} holds no data \n" +
                       "=== end graph\n9: Data file {empty.dat} holds no data \n" +
                       "9: Data file {comments.dat} holds no data \n");
}

struct open_case {
  const char* name;
  std::string reason;
};

void PrintTo(const open_case& c, std::ostream* os) { *os << c.name; }

class UnopenableDataFile : public testing::TestWithParam<open_case> {};

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

TEST_P(UnopenableDataFile, SaysWhy) {
  const open_case& c = GetParam();
  // Root reads every file: the locked file is read as the user nobody.
  bool locked = c.reason == "Permission denied";
  // Named by its full path, the way a script names a file elsewhere; the
  // readers lower-case the name and find it again ignoring case.
  temp_dir elsewhere;
  open_to_nobody(elsewhere.dir());
  std::string file = "missing.dat";
  if (c.reason == "Is a directory") {
    elsewhere.write("folder.dat/x", "");
    file = lower_case(elsewhere.path("folder.dat").string());
  } else if (locked) {
    file = lower_case(elsewhere.write("locked.dat", "1 2\n3 4\n").string());
    ASSERT_EQ(chmod(elsewhere.path("locked.dat").c_str(), 0), 0);
  }
  for (const std::string& graph_line :
       {"  data " + file + " d1=c1,c2\n", "  d1 bigfile " + file + " line\n"}) {
    e2e_result r = run_graph(graph_line, "", locked);
    EXPECT_EQ(r.status, 0);
    EXPECT_NE(r.out.find("Unable to open data file {" + file + "} \n"), std::string::npos)
        << graph_line << r.out;
    EXPECT_NE(r.err.find("Reason: " + c.reason + "\n"), std::string::npos) << graph_line << r.err;
  }
}

const open_case open_cases[] = {
    {"a missing file", "No such file or directory"},
    {"a folder", "Is a directory"},
    {"an unreadable file", "Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Files, UnopenableDataFile, testing::ValuesIn(open_cases));

}  // namespace
