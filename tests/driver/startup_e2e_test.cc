// The real binary, started the way a user starts it.
#include <gtest/gtest.h>

#include <filesystem>

#include "harness/e2e.h"

namespace {

// One command line with the files laid out for it and everything the run should show and write.
struct command_line_case {
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::string out;     // standard output, whole
  std::string loaded;  // what loading put on the status line ("" when nothing)
  std::string output;  // the figure written ("" when none)
  int status = 0;
};

// The cases have no names of their own, so a failure is recognised by its arguments.
void PrintTo(const command_line_case& c, std::ostream* os) {
  for (const auto& a : c.args) *os << a << ' ';
}

class CommandLine : public testing::TestWithParam<command_line_case> {};

// These progress lines are expected on standard error, apart from the messages on standard output.
const std::string run_status = "KVUX V3.3b,  Compiling...\nKVUX V3.3b,  Running...\n";

std::string writing(const std::string& name) {
  return "\n Writing output to file (" + name + ") \n";
}

// Standard input is closed, so a run that asks a question meets the end of input instead of
// waiting.
TEST_P(CommandLine, LoadsRunsAndReports) {
  const command_line_case& c = GetParam();
  e2e_result r = run_vux({.args = c.args, .files = c.files, .stdin_closed = true});
  EXPECT_EQ(r.status, c.status);
  // Standard output is compared whole: the expected text, followed by the line naming the figure
  // when one is due.
  EXPECT_EQ(r.out, c.out + (c.output.empty() ? "" : writing(c.output)));
  // Only the start of standard error is compared, so later text is allowed, and an empty
  // expectation accepts anything.
  EXPECT_EQ(r.err.substr(0, c.loaded.size()), c.loaded);
  if (!c.output.empty()) {
    EXPECT_TRUE(r.has_file(c.output)) << c.output;
    // The figure must be the only file written, which also rules out a leftover temporary file.
    EXPECT_EQ(r.written.size(), 1u);
  } else {
    EXPECT_TRUE(r.written.empty());
  }
}

const std::string script = "size 10 8\n";
const std::string missing = "Input file does not exist (";

// A name without an extension gets .vux, and the figure takes the script's name and folder with
// .ps, or .eps under /EPS. A name given with /OUT is used as it stands, even beside /EPS. A second
// file name counts as an unknown qualifier and is reported in upper case, but the run goes on. The
// empty file Out/keep is there so that the folder Out exists before the run.
const command_line_case command_line_cases[] = {
    {{"plot"}, {}, "", missing + "plot.vux) \n", "", 1},
    {{"plot"}, {{"plot.vux", script}}, "", run_status, "plot.ps"},
    {{"PLOT.VUX"}, {{"PLOT.VUX", script}}, "", run_status, "PLOT.ps"},
    {{"plot.dat"}, {}, "", missing + "plot.dat) \n", "", 1},
    {{"dir.x/plot"}, {{"dir.x/plot.vux", script}}, "", run_status, "dir.x/plot.ps"},
    {{"sub/plot"}, {{"sub/plot.vux", script}}, "", run_status, "sub/plot.ps"},
    {{"plot", "other"},
     {{"plot.vux", script}},
     "Unrecognised qualifier {OTHER} \n",
     run_status,
     "plot.ps"},
    {{"-x", "plot"},
     {{"plot.vux", script}},
     "Unrecognised qualifier {-X} \n",
     run_status,
     "plot.ps"},
    {{"/Eps", "/out=Fig.PS", "/DEVICE", "/DRAW", "plot"},
     {{"plot.vux", script}},
     "",
     run_status,
     "Fig.PS"},
    // Names typed on the command line keep their case, the output's too.
    {{"/OUT=Mixed.EPS", "/EPS", "fig"}, {{"fig.vux", script}}, "", run_status, "Mixed.EPS"},
    {{"Mixed"}, {{"Mixed.vux", script}}, "", run_status, "Mixed.ps"},
    {{"/EPS", "Mixed.Vux"}, {{"Mixed.Vux", script}}, "", run_status, "Mixed.eps"},
    {{"/OUT=Out/Fig_Final.PS", "fig"},
     {{"fig.vux", script}, {"Out/keep", ""}},
     "",
     run_status,
     "Out/Fig_Final.PS"},
    {{"/OUTPUT=a.ps", "-eps", "--nod", "plot"}, {{"plot.vux", script}}, "", run_status, "a.ps"},
    {{"/eps", "plot"}, {{"plot.vux", script}}, "", run_status, "plot.eps"},
    {{"./plot.vux"}, {{"plot.vux", script}}, "", run_status, "./plot.ps"},
    // Nothing drawn, no figure written: status 1.
    {{"/MENU"}, {}, "", "", "", 1},
    {{"/MENU", "plot"}, {}, "", missing + "plot.vux) \n", "", 1},
    {{"/menu", "/dra"}, {}, "", run_status, "", 1},
};

INSTANTIATE_TEST_SUITE_P(Cases, CommandLine, testing::ValuesIn(command_line_cases));

// A leading slash also marks a qualifier, so this path has to be told apart from one. The tests
// written with TEST run as CommandLine, those of the table as Cases/CommandLine, so the two groups
// can share the name.
TEST(CommandLine, AnAbsolutePathIsAFileName) {
  e2e_result r = run_vux({.args = {"/nonexistent-dir/plot.vux"}, .stdin_closed = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.err, "Input file does not exist (/nonexistent-dir/plot.vux) \n");
  EXPECT_EQ(r.out, "");
}

TEST(CommandLine, ADirectoryGivenAsScriptIsReportedWithTheSystemReason) {
  // The file figs.vux/keep makes figs.vux a folder. It exists, so the message differs from that
  // for a missing script, and the system's reason goes to standard error.
  e2e_result r =
      run_vux({.args = {"figs.vux"}, .files = {{"figs.vux/keep", ""}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "0: Unable to open input file {figs.vux} \n");
  EXPECT_EQ(r.err, "Reason: Is a directory\n");
  EXPECT_TRUE(r.written.empty());
}

// Two empty answers each bring the question back, and the third is taken and gets its extension.
// Piped input is not echoed, so the three prompts stand on one line.
TEST(CommandLine, PromptsForTheFileNameUntilOneIsGiven) {
  e2e_result r = run_vux({.files = {{"plot.vux", script}}, .stdin_text = "\n\nplot\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "Enter name of VUX file ? Enter name of VUX file ? Enter name of VUX file ? " +
                       writing("plot.ps"));
  EXPECT_EQ(r.err, run_status);
}

// The end of input must not be treated like an empty answer, which asks again: the prompt would
// then repeat for ever.
TEST(CommandLine, EndOfInputAtThePromptEndsWithStatusOne) {
  e2e_result r = run_vux({.stdin_closed = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "Enter name of VUX file ? \nNo VUX file named, nothing to do\n");
}

TEST(CommandLine, DebugAsksForFlagsAndTraceAfterLoading) {
  // The two input lines answer two questions in turn: "16" is the flags, "none" the trace.
  e2e_result r = run_vux(
      {.args = {"/DEBUG", "plot"}, .files = {{"plot.vux", script}}, .stdin_text = "16\nnone\n"});
  EXPECT_EQ(r.status, 0);
  // Searching backwards from position 0 can match only at the start, so this checks how the output
  // begins.
  EXPECT_EQ(r.out.rfind("Debug options 16=do_pcode, 8=pass 4=polish, 2=eval Debug Trace ", 0), 0u);
  // Debug flag 16 came through: the run announces and traces each command.
  EXPECT_NE(r.out.find("1: Call do_pcode[1] \n"), std::string::npos) << r.out;
  EXPECT_NE(r.out.find("1: Command 42 {SIZE} \n"), std::string::npos);
}

TEST(CommandLine, HelpAndVersion) {
  e2e_result help = run_vux({.args = {"--help"}});
  EXPECT_EQ(help.status, 0);
  EXPECT_NE(help.out.find("/EPS"), std::string::npos);
  EXPECT_NE(help.out.find("/NOMAXPATH"), std::string::npos);
  // The short form must print exactly the same text as the long one.
  e2e_result short_help = run_vux({.args = {"-h"}});
  EXPECT_EQ(short_help.status, 0);
  EXPECT_EQ(short_help.out, help.out);
  e2e_result version = run_vux({.args = {"--version"}});
  EXPECT_EQ(version.status, 0);
  EXPECT_EQ(version.out.rfind("VUX ", 0), 0u);
}

}  // namespace

namespace {

namespace fs = std::filesystem;

// Copies the binary to bin and the fonts to share/vux under a fresh root, the layout of an
// installation. The run starts from that copy, and its standard output must hold nothing but the
// line naming the figure, so no complaint about fonts.
TEST(InstalledTree, FindsItsDataInShareVux) {
  temp_dir tree;
  const fs::path& root = tree.dir();
  fs::create_directories(root / "bin");
  fs::create_directories(root / "share/vux");
  fs::copy_file(VUX_BINARY, root / "bin/vux", fs::copy_options::overwrite_existing);
  fs::copy(fs::path(VUX_SOURCE_DIR) / "data/font", root / "share/vux/font",
           fs::copy_options::recursive);
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 12\namove 2 2\nmarker fcircle\n"}},
                          .stdin_closed = true,
                          .binary = (root / "bin/vux").string()});
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  EXPECT_NE(r.file("fig.ps").find("curveto"), std::string::npos);
}

// The same tree without share/vux: the missing font.dat is reported, yet the status stays 0 and
// the figure is written.
TEST(InstalledTree, WithoutFontDataTheRunGoesOnWithoutFonts) {
  temp_dir tree;
  const fs::path& root = tree.dir();
  fs::create_directories(root / "bin");
  fs::copy_file(VUX_BINARY, root / "bin/vux", fs::copy_options::overwrite_existing);
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 12\namove 2 2\n"}},
                          .stdin_closed = true,
                          .binary = (root / "bin/vux").string()});
  EXPECT_EQ(r.status, 0) << r.out;
  // The message names the folder looked in (and is cut at 80 characters).
  EXPECT_EQ(
      r.out.rfind(
          "\n Writing output to file (fig.ps) \n=== size 10 12\n1: Unable to open font.dat file {",
          0),
      0u)
      << r.out;
  // Compared whole, so the system's reason may appear only once.
  EXPECT_EQ(
      r.err,
      "KVUX V3.3b,  Compiling...\nKVUX V3.3b,  Running...\nReason : No such file or directory\n");
  EXPECT_TRUE(r.has_file("fig.ps"));
}

}  // namespace
