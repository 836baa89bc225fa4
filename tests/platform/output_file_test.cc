#include "platform/output_file.h"

#include <fcntl.h>
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstring>
#include <filesystem>
#include <regex>
#include <string>

#include "harness/e2e.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Hands out "a", "b", "c", ... as the unpredictable parts of temporary names.
int next_letter = 0;
std::string letters() { return std::string(1, static_cast<char>('a' + next_letter++)); }
std::string always_a() { return "a"; }

class TemporaryFile : public testing::Test {
 protected:
  void SetUp() override { next_letter = 0; }
  fs::path victim() const { return folder.write("victim.txt", "precious\n"); }
  temp_dir folder;
};

// Names taken by a planted link or another file are passed over: the link is
// never opened, its target never touched.
TEST_F(TemporaryFile, NeverOpensANameThatIsTaken) {
  fs::path target = victim();
  fs::create_symlink(target, folder.path(".fig.ps.a.tmp"));
  folder.write(".fig.ps.b.tmp", "someone's file\n");
  std::string temp;
  int fd = create_temporary_beside(folder.path("fig.ps").string(), temp, letters);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  close(fd);
  EXPECT_EQ(temp, folder.path(".fig.ps.c.tmp").string());
  EXPECT_FALSE(fs::is_symlink(temp));
  EXPECT_EQ(read_file(target), "precious\n");
  EXPECT_TRUE(fs::is_symlink(folder.path(".fig.ps.a.tmp")));
  EXPECT_EQ(read_file(folder.path(".fig.ps.b.tmp")), "someone's file\n");
}

TEST_F(TemporaryFile, GivesUpWhenEveryNameIsTaken) {
  fs::path target = victim();
  fs::create_symlink(target, folder.path(".fig.ps.a.tmp"));
  std::string temp;
  errno = 0;
  EXPECT_EQ(create_temporary_beside(folder.path("fig.ps").string(), temp, always_a), -1);
  EXPECT_EQ(errno, EEXIST);
  EXPECT_TRUE(temp.empty());
  EXPECT_EQ(read_file(target), "precious\n");
}

TEST_F(TemporaryFile, HasAnUnpredictableNameAndTheUsersUsualMode) {
  mode_t old_mask = umask(027);
  std::string first, second;
  int a = create_temporary_beside(folder.path("fig.ps").string(), first);
  int b = create_temporary_beside(folder.path("fig.ps").string(), second);
  umask(old_mask);
  ASSERT_GE(a, 0);
  ASSERT_GE(b, 0);
  struct stat info {};
  ASSERT_EQ(fstat(a, &info), 0);
  EXPECT_EQ(info.st_mode & 0777, 0640u);
  close(a);
  close(b);
  EXPECT_NE(first, second);
  const std::regex pattern(R"(\.fig\.ps\.[a-z0-9]{12}\.tmp)");
  EXPECT_TRUE(std::regex_match(fs::path(first).filename().string(), pattern)) << first;
}

// A long name keeps its temporary name within a file name's 255 bytes.
TEST_F(TemporaryFile, OfALongNameFitsAFileName) {
  std::string temp;
  int fd = create_temporary_beside(folder.path(std::string(250, 'f') + ".ps").string(), temp);
  ASSERT_GE(fd, 0) << std::strerror(errno);
  close(fd);
  EXPECT_LE(fs::path(temp).filename().string().size(), 255u);
}

class Output : public testing::Test {
 protected:
  void SetUp() override { output_file_reset(); }
  void TearDown() override {
    output_discard_all();
    output_file_reset();
  }
  temp_dir folder;
};

// The clean-up after a failure must not replace the failure's reason.
TEST_F(Output, DiscardKeepsTheReasonOfTheFailure) {
  int fd = output_begin(output_slot::figure, folder.path("fig.ps").string());
  ASSERT_GE(fd, 0);
  close(fd);
  fs::remove(output_temp_name(output_slot::figure));
  errno = EACCES;
  output_discard(output_slot::figure);
  EXPECT_EQ(errno, EACCES);
  EXPECT_TRUE(output_temp_name(output_slot::figure).empty());
}

// In a child process that folder modes bind: root writes anywhere, so there
// the child runs as the user nobody.
TEST_F(Output, AFolderThatCannotBeWrittenIsReportedAsSuch) {
  fs::create_directories(folder.path("ro"));
  fs::permissions(folder.path("ro"), fs::perms(0555));
  open_to_nobody(folder.dir());
  auto attempt = [&] {
    if (!become_nobody()) _exit(3);
    errno = 0;
    bool refused = output_begin(output_slot::figure, folder.path("ro/fig.ps").string()) == -1;
    _exit(refused && errno == EACCES && output_failures() == 1 ? 0 : 1);
  };
  EXPECT_EXIT(attempt(), testing::ExitedWithCode(0), "");
}

// A scratch file lies beside the name it is given, even where that name is a
// link elsewhere, and goes when discarded; the name itself is never touched.
TEST_F(Output, AScratchFileLiesBesideTheNameAndGoesWhenDiscarded) {
  fs::create_directories(folder.path("elsewhere"));
  fs::create_symlink(folder.path("elsewhere/fig.svg"), folder.path("fig.svg"));
  int fd = output_begin_scratch(output_slot::scratch, folder.path("fig.svg").string());
  ASSERT_GE(fd, 0);
  close(fd);
  fs::path scratch = output_temp_name(output_slot::scratch);
  EXPECT_EQ(scratch.parent_path(), folder.dir());
  EXPECT_TRUE(scratch.filename().string().starts_with(".fig.svg."));
  EXPECT_TRUE(fs::is_regular_file(scratch));
  output_discard(output_slot::scratch);
  EXPECT_FALSE(fs::exists(scratch));
  EXPECT_TRUE(fs::is_symlink(folder.path("fig.svg")));
  EXPECT_FALSE(fs::exists(folder.path("elsewhere/fig.svg")));
  EXPECT_TRUE(fs::is_empty(folder.path("elsewhere")));
}

struct way_case {
  const char* name;
  std::string target;  // what the link "out" points at
  output_way way;
  std::string writes;  // the file written, relative to the folder or absolute
};

void PrintTo(const way_case& c, std::ostream* os) { *os << c.name; }

class OutputWay : public Output, public testing::WithParamInterface<way_case> {};

// Each output ends where the link leads, written the way its kind needs.
TEST_P(OutputWay, FollowsTheLinkToWhatItWrites) {
  const way_case& c = GetParam();
  fs::create_directories(folder.path("figs"));
  ASSERT_EQ(mkfifo(folder.path("figs/pipe").c_str(), 0644), 0);
  // A reader that is there at once, so that opening the FIFO does not wait.
  int reader = open(folder.path("figs/pipe").c_str(), O_RDONLY | O_NONBLOCK);
  ASSERT_GE(reader, 0);
  fs::create_symlink(c.target, folder.path("out"));
  int fd = output_begin(output_slot::copy, folder.path("out").string());
  ASSERT_GE(fd, 0) << std::strerror(errno);
  close(fd);
  EXPECT_EQ(output_way_of(output_slot::copy), c.way);
  fs::path writes = c.writes[0] == '/' ? fs::path(c.writes) : folder.path(c.writes);
  EXPECT_EQ(output_target(output_slot::copy), writes.string());
  if (c.way == output_way::replace) {
    EXPECT_EQ(fs::path(output_temp_name(output_slot::copy)).parent_path(), writes.parent_path());
    EXPECT_TRUE(output_commit(output_slot::copy));
    EXPECT_TRUE(fs::is_regular_file(writes));
  }
  EXPECT_TRUE(fs::is_symlink(folder.path("out")));
  close(reader);
}

const way_case way_cases[] = {
    {"relative_target", "figs/a.ps", output_way::replace, "figs/a.ps"},
    {"device", "/dev/null", output_way::direct, "/dev/null"},
    {"fifo", "figs/pipe", output_way::direct, "figs/pipe"},
};

INSTANTIATE_TEST_SUITE_P(Links, OutputWay, testing::ValuesIn(way_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// /dev/stdout and its kind lead to /proc/self/fd/N: an open file, written as
// it is (from its start) and never replaced by a new one.
TEST_F(Output, ALinkToAnOpenFileOfProcWritesThatFile) {
  fs::path log = folder.write("log.txt", "what was there\n");
  int held = open(log.c_str(), O_WRONLY);
  ASSERT_GE(held, 0);
  std::string fd_link = "/proc/self/fd/" + std::to_string(held);
  fs::create_symlink(fd_link, folder.path("out"));
  int fd = output_begin(output_slot::copy, folder.path("out").string());
  ASSERT_GE(fd, 0) << std::strerror(errno);
  EXPECT_EQ(output_way_of(output_slot::copy), output_way::direct);
  EXPECT_TRUE(output_write_all(fd, "new"));
  close(fd);
  close(held);
  EXPECT_TRUE(output_commit(output_slot::copy));
  EXPECT_EQ(read_file(log), "new");
}

}  // namespace
