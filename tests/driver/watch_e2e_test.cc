// vux --watch through the real binary: the figure follows the script and the
// files it reads, an edit that breaks the script keeps the earlier figure,
// and Ctrl-C ends the watch.
#include <gtest/gtest.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <map>
#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

namespace fs = std::filesystem;
using file_map = std::map<std::string, std::string>;

// Generous: the runs themselves take milliseconds, but the machine may be busy
// and the sanitizers slow.
constexpr int deadline_ms = 60000;

size_t count_of(const std::string& text, const std::string& part) {
  size_t n = 0;
  for (size_t at = text.find(part); at != std::string::npos; at = text.find(part, at + 1)) ++n;
  return n;
}

// The figure a plain run of the same files writes.
std::string figure_of(const file_map& files, const std::string& figure = "fig.ps",
                      std::vector<std::string> qualifiers = {}) {
  qualifiers.push_back("fig");
  e2e_result r = run_vux({.args = qualifiers, .files = files, .stdin_closed = true});
  EXPECT_EQ(r.status, 0) << r.out;
  return r.file(figure);
}

// As an editor that saves by writing a new file and renaming it over the old.
void save_by_rename(const fs::path& file, const std::string& text) {
  fs::path fresh = file.parent_path() / (".new-" + file.filename().string());
  write_file(fresh, text);
  fs::rename(fresh, file);
}

// Waits until the watch has reported runs reports times and the figure is expected.
::testing::AssertionResult shows(const e2e_process& watch, size_t reports,
                                 const std::string& figure_file, const std::string& expected) {
  bool seen = watch.wait_until(
      [&] {
        return count_of(watch.out(), "Ctrl-C ends\n") >= reports &&
               read_file(watch.dir / figure_file) == expected;
      },
      deadline_ms);
  if (seen) return ::testing::AssertionSuccess();
  return ::testing::AssertionFailure() << "after " << reports << " reports:\n" << watch.out();
}

const std::string graph_script =
    "size 8 6\nbegin graph\n  size 8 6\n  data pts.dat\n  d1 line color red\nend graph\n";

TEST(Watch, FollowsTheScriptAndItsDataKeepsTheEarlierFigureAndEndsOnInterrupt) {
  file_map files{{"fig.vux", graph_script}, {"pts.dat", "1 2\n2 3\n3 1\n"}};
  e2e_process watch({.args = {"--watch", "fig"}, .files = files, .stdin_closed = true});
  ASSERT_TRUE(shows(watch, 1, "fig.ps", figure_of(files)));
  EXPECT_NE(watch.out().find(" fig.vux: fig.ps written; watching 2 files, Ctrl-C ends\n"),
            std::string::npos)
      << watch.out();

  files["fig.vux"] = graph_script + "amove 1 1\nbox 2 1 fill blue\n";
  save_by_rename(watch.dir / "fig.vux", files["fig.vux"]);
  ASSERT_TRUE(shows(watch, 2, "fig.ps", figure_of(files)));

  files["pts.dat"] = "1 5\n2 1\n3 4\n4 2\n";
  write_file(watch.dir / "pts.dat", files["pts.dat"]);
  const std::string good = figure_of(files);
  ASSERT_TRUE(shows(watch, 3, "fig.ps", good));

  // A broken edit: the question takes its default, nothing is written.
  write_file(watch.dir / "fig.vux", "size 8 6\nbox 1 1 fill nosuch\n");
  ASSERT_TRUE(watch.wait_until(
      [&] { return watch.out().find("nothing written (status 1)") != std::string::npos; },
      deadline_ms))
      << watch.out();
  EXPECT_EQ(read_file(watch.dir / "fig.ps"), good);
  EXPECT_NE(watch.out().find("2: Abort (Y/N)  [Y] \n"), std::string::npos) << watch.out();
  EXPECT_NE(watch.out().find(" fig.vux: nothing written (status 1), an earlier fig.ps stays as it "
                             "was; watching 1 file, Ctrl-C ends\n"),
            std::string::npos)
      << watch.out();

  write_file(watch.dir / "fig.vux", files["fig.vux"]);
  ASSERT_TRUE(shows(watch, 5, "fig.ps", good));

  e2e_result r = watch.stop(SIGINT, deadline_ms);
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  EXPECT_EQ(r.written, std::vector<std::string>{"fig.ps"});
  EXPECT_EQ(count_of(r.out, "Ctrl-C ends\n"), 5u) << r.out;
}

struct read_case {
  const char* name;
  std::string script;
  std::string file;  // the file the script reads
  std::string before, after;
};

void PrintTo(const read_case& c, std::ostream* os) { *os << c.name; }

class WatchedRead : public testing::TestWithParam<read_case> {};

// A change of any file the run read starts a new run.
TEST_P(WatchedRead, AChangeOfTheFileRunsTheScriptAgain) {
  const read_case& c = GetParam();
  file_map files{{"fig.vux", c.script}, {c.file, c.before}};
  e2e_process watch({.args = {"/WATCH", "fig"}, .files = files, .stdin_closed = true});
  ASSERT_TRUE(shows(watch, 1, "fig.ps", figure_of(files)));
  files[c.file] = c.after;
  std::string changed = figure_of(files);
  ASSERT_NE(changed, read_file(watch.dir / "fig.ps"));
  write_file(watch.dir / c.file, c.after);
  EXPECT_TRUE(shows(watch, 2, "fig.ps", changed));
  EXPECT_EQ(watch.stop(SIGINT, deadline_ms).status, 0);
}

const std::string eps_file(const std::string& colour) {
  return "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 20 20\n" + colour +
         " setrgbcolor 0 0 20 20 rectfill\n";
}

const read_case read_cases[] = {
    {"include", "size 4 4\ninclude part.inc\n", "part.inc", "amove 1 1\nbox 1 1 fill red\n",
     "amove 1 1\nbox 1 1 fill blue\n"},
    {"bigfile", "size 4 4\nbigfile part.inc\n", "part.inc", "amove 1 1\nbox 1 1 fill red\n",
     "amove 1 1\nbox 2 1 fill red\n"},
    {"data", "size 6 6\nbegin graph\n  data pts.dat\n  d1 line\nend graph\n", "pts.dat",
     "1 1\n2 2\n", "1 2\n2 1\n"},
    {"a bigfile dataset", "size 6 6\nbegin graph\n  d1 bigfile pts.dat autoscale line\nend graph\n",
     "pts.dat", "1 1\n2 2\n", "1 2\n2 1\n"},
    {"postscript", "size 4 4\namove 1 1\npostscript logo.eps 2 2\n", "logo.eps",
     eps_file("1 0 0"), eps_file("0 0 1")},
    {"fopen", "size 4 4\nfopen \"w.txt\" f read\nfread f w\nfclose f\namove 1 1\nbox w 1\n",
     "w.txt", "1\n", "2.5\n"},
};

INSTANTIATE_TEST_SUITE_P(Files, WatchedRead, testing::ValuesIn(read_cases),
                         [](const testing::TestParamInfo<read_case>& p) {
                           std::string name = p.param.name;
                           for (char& ch : name)
                             if (ch == ' ') ch = '_';
                           return name;
                         });

// A file the run writes and then reads back is its own doing, not a change:
// the watch does not start the run again for it.
TEST(Watch, AFileTheRunWritesItselfStartsNoRun) {
  const std::string script =
      "size 4 4\nfopen \"t.txt\" o write\nfwriteln o 2\nfclose o\nfopen \"t.txt\" i read\n"
      "fread i w\nfclose i\namove 1 1\nbox w 1\n";
  e2e_process watch({.args = {"--watch", "fig"}, .files = {{"fig.vux", script}}, .stdin_closed = true});
  ASSERT_TRUE(shows(watch, 1, "fig.ps", figure_of({{"fig.vux", script}})));
  // Nothing to wait for but time: a run the watch started itself would show here.
  EXPECT_FALSE(watch.wait_until([&] { return count_of(watch.out(), "Ctrl-C ends\n") > 1; }, 1500))
      << watch.out();
  EXPECT_NE(watch.out().find("watching 1 file, Ctrl-C ends"), std::string::npos) << watch.out();
  EXPECT_EQ(watch.stop(SIGINT, deadline_ms).status, 0);
}

// Each run makes the copies asked for, as a plain run does.
TEST(Watch, MakesTheCopiesAskedForAtEveryRun) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  file_map files{{"fig.vux", "size 4 4\namove 1 1\nbox 2 2 fill red\n"}};
  e2e_process watch(
      {.args = {"--watch", "/EPS", "/PNG=20", "fig"}, .files = files, .stdin_closed = true});
  ASSERT_TRUE(shows(watch, 1, "fig.eps", figure_of(files, "fig.eps", {"/EPS"})));
  ASSERT_TRUE(watch.wait_until([&] { return fs::exists(watch.dir / "fig.png"); }, deadline_ms));
  std::string first_png = read_file(watch.dir / "fig.png");
  files["fig.vux"] = "size 4 4\namove 1 1\nbox 2 2 fill blue\n";
  write_file(watch.dir / "fig.vux", files["fig.vux"]);
  ASSERT_TRUE(shows(watch, 2, "fig.eps", figure_of(files, "fig.eps", {"/EPS"})));
  EXPECT_NE(read_file(watch.dir / "fig.png"), first_png);
  e2e_result r = watch.stop(SIGINT, deadline_ms);
  EXPECT_EQ(r.status, 0);
  std::sort(r.written.begin(), r.written.end());
  EXPECT_EQ(r.written, (std::vector<std::string>{"fig.eps", "fig.png"}));
}

// Nothing could ever start a run: the watch says why and ends after the first.
TEST(Watch, AScriptInAFolderThatIsNotThereEndsTheWatch) {
  e2e_result r = run_vux({.args = {"--watch", "nosuch/fig"}, .stdin_closed = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_NE(r.out.find("Unable to watch {nosuch/fig.vux}: No such file or directory \n"),
            std::string::npos)
      << r.out;
  EXPECT_NE(r.err.find("Input file does not exist (nosuch/fig.vux)"), std::string::npos) << r.err;
}

TEST(Watch, NeedsAScriptFileAndAFigureFile) {
  for (const std::vector<std::string>& args :
       {std::vector<std::string>{"--watch", "-"}, {"--watch", "/OUT=-", "fig"}}) {
    e2e_result r = run_vux({.args = args,
                            .files = {{"fig.vux", "size 4 4\nbox 1 1\n"}},
                            .stdin_text = "size 4 4\nbox 1 1\n"});
    EXPECT_EQ(r.status, 1);
    EXPECT_EQ(r.out, "Watching needs a script file and a figure file, not standard input or output \n");
    EXPECT_TRUE(r.written.empty()) << r.written.front();
  }
}

}  // namespace
