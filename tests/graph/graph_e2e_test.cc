// Graph blocks run through the real binary: their messages, the lines that
// run after them and data files of many points.
#include <gtest/gtest.h>

#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "interpreter/script_probe.h"

namespace {

using values = std::vector<std::string>;

// Runs "size 10 12" and body as fig.vux beside files; answer, when given, is
// typed to the question that follows compile-time messages.
e2e_result run_with(const std::string& body, std::map<std::string, std::string> files = {},
                    std::vector<std::string> args = {"fig"}, const std::string& answer = "") {
  // The line put in front shifts the numbers: line n of body is line n + 1 of the script, and
  // messages count in script lines. A file named fig.vux passed in files would be replaced.
  files["fig.vux"] = "size 10 12\n" + body;
  e2e_run run{.args = std::move(args), .files = std::move(files)};
  // Without an answer the input is closed, so that a question cannot leave the run waiting for
  // one.
  if (answer.empty())
    run.stdin_closed = true;
  else
    run.stdin_text = answer;
  return run_vux(run);
}

// The two lines a graph that draws no dataset prints, reported on line n.
std::string reminder(int n) {
  // The graph is drawn at its end, so callers pass the script line of "end graph".
  std::string at = std::to_string(n) + ": ";
  return at + "You must specify in a DN command wether to draw LINES, or MARKERS\n" + at +
         "e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n";
}

TEST(GraphBlockRun, TheLineAfterTheBlockRunsOnceAndMessagesNameTheirLines) {
  e2e_result r = run_with(
      "amove 1 1\nbegin graph\n  size 8 8\n  data f.dat\n  xaxis min 0 foo\n  zaxis max 3\n  d1 "
      "marker circle\n"
      "  zzz\n  d200 line\n  bar d1,d0 color red\n  fill 3\nend graph\namove 1 9\n",
      {{"f.dat", "1 2 3\n4 5\n"}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r),
            "===   data f.dat\n5: MUST FIX *** Inconsistent columns in {f.dat} 2 3 \n"
            "===   xaxis min 0 foo\n6: Unrecognised GRAPH %AXIS sub command {FOO} 4\n"
            "===   zaxis max 3\n7: axis type did not match {ZAXIS} assuming xaxis \n"
            "===   zzz\n9: Unrecognised graph sub command {ZZZ} 1 \n"
            " ===   d200 line\n10: Dataset number 200 out of range, expecting 1 to 100 \n"
            "===   bar d1,d0 color red\n11: Error in bar command {D1,D0}  token number 2 \n"
            "===   fill 3\n12: Invalid fill option, wanted d1,d2 or x1,d1 or d1,x2 or d1 \n"
            "=== end graph\n13: No data in bargraph datasets\n");
  // The first amove goes to y = 1 and so is no probe. A second "1" would mean that the line after
  // the block had run twice.
  EXPECT_EQ(probes(r), (values{"1"}));
}

// The graph, drawn at the origin, stays away from the probes at y = 9.
TEST(GraphBlockRun, AGraphInALoopEndsEveryTime) {
  e2e_result r = run_with(
      "for i = 1 to 3\n  amove 0 0\n  begin graph\n    size 4 4\n  end graph\n  amove i 9\nnext "
      "i\namove 7 9\n");
  // The line is echoed once, before the first message, although the reminder comes on each pass
  // through the loop.
  EXPECT_EQ(messages(r), "===   end graph\n" + reminder(6) + reminder(6) + reminder(6));
  EXPECT_EQ(probes(r), (values{"1", "2", "3", "7"}));
}

TEST(GraphBlockRun, AMissingDataFileIsReportedWithTheReason) {
  e2e_result r = run_with("begin graph\n  data none.dat\nend graph\namove 2 9\n");
  EXPECT_EQ(messages(r),
            "===   data none.dat\n3: Unable to open data file {none.dat} \n=== end graph\n" +
                reminder(4));
  // The system's reason goes to standard error, so it is looked for there and not in messages.
  EXPECT_NE(r.err.find("Reason: No such file or directory\n"), std::string::npos) << r.err;
  EXPECT_EQ(probes(r), (values{"2"}));
}

TEST(GraphBlockRun, AGraphBlockReachedFromInsideAnotherIsPassedOver) {
  e2e_result r = run_with(
      "sub f x\namove x+5 9\namove 0 0\nbegin graph\n  d2 line\nend graph\nreturn x*2\nend sub\n"
      "begin graph\n  d1 lwidth f(1)\nend graph\namove 1 9\n");
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(
      messages(r),
      "=== begin graph\n5: Graph block inside another graph block, not drawn \n=== end graph\n" +
          reminder(12));
  EXPECT_EQ(probes(r), (values{"6", "1"}));
}

TEST(GraphBlockRun, TheDataFileNameMayComeFromAVariable) {
  e2e_result r = run_with("f$ = \"d.dat\"\nbegin graph\n  data f$ d1=c1,c5\nend graph\n",
                          {{"d.dat", "1 2\n"}});
  // The echo shows the line as written, with f$, while the warning names the file that f$ stands
  // for. Column 5 is asked for and the file has 2; d1 has no line or marker, so the reminder
  // follows.
  EXPECT_EQ(messages(r),
            "===   data f$ d1=c1,c5\n4: Warning, expecting 5 columns in data file {d.dat} found 2 "
            "\n=== end graph\n" +
                reminder(5));
}

TEST(GraphBlockRun, TheTraceEchoesTheBlockLines) {
  // The "n" answers the question described at run_with; with no answer given, the input would be
  // closed instead.
  e2e_result r = run_with("begin graph\n  hscale 0.5\nend graph\n", {}, {"fig", "/TRACE"}, "n\n");
  // The trace gives the line twice, first as written and then split into tokens, with the command
  // in capitals.
  EXPECT_NE(r.out.find("3: Graph   |   hscale 0.5 1 \n3: {HSCALE} {0.5} \n"), std::string::npos)
      << r.out;
}

TEST(GraphBlockRun, XgAndYgGiveZeroBeforeAnyGraphWasDrawn) {
  // The added 1 and 2 tell the two probes apart and would show any result other than zero.
  e2e_result r = run_with("amove xg(5)+1 9\namove yg(5)+2 9\n");
  EXPECT_EQ(messages(r), "");
  EXPECT_EQ(probes(r), (values{"1", "2"}));
}

TEST(GraphBlockRun, AMillionPointsAreRead) {
  std::ostringstream data;
  for (int i = 0; i < 1000000; ++i) data << i << ' ' << i % 7 << '\n';
  e2e_result r = run_with("begin graph\n  data big.dat\n  d1 line\nend graph\namove 3 9\n",
                          {{"big.dat", data.str()}});
  EXPECT_EQ(r.status, 0);
  // Only the allocator's notes of large requests: the dataset's three arrays.
  std::string out = messages(r);
  // The output is not empty here, so it is searched for the unwanted words instead of being
  // compared with "".
  EXPECT_EQ(out.find("Inconsistent"), std::string::npos) << out;
  EXPECT_EQ(out.find("Warning"), std::string::npos) << out;
  // Room is made for one element more than the points: 1000001 * 8 = 8000008 bytes for an array of
  // coordinates, and 1000001 * 2 = 2000002 for the flags of missing points.
  EXPECT_NE(out.find("(z) allocating a lot of memory 8000008 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("(z) allocating a lot of memory 2000002 \n"), std::string::npos) << out;
  EXPECT_EQ(probes(r), (values{"3"}));
}

// Lines that take sub-commands at their word: none may stop the run.
TEST(GraphBlockRun, BadLinesNeverStopTheRun) {
  // The lines stop short of an argument, leave items of a comma list empty, give names longer than
  // usual or numbers beyond an int, such as 99999999999. They share one block, so what one line
  // leaves behind is there when the next is read.
  const char* lines[] = {"data",
                         "data f.dat d1=",
                         "data f.dat =",
                         "data f.dat d1=c1,*,",
                         "data f.dat d=,",
                         "data f.dat d1=c99999999999,c1",
                         "data f.dat d0",
                         "data \"f.dat\"",
                         "bar",
                         "bar ,,,",
                         "bar d1 from",
                         "bar d1 color ,,,,,,,,,,,,,,,,,,,,,,,,,",
                         "fill",
                         "fill ,",
                         "fill x1,",
                         "fill ,x2",
                         "fill d1 color",
                         "d",
                         "d1",
                         "d1 key",
                         "d1 bigfile",
                         "d1 err",
                         "d1 marker",
                         "d0 lstyle 1234567890123",
                         "xnames",
                         "xplaces",
                         "key offset",
                         "key pos",
                         "title",
                         "xtitle",
                         "size",
                         "size 0 0",
                         "hscale",
                         "let",
                         "xaxis min",
                         "xaxis dpoints 1e300",
                         "xaxis nticks -1e300",
                         "yaxis color",
                         "x2labels",
                         "y2side lstyle",
                         "xsubticks lwidth",
                         "d1 mdata",
                         "d1 mdata dx",
                         "d99999999999 line",
                         "names",
                         "placesx 1",
                         "titlex",
                         "dtitle t",
                         "\"quoted\" line"};
  std::string body = "begin graph\n";
  for (const char* line : lines) body += std::string("  ") + line + "\n";
  body += "end graph\namove 4 9\n";
  // f.dat exists, so the data lines that name it get past opening the file and their column lists
  // are really read.
  e2e_result r = run_with(body, {{"f.dat", "1 2\n3 4\n"}});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  // The texts of the messages are not compared. The probe stands after "end graph", so reaching it
  // shows that the block was both read and ended.
  EXPECT_EQ(probes(r), (values{"4"}));
}

}  // namespace
