// Hostile scripts and hostile runs through the real binary: every figure that
// is written renders, no earlier figure or script is lost, and refusals end
// with a message instead of a hang or a crash.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/wait.h>
#include <unistd.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Placed as fig.ps before a run that must fail or be killed, then compared byte for byte
// afterwards.
const std::string earlier_figure = "%!PS-Adobe-1.0 \n% the figure of an earlier run\n";

// Stores the script as fig.vux and names it last on the command line, after the extra arguments.
// An entry called fig.vux in more_files is overwritten by the script. Standard input holds the
// single answer "n", so a question such as "Abort (Y/N)" gets a reply, and a further question
// meets the end of input.
e2e_result run_fig(const std::string& script, std::vector<std::string> extra_args = {},
                   std::map<std::string, std::string> more_files = {}) {
  std::vector<std::string> args = std::move(extra_args);
  args.push_back("fig.vux");
  more_files["fig.vux"] = script;
  return run_vux({.args = args, .files = more_files, .stdin_text = "n\n"});
}

struct geometry_case {
  const char* name;
  const char* script;
  const char* message;  // part of the console output, or empty
};

// GoogleTest picks this overload up by argument lookup; without it a failing case would be printed
// as raw bytes.
void PrintTo(const geometry_case& c, std::ostream* os) { *os << c.name; }

class DegenerateGeometry : public testing::TestWithParam<geometry_case> {};

TEST_P(DegenerateGeometry, RendersWithoutError) {
  // The page size is put in front here, so the scripts in the table start with their drawing
  // commands.
  e2e_result r = run_fig(std::string("size 10 10\n") + GetParam().script);
  ASSERT_EQ(r.status, 0) << r.out;
  // An empty message is found at position 0, so cases without one pass this check.
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
  ASSERT_TRUE(r.has_file("fig.ps"));
  // The skip comes after the checks of status, message and file, so those still count on a machine
  // without Ghostscript.
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output << "\n" << r.file("fig.ps");
}

// A bad line style is reported with the characters used instead. In "-5" the "-" (45) lies 3 from
// "0" (48), which gives "35". Bytes above 127 lie so far from "0" that the sum would leave the
// range of a signed char, so they come out as 0x7f, its highest value.
const geometry_case geometry_cases[] = {
    {"arcto_coincident_points", "amove 1 1\narcto 1 1 0 0 0.5\n", ""},
    {"arcto_on_one_line", "amove 0 0\narcto 1 0 -2 0 0.5\n", ""},
    {"negative_line_style", "set lstyle -5\namove 1 1\naline 5 5\n",
     "Invalid line style {-5}, using {35}"},
    // A byte above 127 lies below "0" as a char; its distance from "0" must
    // not wrap round to a negative dash (found by fuzz_script).
    {"key_line_style_of_high_bytes", "amove 1 1\nbegin key\ntext a lstyle 1\x9d\x80\nend key\n",
     "Invalid line style {1\x9d\x80}, using {1\x7f\x7f}"},
    {"graph_line_style_of_high_bytes",
     "begin graph\nlet d1 = x from 0 to 5\nd1 line lstyle \xc3\xa9\nend graph\n",
     "Invalid line style {\xc3\xa9}, using {\x7f\x7f}"},
    {"negative_dash_length", "set dashlen -1\nset lstyle 3\namove 1 1\naline 5 5\n",
     "Negative dash length -1, using 1"},
    {"aline_after_newpath", "amove 1 1\naline 2 2\nnewpath\naline 5 5\n", ""},
    {"path_starting_with_rbezier", "amove 1 1\nbegin path stroke\nrbezier 1 1 2 1 3 0\nend path\n",
     ""},
    {"flat_matrix_marker", "amove 2 2\nscale 0 0\nmarker flower\namove 3 3\naline 4 4\n", "FLAT"},
    {"flat_matrix_restored",
     "amove 2 2\nbegin scale 0 1\ncircle 1\naline 3 3\nend scale\naline 5 5\n", ""},
};

// The names become parts of the test names, so each must be unique and hold only letters, digits
// and underscores.
INSTANTIATE_TEST_SUITE_P(Scripts, DegenerateGeometry, testing::ValuesIn(geometry_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// Each call makes two more, so carrying on after the first refusal would try a number of branches
// that doubles with every level and would repeat the message. Exactly one message shows that the
// whole chain of calls is given up at the limit.
TEST(Reliability, ASubroutineCallingItselfTwiceStopsAtTheLimitWithOneMessage) {
  e2e_result r = run_fig("size 10 10\nsub s n\nx = s(1)\nx = s(1)\nend sub\nx = s(1)\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(count_of(r.out, "Too many nested calls"), 1) << r.out.substr(0, 2000);
}

// The string starts with 2 characters and doubles in each round: 524288 after 18 rounds, while the
// 19th would give 1048576 and crosses the limit of 1000000. Uncut, 40 rounds would ask for 2 to
// the power 41 characters.
TEST(Reliability, AStringDoubledWithoutEndIsCutWithAMessage) {
  e2e_result r = run_fig("size 10 10\na$ = \"xy\"\nfor i = 1 to 40\na$ = a$+a$\nnext i\n");
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 500);
  EXPECT_NE(r.out.find("String longer than 1000000 characters, cut"), std::string::npos)
      << r.out.substr(0, 500);
}

struct refusal_case {
  const char* name;
  const char* script;
  const char* message;
};

void PrintTo(const refusal_case& c, std::ostream* os) { *os << c.name; }

class NotARegularFile : public testing::TestWithParam<refusal_case> {};

// Reading /dev/zero never reaches an end, so an opener that accepted it would hang. Status 0 shows
// that a refusal is only reported and does not fail the run.
TEST_P(NotARegularFile, IsRefusedWithItsMessage) {
  e2e_result r = run_fig(std::string("size 10 10\namove 1 1\n") + GetParam().script);
  EXPECT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
}

// The expected texts differ in case: the unquoted names after include come back in upper case, the
// quoted ones as they were typed.
const refusal_case refusal_cases[] = {
    {"postscript_dev_zero", "postscript \"/dev/zero\" 5 5\n", "/dev/zero"},
    {"include_dev_zero", "include /dev/zero\n", "Unable to open input file {/DEV/ZERO} "},
    {"bigfile_dev_zero", "bigfile \"/dev/zero\"\n", "Unable to open bigfile {/dev/zero}"},
    {"include_folder", "include /tmp\n", "Unable to open input file {/TMP} "},
    {"fopen_dev_zero", "fopen \"/dev/zero\" f1 read\n", "Can't open {/dev/zero}"},
};

INSTANTIATE_TEST_SUITE_P(Openers, NotARegularFile, testing::ValuesIn(refusal_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// Folder and file both differ in case from what the script asks for, so matching only the last
// part of the path would not find the file.
TEST(Reliability, AnIncludeNamedInAnotherCaseIsFoundFolderByFolder) {
  e2e_result r = run_vux({.args = {"fig.vux"},
                          .files = {{"fig.vux", "size 10 10\ninclude parts/box.vux\n"},
                                    {"Parts/Box.vux", "amove 1 1\nbox 2 2\n"}},
                          .stdin_text = "n\n"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out.find("Unable to open"), std::string::npos) << r.out;
  EXPECT_NE(r.file("fig.ps").find("stroke"), std::string::npos);
}

// The box is drawn before the error, so the run fails with a figure already under way. The macro
// \a contains itself, so expanding it would never end.
TEST(Reliability, AFatalErrorLeavesTheEarlierFigureAndNoTemporaryFile) {
  e2e_result r =
      run_fig("size 4 4\namove 1 1\nbox 1 1\ntextdef \\def\\a{x\\a}\ntextdef x\\sup{\\a}\n", {},
              {{"fig.ps", earlier_figure}});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.file("fig.ps"), earlier_figure);
  // The streamed text is evaluated only when the check fails, so front() is not called on an empty
  // list.
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

TEST(Reliability, ADiskFullEndsWithStatusTwoAndOneMessage) {
  if (!fs::exists("/dev/full")) GTEST_SKIP() << "no /dev/full";
  // Every write to /dev/full fails as if the disk were full. 20000 short lines give far more
  // output than a usual stdio buffer holds, so writes can fail again and again during the run, yet
  // the message may appear only once.
  e2e_result r = run_fig("size 10 10\namove 1 1\nfor i = 1 to 20000\nrline 0.0001 0.0001\nnext i\n",
                         {"/OUT=/dev/full"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(count_of(r.err, "Unable to write to output file"), 1) << r.err;
}

// Opening the output would truncate the script, so the clash has to be noticed before that. The
// script is compared in full afterwards, and no other file may appear.
TEST(Reliability, AnOutputNamedLikeTheScriptIsRefused) {
  const std::string script = "size 10 10\namove 1 1\nbox 2 2\n";
  e2e_result r = run_fig(script, {"/OUT=fig.vux"});
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.out.find("Output file {fig.vux} is the script being run, not written"),
            std::string::npos)
      << r.out;
  EXPECT_EQ(r.file("fig.vux"), script);
  EXPECT_TRUE(r.written.empty());
}

// Starts vux on an endless script and ends it with SIGTERM once it writes.
TEST(Reliability, SigtermLeavesTheEarlierFigureAndNoTemporaryFile) {
  temp_dir folder;
  const fs::path& dir = folder.dir();
  // A billion steps that go nowhere keep the run busy far longer than the wait below.
  folder.write("fig.vux", "size 10 10\namove 1 1\nfor i = 1 to 1000000000\nrline 0 0\nnext i\n");
  folder.write("fig.ps", earlier_figure);
  pid_t pid = fork();
  ASSERT_GE(pid, 0);
  // The child moves into the folder so that the script and figure are found by plain names. It
  // leaves by _exit, which neither flushes output buffers copied from the test process nor runs
  // its exit handlers.
  if (pid == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout)) _exit(127);
    execl(VUX_BINARY, VUX_BINARY, "fig.vux", static_cast<char*>(nullptr));
    // Reached only when execl fails; the parent then sees an ordinary exit instead of a signal,
    // and the status check fails.
    _exit(127);
  }
  // Waits until the run has begun its figure: a second file in the folder.
  bool writing = false;
  // The folder starts with two files, fig.vux and fig.ps, so a third means that output has begun.
  // 20000 tries of at least 500 microseconds give the run about 10 seconds.
  for (int tries = 0; tries < 20000 && !writing; ++tries) {
    writing = std::distance(fs::directory_iterator(dir), fs::directory_iterator()) > 2;
    if (!writing) usleep(500);
  }
  // Sent even when the wait ran out, so that waitpid does not sit out the endless script.
  kill(pid, SIGTERM);
  int status = 0;
  waitpid(pid, &status, 0);
  EXPECT_TRUE(writing);
  // The run must die of the signal itself; cleaning up and then exiting with a normal status would
  // fail here.
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == SIGTERM) << status;
  EXPECT_EQ(read_file(dir / "fig.ps"), earlier_figure);
  // Back to the two files of the start, so the third one is gone.
  EXPECT_EQ(std::distance(fs::directory_iterator(dir), fs::directory_iterator()), 2);
}

// times copies of a line, each # replaced by the copy's number.
std::string repeated(const std::string& line_with_n, int times, bool backwards = false) {
  std::string text;
  // Only the first # of a line is replaced, and a line without one is repeated unchanged. Counting
  // backwards closes nested blocks innermost first: "next i#" three times gives i2, i1, i0.
  for (int i = 0; i < times; ++i) {
    std::string line = line_with_n;
    size_t mark = line.find('#');
    if (mark != std::string::npos)
      line.replace(mark, 1, std::to_string(backwards ? times - 1 - i : i));
    text += line;
  }
  return text;
}

struct limit_case {
  const char* name;
  std::string script;
  const char* message;
};

void PrintTo(const limit_case& c, std::ostream* os) { *os << c.name; }

class Limits : public testing::TestWithParam<limit_case> {};

// The file inc.vux includes itself and is laid beside every script, though only the
// nested_includes case reads it. The figure must still be written after the limit was hit.
TEST_P(Limits, CrossingALimitGivesItsMessageAndTheRunGoesOn) {
  e2e_result r =
      run_vux({.args = {"fig.vux"},
               .files = {{"fig.vux", GetParam().script}, {"inc.vux", "include inc.vux\n"}},
               .stdin_text = "n\n"});
  EXPECT_EQ(r.status, 0) << r.out.substr(0, 1000);
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out.substr(0, 1000);
  EXPECT_TRUE(r.has_file("fig.ps"));
}

// Each count has to lie beyond the limit it tests, such as 31 loops against 29, 12 boxes against 9
// or 100 gsaves against 99. Raising a limit in the program means raising the count here too, or
// the message is not given.
const limit_case limit_cases[] = {
    {"nested_loops",
     "size 10 10\n" + repeated("for i# = 1 to 1\n", 31) + repeated("next i#\n", 31, true),
     "Too many nested loops, loop not run (limit 29) \n"},
    {"nested_includes", "size 10 10\ninclude inc.vux\n",
     "Too many nested include files, {INC.VUX} not read \n"},
    {"nested_boxes", "size 10 10\n" + repeated("begin box #\n", 12) + repeated("end box #\n", 12),
     "Too many nested boxes, BEGIN BOX ignored (limit 9) \n"},
    {"nested_paths",
     "size 10 10\n" + repeated("begin path # stroke\n", 5) + repeated("end path #\n", 5),
     "Too many nested paths, BEGIN PATH ignored (limit 3) \n"},
    {"markers", "size 10 10\n" + repeated("defmarker m# psmi 65 0 0 1\n", 64),
     "Too many markers defined \n"},
    {"subroutines", "size 10 10\n" + repeated("sub s#\nend sub\n", 101), "Too many subroutines"},
    {"global_variables", "size 10 10\n" + repeated("v# = 1\n", 101), "Too many global variables"},
    {"gsaves", "size 10 10\n" + repeated("gsave\n", 100), "Over 99 GSAVE's"},
    {"channels", "size 10 10\n" + repeated("fopen \"f#.txt\" c# write\n", 6),
     "ran out of file handles"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, Limits, testing::ValuesIn(limit_cases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
