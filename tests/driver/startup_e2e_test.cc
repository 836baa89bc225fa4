// The real binary, started the way a user starts it.
#include <gtest/gtest.h>

#include "harness/e2e.h"

namespace {

struct command_line_case {
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::string out;   // standard output, whole
  std::string err;   // standard error, whole
};

void PrintTo(const command_line_case& c, std::ostream* os) {
  for (const auto& a : c.args) *os << a << ' ';
}

class CommandLine : public testing::TestWithParam<command_line_case> {};

TEST_P(CommandLine, LoadsAndReports) {
  const command_line_case& c = GetParam();
  e2e_result r = run_vux({.args = c.args, .files = c.files, .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, c.out);
  EXPECT_EQ(r.err, c.err);
}

const std::string script = "size 10 8\n";

const command_line_case command_line_cases[] = {
    {{"plot"}, {}, "", "Input file does not exist (plot.vux) \n"},
    {{"plot"}, {{"plot.vux", script}}, "", ""},
    {{"PLOT.VUX"}, {{"PLOT.VUX", script}}, "", ""},
    {{"plot.dat"}, {}, "", "Input file does not exist (plot.dat) \n"},
    {{"dir.x/plot"}, {}, "", "Input file does not exist (dir.x/plot) \n"},
    {{"sub/plot"}, {{"sub/plot.vux", script}}, "", ""},
    {{"plot", "other"}, {{"plot.vux", script}}, "Unrecognised qualifier {OTHER} \n", ""},
    {{"-x", "plot"}, {{"plot.vux", script}}, "Unrecognised qualifier {-X} \n", ""},
    {{"/Trace", "/EPS", "/out=Fig.PS", "/DEVICE", "/DRAW", "plot"}, {{"plot.vux", script}}, "", ""},
    {{"/OUTPUT=a.ps", "-eps", "--nod", "plot"}, {{"plot.vux", script}}, "", ""},
    {{"./plot.vux"}, {{"plot.vux", script}}, "", ""},
    {{"/nonexistent-dir/plot.vux"}, {}, "", "Input file does not exist (/nonexistent-dir/plot.vux) \n"},
    {{"/MENU"}, {}, "", ""},
    {{"/MENU", "plot"}, {}, "", "Input file does not exist (plot.vux) \n"},
    {{"/menu", "/dra"}, {}, "", ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(command_line_cases));

TEST(CommandLine, ADirectoryGivenAsScriptIsReportedWithTheSystemReason) {
  e2e_result r = run_vux({.args = {"figs.vux"}, .files = {{"figs.vux/keep", ""}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "0: Unable to open input file {figs.vux} \n");
  EXPECT_EQ(r.err, "Reason: Is a directory\nPress return to continue\n");
}

TEST(CommandLine, PromptsForTheFileNameUntilOneIsGiven) {
  e2e_result r = run_vux({.stdin_text = "\n\nplot\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Enter name of VUX file ? Enter name of VUX file ? Enter name of VUX file ? ");
  EXPECT_EQ(r.err, "Input file does not exist (plot.vux) \n");
}

TEST(CommandLine, EndOfInputAtThePromptEndsWithStatusOne) {
  e2e_result r = run_vux({.stdin_closed = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Enter name of VUX file ? \nNo VUX file named, nothing to do\n");
}

TEST(CommandLine, DebugAsksForFlagsAndTraceAfterLoading) {
  e2e_result r = run_vux({.args = {"/DEBUG", "plot"}, .files = {{"plot.vux", script}},
                          .stdin_text = "16\nnone\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Debug options 16=do_pcode, 8=pass 4=polish, 2=eval Debug Trace ");
}

TEST(CommandLine, HelpAndVersion) {
  e2e_result help = run_vux({.args = {"--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("/EPS"), std::string::npos);
  EXPECT_NE(help.out.find("/NOMAXPATH"), std::string::npos);
  e2e_result version = run_vux({.args = {"--version"}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("VUX ", 0), 0u);
}

TEST(CommandLine, WritesNothingYet) {
  e2e_result r = run_vux({.args = {"plot"}, .files = {{"plot.vux", script}}, .stdin_closed = true});
  EXPECT_TRUE(r.written.empty());
}

}  // namespace
