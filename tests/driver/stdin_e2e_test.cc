// "vux -": the script read from standard input, the figure written to
// standard output and every message to standard error.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"

namespace {

// Draws, talks while running (the line style) and reads an include file and
// a data file named relative to the current folder.
const std::string script =
    "size 8 6\nset lstyle -5\ninclude part.inc\nbegin graph\n  size 8 6\n  data pts.dat\n"
    "  d1 line\nend graph\n";
const std::map<std::string, std::string> read_files = {
    {"part.inc", "amove 1 1\nbox 2 1 fill red\n"}, {"pts.dat", "1 2\n2 3\n3 1\n"}};

std::map<std::string, std::string> with_script(const std::string& name, const std::string& text) {
  std::map<std::string, std::string> files = read_files;
  files[name] = text;
  return files;
}

// The figure and the messages of the same script run by its file name.
e2e_result run_by_name(const std::vector<std::string>& qualifiers) {
  std::vector<std::string> args = qualifiers;
  args.push_back("fig");
  return run_vux({.args = args, .files = with_script("fig.vux", script), .stdin_closed = true});
}

struct stdin_case {
  const char* name;
  std::vector<std::string> qualifiers;
  bool pipe;
  const char* figure;  // the file the run by name writes
};

void PrintTo(const stdin_case& c, std::ostream* os) { *os << c.name; }

class ScriptFromStandardInput : public testing::TestWithParam<stdin_case> {};

TEST_P(ScriptFromStandardInput, GivesTheFigureOnStandardOutputAlone) {
  const stdin_case& c = GetParam();
  e2e_result by_name = run_by_name(c.qualifiers);
  ASSERT_EQ(by_name.status, 0) << by_name.out;
  std::vector<std::string> args = c.qualifiers;
  args.push_back("-");
  e2e_result r =
      run_vux({.args = args, .files = read_files, .stdin_text = script, .stdin_pipe = c.pipe});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, by_name.file(c.figure));
  // The same messages, on standard error, the figure named "-".
  std::string said = by_name.out;
  said.replace(said.find(c.figure), std::string(c.figure).size(), "-");
  EXPECT_NE(said.find("Invalid line style"), std::string::npos) << said;
  std::string messages;
  for (size_t at = 0, end; (end = r.err.find('\n', at)) != std::string::npos; at = end + 1) {
    std::string line = r.err.substr(at, end - at + 1);
    if (line.rfind("KVUX V3.3b", 0) != 0) messages += line;
  }
  EXPECT_EQ(messages, said);
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

const stdin_case stdin_cases[] = {
    {"redirected", {}, false, "fig.ps"},
    {"piped as EPS", {"/EPS"}, true, "fig.eps"},
};

INSTANTIATE_TEST_SUITE_P(Runs, ScriptFromStandardInput, testing::ValuesIn(stdin_cases));

TEST(ScriptFromStandardInput, OutWritesTheFigureToAFileAndTheMessagesToStandardOutput) {
  e2e_result by_name = run_by_name({});
  e2e_result r = run_vux(
      {.args = {"-", "/OUT=Page.ps"}, .files = read_files, .stdin_text = script, .stdin_pipe = true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.file("Page.ps"), by_name.file("fig.ps"));
  EXPECT_NE(r.out.find("\n Writing output to file (Page.ps) \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("Invalid line style"), std::string::npos) << r.out;
  EXPECT_EQ(r.written, std::vector<std::string>{"Page.ps"});
}

// Standard input held the script: nobody is left to answer, so the question
// takes its default and nothing runs.
TEST(ScriptFromStandardInput, TheQuestionTakesItsDefault) {
  e2e_result r = run_vux({.args = {"-"},
                          .stdin_text = "size 4 4\nbox 1 1 fill nosuch\n",
                          .stdin_pipe = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_NE(r.err.find("2: Abort (Y/N)  [Y] \n"), std::string::npos) << r.err;
  EXPECT_EQ(r.err.find("Writing output"), std::string::npos) << r.err;
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

// As an empty script file: the default page.
TEST(ScriptFromStandardInput, AnEmptyStandardInputIsAnEmptyScript) {
  e2e_result by_name = run_vux({.args = {"fig"}, .files = {{"fig.vux", ""}}, .stdin_closed = true});
  ASSERT_EQ(by_name.status, 0);
  e2e_result r = run_vux({.args = {"-"}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, by_name.file("fig.ps"));
}

}  // namespace
