// A running loop allocates nothing per pass: numbers, built-in functions,
// subroutine calls with number and string parameters, string assignments and
// concatenations all reuse the storage of the first pass.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/settings.h"
#include "driver/driver.h"
#include "driver/program_reset.h"
#include "driver/source.h"
#include "driver/wiring.h"
#include "harness/allocation_count.h"
#include "harness/capture.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// The pass count is written with six digits, so that the scripts differ in
// nothing but the number.
std::string loop_script(int passes) {
  std::string count = std::to_string(passes);
  count.insert(0, 6 - count.size(), '0');
  return "size 10 10\n"
         "sub twice x t$\n"
         "  u$ = t$+t$\n"
         "  return x*2\n"
         "end sub\n"
         "s = 0\n"
         "a$ = \"a text longer than any short-string buffer\"\n"
         "for i = 1 to " +
         count +
         "\n"
         "  s = s+sin(i)*2+twice(i,a$)\n"
         "  b$ = a$\n"
         "  c$ = left$(a$,20)+\"!\"\n"
         "  b$ = \"short\"\n"
         "  d$ = seg$(u$,3,40)\n"
         "next i\n"
         "amove 1 5\n"
         "write s b$ c$ d$\n";
}

// The allocations of one whole run of the loop, compiled and run in this
// process as vux runs a script.
long long allocations_of_run(const temp_dir& dir, int passes) {
  std::string script = dir.write("fig.vux", loop_script(passes)).string();
  program_reset();
  settings.exe_dir = fs::path(VUX_BINARY).parent_path().string() + "/";
  settings.eps_mode = true;
  settings.out_name = dir.path("fig.eps").string();
  settings.script_name = script;
  settings.file_given = true;
  install_hooks();
  long long before = allocations_made();
  std::string out = capture_stdout([] {
    textexpand(source_initial_capacity);
    load_script(settings.script_name);
    compile_and_run();
  });
  long long made = allocations_made() - before;
  EXPECT_EQ(out, "\n Writing output to file (" + settings.out_name + ") \n");
  program_reset();
  return made;
}

TEST(LoopAllocations, DoNotGrowWithThePasses) {
  temp_dir dir;
  // What a process allocates once in its life (buffers that keep their room
  // from run to run) is allocated by a first run.
  allocations_of_run(dir, 2000);
  long long few = allocations_of_run(dir, 10);
  long long many = allocations_of_run(dir, 2000);
  EXPECT_EQ(many, few);
}

}  // namespace
