// What a run writes and what it leaves alone, through the real binary: a run
// that writes nothing keeps the earlier figure and says so in its status;
// links, FIFOs, devices and the standard output get the figure the way the
// user means; a name someone else planted is never written through; \presave
// replaces inittex.ini whole or not at all.
#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <filesystem>
#include <functional>
#include <string>
#include <thread>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

const std::string earlier_figure = "%!PS-Adobe-1.0 \n% the figure of an earlier run\n";
// A red box from (1, 1) to (3, 3) on a 4 x 4 cm page.
const std::string script = "size 4 4\namove 1 1\nbox 2 2 fill red\n";
const std::string bad_script = "size 4 4\nfoo\namove 1 1\n";

std::string writing(const std::string& name) {
  return "\n Writing output to file (" + name + ") \n";
}

// The figure a plain run of text as fig.vux writes.
std::string figure_of(const std::string& text) {
  e2e_result r = run_vux({.args = {"fig"}, .files = {{"fig.vux", text}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0) << r.out;
  return r.file("fig.ps");
}

// The names in a folder, links and FIFOs among them.
std::vector<std::string> names_in(const fs::path& folder) {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(folder))
    names.push_back(entry.path().filename().string());
  std::sort(names.begin(), names.end());
  return names;
}

// ---- An earlier figure survives every run that writes nothing

struct earlier_figure_case {
  const char* name;
  std::vector<std::string> args;
  std::map<std::string, std::string> files;
  std::string figure;  // where the earlier figure lies
  int status;
  bool replaced;           // the run draws the script there
  std::string stdin_text;  // the answer to the question
  std::string subfolder;   // where vux starts
  std::string reported;    // part of what the console shows
  std::function<void(const fs::path&)> prepare;
};

void PrintTo(const earlier_figure_case& c, std::ostream* os) { *os << c.name; }

class EarlierFigure : public testing::TestWithParam<earlier_figure_case> {};

TEST_P(EarlierFigure, StaysUnlessTheScriptRan) {
  const earlier_figure_case& c = GetParam();
  std::map<std::string, std::string> files = c.files;
  files[c.figure] = earlier_figure;
  e2e_result r = run_vux({.args = c.args,
                          .files = files,
                          .stdin_text = c.stdin_text,
                          .subfolder = c.subfolder,
                          .prepare = c.prepare});
  EXPECT_EQ(r.status, c.status) << r.out << r.err;
  if (c.replaced)
    EXPECT_EQ(r.file(c.figure), figure_of(script));
  else
    EXPECT_EQ(r.file(c.figure), earlier_figure);
  EXPECT_NE((r.out + r.err).find(c.reported), std::string::npos) << r.out << r.err;
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

void fifo_as_script(const fs::path& dir) { ASSERT_EQ(mkfifo((dir / "fig.vux").c_str(), 0644), 0); }
void device_as_script(const fs::path& dir) { fs::create_symlink("/dev/null", dir / "fig.vux"); }

const earlier_figure_case earlier_figure_cases[] = {
    {"missing_script",
     {"fig"},
     {},
     "fig.ps",
     1,
     false,
     "",
     "",
     "Input file does not exist (fig.vux) "},
    {"script_is_a_folder",
     {"fig"},
     {{"fig.vux/keep", ""}},
     "fig.ps",
     1,
     false,
     "",
     "",
     "Reason: Is a directory\n"},
    {"script_is_a_fifo",
     {"fig"},
     {},
     "fig.ps",
     1,
     false,
     "",
     "",
     "Reason: Invalid argument\n",
     fifo_as_script},
    {"script_is_a_device",
     {"fig"},
     {},
     "fig.ps",
     1,
     false,
     "",
     "",
     "Reason: Invalid argument\n",
     device_as_script},
    {"dot_slash", {"./fig"}, {{"fig.vux", script}}, "fig.ps", 0, true, "", "", writing("./fig.ps")},
    {"dot_slash_without_script",
     {"./fig"},
     {{"fig", script}},
     "fig.ps",
     1,
     false,
     "",
     "",
     "Input file does not exist (./fig.vux) "},
    {"dot_dot",
     {"../fig"},
     {{"fig.vux", script}, {"sub/keep", ""}},
     "fig.ps",
     0,
     true,
     "",
     "sub",
     writing("../fig.ps")},
    {"dotted_folder",
     {"d.x/fig"},
     {{"d.x/fig.vux", script}},
     "d.x/fig.ps",
     0,
     true,
     "",
     "",
     writing("d.x/fig.ps")},
    {"dotted_folder_without_script",
     {"d.x/fig"},
     {{"d.x/fig", script}},
     "d.x/fig.ps",
     1,
     false,
     "",
     "",
     "Input file does not exist (d.x/fig.vux) "},
    {"aborted_at_end_of_input",
     {"fig"},
     {{"fig.vux", bad_script}},
     "fig.ps",
     1,
     false,
     "",
     "",
     "3: Abort (Y/N)  [Y] \n"},
    {"aborted_by_y",
     {"fig"},
     {{"fig.vux", bad_script}},
     "fig.ps",
     1,
     false,
     "y\n",
     "",
     "3: Abort (Y/N)  [Y] \n"},
    {"aborted_by_enter",
     {"fig"},
     {{"fig.vux", bad_script}},
     "fig.ps",
     1,
     false,
     "\n",
     "",
     "3: Abort (Y/N)  [Y] \n"},
    {"script_draws_nothing",
     {"fig"},
     {{"fig.vux", "! only comments\n\n! and a blank line\n"}},
     "fig.ps",
     1,
     false,
     "",
     "",
     ""},
};

INSTANTIATE_TEST_SUITE_P(Runs, EarlierFigure, testing::ValuesIn(earlier_figure_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- Where /OUT leads

TEST(OutputTarget, ALinkWritesItsTargetAndStaysALink) {
  e2e_result r = run_vux(
      {.args = {"/OUT=l.ps", "fig"},
       .files = {{"fig.vux", script}, {"figs/target.ps", earlier_figure}},
       .stdin_closed = true,
       .prepare = [](const fs::path& dir) { fs::create_symlink("figs/target.ps", dir / "l.ps"); }});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(r.out, writing("l.ps"));
  ASSERT_TRUE(fs::is_symlink(r.dir / "l.ps"));
  EXPECT_EQ(fs::read_symlink(r.dir / "l.ps"), "figs/target.ps");
  EXPECT_EQ(r.file("figs/target.ps"), figure_of(script));
  // The temporary file lay beside the target and is gone.
  EXPECT_EQ(names_in(r.dir / "figs"), std::vector<std::string>{"target.ps"});
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

TEST(OutputTarget, ADanglingLinkGetsItsTargetMade) {
  e2e_result r = run_vux(
      {.args = {"/OUT=l.ps", "fig"},
       .files = {{"fig.vux", script}, {"figs/keep", ""}},
       .stdin_closed = true,
       .prepare = [](const fs::path& dir) { fs::create_symlink("figs/new.ps", dir / "l.ps"); }});
  EXPECT_EQ(r.status, 0) << r.err;
  ASSERT_TRUE(fs::is_symlink(r.dir / "l.ps"));
  EXPECT_EQ(r.file("figs/new.ps"), figure_of(script));
  EXPECT_EQ(names_in(r.dir / "figs"), (std::vector<std::string>{"keep", "new.ps"}));
}

// Reads a FIFO made in a run's folder from another thread, as another
// process would, until its writer closes it.
class fifo_reader {
 public:
  void start(const fs::path& fifo) {
    path_ = fifo;
    ASSERT_EQ(mkfifo(fifo.c_str(), 0644), 0);
    thread_ = std::thread([this] {
      int fd = open(path_.c_str(), O_RDONLY);
      if (fd < 0) return;
      char buffer[4096];
      ssize_t n;
      while ((n = read(fd, buffer, sizeof buffer)) > 0)
        text_.append(buffer, static_cast<size_t>(n));
      close(fd);
    });
  }
  // What was read; a reader still waiting for a writer is let go first.
  std::string finish() {
    if (!thread_.joinable()) return text_;
    int fd = open(path_.c_str(), O_WRONLY | O_NONBLOCK);
    if (fd >= 0) close(fd);
    thread_.join();
    return text_;
  }
  ~fifo_reader() { finish(); }

 private:
  fs::path path_;
  std::thread thread_;
  std::string text_;
};

TEST(OutputTarget, AFifoIsWrittenForTheProcessReadingIt) {
  std::string expected = figure_of(script);
  fifo_reader reader;
  e2e_result r = run_vux({.args = {"/OUT=pipe.ps", "fig"},
                          .files = {{"fig.vux", script}},
                          .stdin_closed = true,
                          .prepare = [&](const fs::path& dir) { reader.start(dir / "pipe.ps"); }});
  EXPECT_EQ(reader.finish(), expected);
  EXPECT_EQ(r.status, 0) << r.err;
  struct stat info {};
  ASSERT_EQ(lstat((r.dir / "pipe.ps").c_str(), &info), 0);
  EXPECT_TRUE(S_ISFIFO(info.st_mode));
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

// A copy reads the figure back, which a FIFO, a device or the standard
// output cannot give: it is refused at once, before Ghostscript is looked for.
TEST(OutputTarget, ACopyOfAFigureThatIsNoFileIsRefused) {
  fifo_reader reader;
  e2e_result r = run_vux({.args = {"/OUT=pipe.ps", "/PDF", "fig"},
                          .files = {{"fig.vux", script}},
                          .stdin_closed = true,
                          .prepare = [&](const fs::path& dir) { reader.start(dir / "pipe.ps"); }});
  EXPECT_EQ(reader.finish(), figure_of(script));
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            writing("pipe.ps") + "Copy {pipe.pdf} needs the figure in a file, not written \n");

  e2e_result null =
      run_vux({.args = {"/OUT=/dev/null", "/PNG", "fig"}, .files = {{"fig.vux", script}}});
  EXPECT_EQ(null.status, 2);
  EXPECT_EQ(null.out, writing("/dev/null") +
                          "Copy {/dev/null.png} needs the figure in a file, not written \n");
  EXPECT_TRUE(null.written.empty());
}

TEST(OutputTarget, DevStdoutGetsTheFigureAndIsNotReplaced) {
  struct stat before {};
  ASSERT_EQ(lstat("/dev/stdout", &before), 0);
  e2e_result r = run_vux(
      {.args = {"/OUT=/dev/stdout", "fig"}, .files = {{"fig.vux", script}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0) << r.err;
  // The standard output is a file here: the messages go to standard error.
  EXPECT_EQ(r.out, figure_of(script));
  EXPECT_NE(r.err.find(writing("/dev/stdout")), std::string::npos) << r.err;
  struct stat after {};
  ASSERT_EQ(lstat("/dev/stdout", &after), 0);
  EXPECT_EQ(after.st_mode, before.st_mode);
  EXPECT_EQ(after.st_ino, before.st_ino);
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

TEST(OutputTarget, DashWritesOnlyTheFigureOnStandardOutput) {
  // The line style gives a message while the script runs.
  const std::string talking = "size 4 4\nset lstyle -5\namove 1 1\nbox 2 2 fill red\n";
  e2e_result r = run_vux({.args = {"/OUT=-", "-x", "/PNG=0", "fig"},
                          .files = {{"fig.vux", talking}},
                          .stdin_closed = true});
  EXPECT_EQ(r.status, 2);  // the PNG copy asked for cannot be made
  EXPECT_EQ(r.out, figure_of(talking));
  for (const char* said :
       {"Unrecognised qualifier {-X} \n", "PNG resolution {0} is not a whole number",
        "Invalid line style {-5}", "KVUX V3.3b,  Running...", "Writing output to file (-)",
        "Copy {-.png} needs the figure in a file, not written \n"})
    EXPECT_NE(r.err.find(said), std::string::npos) << said << "\n" << r.err;
  EXPECT_TRUE(r.written.empty()) << r.written.front();

  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  temp_dir folder;
  rendered_page page = render_postscript(folder.write("out.ps", r.out));
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(user_colour(page, 2, 2), rgb::red);
  EXPECT_EQ(user_colour(page, 3.5, 3.5), rgb::white);
}

// A folder the run cannot write to: the system's reason, not that of the
// clean-up after it.
TEST(OutputTarget, AFolderThatCannotBeWrittenGivesTheRealReason) {
  e2e_result r =
      run_vux({.args = {"/OUT=ro/fig.ps", "fig"},
               .files = {{"fig.vux", script}, {"ro/fig.ps", earlier_figure}},
               .stdin_closed = true,
               .prepare = [](const fs::path& dir) { fs::permissions(dir / "ro", fs::perms(0555)); },
               .unprivileged = true});
  if (r.status == 0) GTEST_SKIP() << "this user writes into a read-only folder";
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("PS open file VUX_OUTPUT: Permission denied {ro/fig.ps}\n"),
            std::string::npos)
      << r.err;
  EXPECT_EQ(r.file("ro/fig.ps"), earlier_figure);
  EXPECT_EQ(names_in(r.dir / "ro"), std::vector<std::string>{"fig.ps"});
}

// ---- Links someone else planted

const std::string precious = "the precious file\n";

// The names the temporary figure had before its names became unpredictable:
// "." + name + "." + process number + ".tmp", planted for the next numbers.
void plant_at_process_names(const fs::path& dir, const fs::path& victim) {
  std::string last = read_file("/proc/sys/kernel/ns_last_pid");
  if (last.empty()) return;
  long next = std::stol(last) + 1;
  for (long pid = next; pid < next + 2000; ++pid)
    fs::create_symlink(victim, dir / (".fig.ps." + std::to_string(pid) + ".tmp"));
}

TEST(PlantedLinks, AtTheTemporaryNamesAreNeverWrittenThrough) {
  fs::path victim;
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", script}, {"victim/precious.txt", precious}},
                          .stdin_closed = true,
                          .prepare = [&](const fs::path& dir) {
                            victim = dir / "victim/precious.txt";
                            fs::permissions(dir, fs::perms(01777));
                            plant_at_process_names(dir, victim);
                          }});
  EXPECT_EQ(r.status, 0) << r.err;
  EXPECT_EQ(read_file(victim), precious);
  EXPECT_FALSE(fs::is_symlink(r.dir / "fig.ps"));
  EXPECT_EQ(r.file("fig.ps"), figure_of(script));
  int links = 0;
  for (const auto& entry : fs::directory_iterator(r.dir)) {
    if (!entry.is_symlink()) continue;
    ++links;
    EXPECT_EQ(fs::read_symlink(entry.path()), victim);
  }
  EXPECT_EQ(links, fs::exists("/proc/sys/kernel/ns_last_pid") ? 2000 : 0);
  EXPECT_EQ(r.written, std::vector<std::string>{"fig.ps"});
}

// The figure's own name as a link of another user in a shared folder (sticky
// and writable by all, as /tmp): followed only when its owner is the running
// user or the folder's owner, as the system follows links.
TEST(PlantedLinks, AnotherUsersLinkInASharedFolderIsNotFollowed) {
  fs::path victim;
  bool planted = false;
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", script}, {"victim/precious.txt", precious}},
                          .stdin_closed = true,
                          .prepare = [&](const fs::path& dir) {
                            victim = dir / "victim/precious.txt";
                            fs::permissions(dir, fs::perms(01777));
                            fs::create_symlink(victim, dir / "fig.ps");
                            planted = lchown((dir / "fig.ps").c_str(), 65534, 65534) == 0;
                          }});
  if (!planted) GTEST_SKIP() << "no other user can own a link here";
  EXPECT_EQ(r.status, 2);
  EXPECT_NE(r.err.find("PS open file VUX_OUTPUT: Permission denied {fig.ps}\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(victim), precious);
  EXPECT_TRUE(fs::is_symlink(r.dir / "fig.ps"));
  EXPECT_TRUE(r.written.empty()) << r.written.front();
}

// ---- \presave

// A vux of its own with the build's fonts and a copy of its inittex.ini, so
// that \presave cannot touch the build tree's.
class private_tree {
 public:
  private_tree() {
    fs::path build = fs::path(VUX_BINARY).parent_path();
    fs::copy_file(VUX_BINARY, binary());
    fs::create_directory_symlink(build / "font", tree_.path("font"));
    fs::create_directories(tree_.path("exe"));
    fs::copy_file(build / "exe/inittex.ini", ini());
    original_ = read_file(ini());
  }
  fs::path binary() const { return tree_.path("vux"); }
  fs::path ini() const { return tree_.path("exe/inittex.ini"); }
  const std::string& original() const { return original_; }

 private:
  temp_dir tree_;
  std::string original_;
};

const std::string presaving = "size 4 4\ntextdef \\def\\mine{x}\ntextdef \\presave\n";

TEST(Presave, ReplacesInittexWhole) {
  private_tree tree;
  ASSERT_FALSE(tree.original().empty());
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", presaving}},
                          .stdin_closed = true,
                          .binary = tree.binary().string()});
  EXPECT_EQ(r.status, 0) << r.out << r.err;
  std::string saved = read_file(tree.ini());
  EXPECT_NE(saved, tree.original());
  EXPECT_NE(saved.find("mine"), std::string::npos);
  EXPECT_EQ(names_in(tree.ini().parent_path()), std::vector<std::string>{"inittex.ini"});
}

// Files may not grow past 2048 bytes: the figure fits, the tables do not.
TEST(Presave, AFailedWriteKeepsTheOldInittexAndEndsWithStatusTwo) {
  private_tree tree;
  ASSERT_GT(tree.original().size(), 2048u);
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", presaving}},
                          .stdin_closed = true,
                          .binary = tree.binary().string(),
                          .file_size_limit = 2048});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, writing("fig.ps") +
                       "=== textdef \\presave\n3: Saving definitions\n3: Could not write "
                       "inittex.ini file \n");
  EXPECT_NE(r.err.find("Reason: File too large {" + tree.ini().string() + "}\n"), std::string::npos)
      << r.err;
  EXPECT_EQ(read_file(tree.ini()), tree.original());
  EXPECT_EQ(names_in(tree.ini().parent_path()), std::vector<std::string>{"inittex.ini"});
  // The figure does not depend on the tables: it is written.
  EXPECT_NE(r.file("fig.ps").find("%%Trailer"), std::string::npos);
}

}  // namespace
