// A program run after program_reset behaves as the same program in a fresh
// process: one script changes every record it can reach (text macros, active
// characters, groups and layout, the text block, markers, names, variables,
// channels, the graphics state, the fonts, a graph and a key), the reset
// follows, and a probe script that looks at all of them prints, draws and
// writes what a new vux prints, draws and writes.
#include "driver/program_reset.h"

#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "base/memory.h"
#include "base/settings.h"
#include "driver/driver.h"
#include "driver/source.h"
#include "driver/wiring.h"
#include "harness/capture.h"
#include "harness/e2e.h"
#include "harness/temp_dir.h"

namespace fs = std::filesystem;

namespace {

const std::map<std::string, std::string> data_files = {
    {"in.txt", "one line\n"},
    {"d.dat", "1 2\n2 3\n3 1\n"},
};

// Leaves something behind in every record a script can change.
const std::string dirty_script =
    "size 12 12\n"
    "amove 1 11\n"
    "text \\def\\probe{LEAKED}\\linegap{2}\\setstretch{3}\\chardef{@}{AT}{\\it open group\n"
    "begin text width 5\n"
    "a text block that stays\n"
    "end text\n"
    "defmarker blob texsy 3 0 0 1\n"
    "define marker sblob blobsub\n"
    "sub blobsub s v\n"
    "  rline s s\n"
    "end sub\n"
    "begin name \"thing\"\n"
    "amove 2 2\n"
    "aline 3 3\n"
    "end name\n"
    "fopen \"in.txt\" f read\n"
    "fread f a$\n"
    "fread f b$\n"
    "fopen \"left.txt\" g write\n"
    "fwrite g \"x\"\n"
    "set color red lwidth 0.1 font texcmr hei 0.7\n"
    "plotter fonts\n"
    "begin graph\n"
    "  size 8 8\n"
    "  data d.dat d1=c1,c2\n"
    "  d1 line marker square\n"
    "  xaxis log\n"
    "end graph\n"
    "begin key\n"
    "  text \"one\" marker dot\n"
    "end key\n"
    "x = 42\n";

// Looks at what the script above changed.
const std::string probe_script =
    "size 10 10\n"
    "e0 = eof(0)\n"
    "e1 = eof(1)\n"
    "amove 1 9\n"
    "text \\probe @ {x} y\n"
    "amove 1 7\n"
    "begin text width 4\n"
    "more words set as a short paragraph\n"
    "end text\n"
    "amove 1 5\n"
    "marker dot 0.5\n"
    "marker star 0.5\n"
    "fopen \"probe.txt\" f write\n"
    "fwriteln f xg(5) yg(5) x e0 e1\n"
    "fwriteln f f\n"
    "fclose f\n"
    "move \"thing\"\n"
    "amove 5 5\n"
    "text PLAIN\n";

// The build folder holds the fonts and the text vocabulary beside the binary.
std::string binary_dir() { return fs::path(VUX_BINARY).parent_path().string() + "/"; }

// Runs a script in this process as start-up would, in the current folder;
// what it printed.
std::string run_here(const std::string& name) {
  program_reset();
  settings.exe_dir = binary_dir();
  settings.paper_size = 3;
  settings.script_name = name;
  settings.file_given = true;
  install_hooks();
  return capture_stdout([&] {
    textexpand(source_initial_capacity);
    if (load_script(name)) compile_and_run();
  });
}

// The current folder for a scope.
class in_folder {
 public:
  explicit in_folder(const fs::path& dir) : before_(fs::current_path()) { fs::current_path(dir); }
  ~in_folder() { fs::current_path(before_); }
  in_folder(const in_folder&) = delete;
  in_folder& operator=(const in_folder&) = delete;

 private:
  fs::path before_;
};

class ProgramReset : public testing::Test {
 protected:
  void SetUp() override {
    for (const auto& [name, text] : data_files) folder.write(name, text);
    folder.write("dirty.vux", dirty_script);
    folder.write("probe.vux", probe_script);
  }
  void TearDown() override { program_reset(); }
  temp_dir folder;
};

TEST_F(ProgramReset, AProgramAfterAResetRunsAsInAFreshProcess) {
  std::string dirty, probe;
  {
    in_folder here(folder.dir());
    dirty = run_here("dirty.vux");
    probe = run_here("probe.vux");
  }
  ASSERT_EQ(dirty, "\n Writing output to file (dirty.ps) \n");

  e2e_run fresh{.args = {"probe.vux"}, .files = data_files};
  fresh.files["probe.vux"] = probe_script;
  e2e_result r = run_vux(fresh);
  ASSERT_EQ(r.status, 0) << r.out;
  // Among them: \probe is undefined again, "thing" is no name, x is no number.
  EXPECT_EQ(probe, r.out);
  EXPECT_NE(r.out.find("Unrecognised control sequence {probe}"), std::string::npos) << r.out;
  EXPECT_EQ(read_file(folder.path("probe.ps")), r.file("probe.ps"));
  EXPECT_EQ(read_file(folder.path("probe.txt")), r.file("probe.txt"));
}

TEST_F(ProgramReset, EveryRecordLetsItsMemoryGo) {
  {
    in_folder here(folder.dir());
    run_here("dirty.vux");
  }
  program_reset();
  EXPECT_EQ(mem_in_use(), 0);
  EXPECT_EQ(mem_peak(), 0);
}

}  // namespace
