/*
 * Checks the search for a program along PATH and the running of a program with a list of
 * arguments. The search tests build small scripts in a temporary folder and point PATH at them
 * through a guard object that restores it. The run tests use standard system tools and look at the
 * outcome: whether the program started, its status, and the error if it did not start.
 */
#include "platform/run_program.h"

#include <gtest/gtest.h>
#include <sys/stat.h>

#include <cerrno>
#include <cstdlib>
#include <string>

#include "harness/temp_dir.h"

namespace {

// Sets PATH for one test and puts the old one back.
class path_for_test {
 public:
  explicit path_for_test(const std::string& path) {
    // The old value is copied because setenv may invalidate the pointer from getenv. The flag
    // tells an unset PATH from an empty one, so that the destructor can unset it again.
    if (const char* old = std::getenv("PATH")) old_ = old, had_ = true;
    setenv("PATH", path.c_str(), 1);
  }
  ~path_for_test() {
    if (had_)
      setenv("PATH", old_.c_str(), 1);
    else
      unsetenv("PATH");
  }
  // A copy would restore PATH a second time, possibly in the middle of another test.
  path_for_test(const path_for_test&) = delete;
  path_for_test& operator=(const path_for_test&) = delete;

 private:
  std::string old_;
  bool had_ = false;
};

void make_program(const temp_dir& dir, const std::string& name, mode_t mode) {
  std::filesystem::path path = dir.write(name, "#!/bin/sh\nexit 0\n");
  // Sets the exact mode, which the umask does not reduce.
  chmod(path.c_str(), mode);
}

TEST(FindProgram, TakesTheFirstAbsoluteFolderThatHoldsAnExecutable) {
  temp_dir dir;
  make_program(dir, "first/tool", 0755);
  make_program(dir, "second/tool", 0755);
  make_program(dir, "plain/tool", 0644);
  std::string root = dir.dir().string();
  // A missing folder and one whose tool is not executable come first and are passed over; first
  // then wins over second by order.
  path_for_test path(root + "/none:" + root + "/plain:" + root + "/first:" + root + "/second");
  EXPECT_EQ(platform_find_program("tool"), root + "/first/tool");
  EXPECT_EQ(platform_find_program("other"), "");
}

TEST(FindProgram, NeverTakesTheCurrentFolderOrANameWithASlash) {
  temp_dir dir;
  make_program(dir, "tool", 0755);
  std::filesystem::path here = std::filesystem::current_path();
  std::filesystem::current_path(dir.dir());
  // An empty PATH entry traditionally means the current folder, where an executable tool is
  // waiting, so these entries must find nothing.
  for (const char* entries : {"", ":", ".", "./", "sub:."}) {
    path_for_test path(entries);
    EXPECT_EQ(platform_find_program("tool"), "") << '"' << entries << '"';
  }
  // Now the folder is listed by its absolute path, so only the slash in the names can be the
  // reason for the refusals.
  path_for_test path(dir.dir().string());
  EXPECT_EQ(platform_find_program("./tool"), "");
  EXPECT_EQ(platform_find_program(dir.path("tool").string()), "");
  EXPECT_EQ(platform_find_program(""), "");
  // The current folder belongs to the whole process, so later tests would inherit it.
  std::filesystem::current_path(here);
}

struct run_case {
  std::vector<std::string> args;  // args[0] is also the program
  // The exit code, or 128 plus the signal number for a program ended by a signal: SIGTERM is 15,
  // which gives 143.
  int status;
};

class RunProgram : public testing::TestWithParam<run_case> {};

TEST_P(RunProgram, PassesEachArgumentUnchangedAndReportsHowItEnded) {
  const run_case& c = GetParam();
  program_outcome outcome = platform_run_program(c.args[0], c.args);
  EXPECT_TRUE(outcome.started);
  EXPECT_EQ(outcome.status, c.status);
}

// test(1) compares its arguments as they arrive: a shell would have split
// or run them.
const run_case run_cases[] = {
    {{"/bin/true"}, 0},
    {{"/bin/false"}, 1},
    {{"/usr/bin/test", "a b; rm -rf x", "=", "a b; rm -rf x"}, 0},
    {{"/usr/bin/test", "$(touch y)|`z`", "=", "$(touch y)|`z`"}, 0},
    {{"/usr/bin/test", "*", "=", "*"}, 0},
    {{"/usr/bin/test", "", "=", ""}, 0},
    {{"/bin/sh", "-c", "exit 7"}, 7},
    {{"/bin/sh", "-c", "kill -TERM $$"}, 128 + 15},
    // Standard input is /dev/null: a read ends at once instead of waiting.
    {{"/bin/sh", "-c", "read line; test $? -ne 0"}, 0},
};

INSTANTIATE_TEST_SUITE_P(Cases, RunProgram, testing::ValuesIn(run_cases));

TEST(RunProgram, AProgramThatIsNotThereIsNotStarted) {
  temp_dir dir;
  program_outcome outcome = platform_run_program(dir.path("missing").string(), {"missing"});
  // A failed start is kept apart from the status, so it cannot be mistaken for an exit code.
  EXPECT_FALSE(outcome.started);
  EXPECT_EQ(outcome.error, ENOENT);
}

}  // namespace
