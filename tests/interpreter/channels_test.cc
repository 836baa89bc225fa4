// The channel table on real files in a temporary folder: token reading with
// the token read ahead, the end-of-file flag, opening, closing and writing.
#include "interpreter/channels.h"

#include <gtest/gtest.h>

#include <stdlib.h>

#include <cmath>
#include <cstdio>
#include <filesystem>
#include <fstream>
#include <limits>
#include <string>
#include <vector>

#include "driver/console.h"
#include "driver/settings.h"
#include "harness/e2e.h"
#include "language/pcode.h"

namespace fs = std::filesystem;

namespace {

class Channels : public testing::Test {
 protected:
  void SetUp() override {
    settings_reset();
    msg_reset();
    channels_reset();
    std::string pattern = (fs::temp_directory_path() / "vux-chan-XXXXXX").string();
    ASSERT_NE(mkdtemp(pattern.data()), nullptr);
    dir = pattern;
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    stop_capture();
    channels_reset();
    msg_reset();
    std::error_code ignored;
    fs::remove_all(dir, ignored);
  }
  std::string path(const std::string& name) const { return (dir / name).string(); }
  std::string make(const std::string& name, const std::string& text) const {
    std::ofstream(dir / name, std::ios::binary) << text;
    return path(name);
  }
  // Messages printed since the last call.
  std::string output() {
    if (!capturing_) return {};
    std::fflush(stdout);
    std::string text = testing::internal::GetCapturedStdout();
    testing::internal::CaptureStdout();
    return text;
  }
  void stop_capture() {
    if (!capturing_) return;
    std::fflush(stdout);
    testing::internal::GetCapturedStdout();
    capturing_ = false;
  }

  fs::path dir;
  bool capturing_ = true;
};

// Messages come with the prefix of line 0.
std::string past_end(int channel, int times) {
  std::string text;
  for (int i = 0; i < times; ++i) text += "0: Reading past end of file " + std::to_string(channel) + "\n";
  return text;
}

struct reading_case {
  const char* name;
  std::string file;
  // Items taken in order; "/" drops the rest of the line instead (FREADLN).
  std::vector<std::string> steps;
  std::vector<std::string> items;
  std::string messages;
};

void PrintTo(const reading_case& c, std::ostream* os) { *os << c.name; }

class ChannelReading : public Channels, public testing::WithParamInterface<reading_case> {};

TEST_P(ChannelReading, TakesTheItemsInOrder) {
  const reading_case& c = GetParam();
  int n = channel_open(make("in.txt", c.file), fopen_read);
  EXPECT_EQ(n, 0);
  std::vector<std::string> items;
  for (const std::string& step : c.steps) {
    if (step == "/")
      channel_next_line(n);
    else
      items.push_back(channel_take(n));
  }
  EXPECT_EQ(items, c.items);
  EXPECT_EQ(output(), c.messages);
}

const std::string long_token(100, 'x');

const reading_case reading_cases[] = {
    {"three items then the next line", "1 2 3\n4 5 6\n", {"", "", "", ""}, {"1", "2", "3", "4"}, ""},
    {"the rest of the line is dropped, the token read ahead stays",
     "1 2 3\n4 5 6\n", {"", "/", "", ""}, {"1", "2", "4"}, ""},
    {"a comment ends its line", "1, 2 ; comment 9\n7 8\n", {"", "", ""}, {"1", "2", "7"}, ""},
    {"comment lines and quoted words are skipped", "! all comment\n\"quoted 3\n  \n5\n", {""}, {"5"}, ""},
    {"every separator", "a=b\tc\fd\r\ne,,f\rg\n", {"", "", "", "", "", "", ""},
     {"a", "b", "c", "d", "e", "f", "g"}, ""},
    {"beyond the last token", "1\n", {"", "", ""}, {"1", "", ""}, past_end(0, 2)},
    {"a last line without its line end is met with the end",
     "1 2 3\n4 5 6", {"", "", "", "", "", "", ""}, {"1", "2", "3", "4", "5", "6", ""}, past_end(0, 4)},
    {"a comment at the end of the file is no item", "1 ; c 9", {"", "", ""}, {"1", "", ""}, past_end(0, 3)},
    {"an empty file", "", {""}, {""}, past_end(0, 1)},
    {"a long token is cut", long_token + " 2\n", {"", ""}, {long_token.substr(0, 79), "2"},
     "0: FREAD token too long, cut to 79 characters \n"},
    {"a line longer than 999 characters arrives in two pieces",
     std::string(998, ' ') + "123 4\n", {"", "", ""}, {"1", "23", "4"}, ""},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChannelReading, testing::ValuesIn(reading_cases));

TEST_F(Channels, EndOfFileIsSetOnceTheLastTokenIsTaken) {
  int n = channel_open(make("in.txt", "1 2\n"), fopen_read);
  EXPECT_EQ(channel_eof(n), 0);
  EXPECT_EQ(channel_take(n), "1");
  EXPECT_EQ(channel_eof(n), 0);
  EXPECT_EQ(channel_take(n), "2");
  EXPECT_EQ(channel_eof(n), 1);
  EXPECT_EQ(output(), "");
}

TEST_F(Channels, ChannelsAreTakenInOrderAndFreedByClosing) {
  std::string file = make("in.txt", "1\n");
  for (int i = 0; i < channel_count; ++i) EXPECT_EQ(channel_open(file, fopen_read), i);
  channel_close(2);
  EXPECT_EQ(channel_open(file, fopen_read), 2);
  EXPECT_EQ(output(), "");
}

TEST_F(Channels, ASixthOpenReusesChannelZeroWithTheNewFile) {
  std::string first = make("first.txt", "1 2\n3\n");
  for (int i = 0; i < channel_count; ++i) channel_open(first, fopen_read);
  EXPECT_EQ(channel_open(make("second.txt", "7 8\n"), fopen_read), 0);
  EXPECT_EQ(output(), "0: Fatal error, ran out of file handles, don't open so many\n");
  EXPECT_EQ(channel_take(0), "7");
  EXPECT_EQ(channel_take(0), "8");
  EXPECT_EQ(channel_eof(0), 1);
}

TEST_F(Channels, AFileThatCannotBeOpenedReadsAsAnEmptyFile) {
  std::string missing = path("missing.txt");
  int n = channel_open(missing, fopen_read);
  EXPECT_EQ(output(), "0: Can't open {" + missing + "}  \n");
  EXPECT_EQ(channel_eof(n), 1);
  EXPECT_EQ(channel_take(n), "");
  EXPECT_EQ(output(), past_end(0, 1));
  // The channel is free again.
  EXPECT_EQ(channel_open(make("in.txt", "5\n"), fopen_read), 0);
  EXPECT_EQ(channel_take(0), "5");
}

TEST_F(Channels, ADirectoryCannotBeOpened) {
  channel_open(dir.string(), fopen_read);
  channel_open(dir.string(), fopen_write);
  EXPECT_EQ(output(), "0: Can't open {" + dir.string() + "}  \n0: Can't open {" + dir.string() + "}  \n");
}

TEST_F(Channels, AChannelNeverOpenedReadsAsEmpty) {
  EXPECT_EQ(channel_take(3), "");
  EXPECT_EQ(channel_take(3), "");
  channel_next_line(3);
  channel_write(3, "lost");
  EXPECT_EQ(channel_eof(3), 1);
  EXPECT_EQ(output(), past_end(3, 1));
}

TEST_F(Channels, ReadingAFileOpenForWritingIsReportedAndReadsNothing) {
  int n = channel_open(path("out.txt"), fopen_write);
  EXPECT_EQ(channel_take(n), "");
  EXPECT_EQ(output(), "0: You cannot read from a file open for WRITe #0 1 \n");
  EXPECT_EQ(channel_eof(n), 1);
}

TEST_F(Channels, WritingGoesToTheFileUnchanged) {
  int n = channel_open(path("out.txt"), fopen_write);
  channel_write(n, "2.5 ab\n");
  channel_write(n, "x");
  channel_close(n);
  EXPECT_EQ(read_file(dir / "out.txt"), "2.5 ab\nx");
  EXPECT_EQ(output(), "");
}

TEST_F(Channels, CloseAllClosesEveryFile) {
  channel_open(path("a.txt"), fopen_write);
  channel_write(0, "one\n");
  channel_open(make("in.txt", "1\n"), fopen_read);
  channels_close_all();
  EXPECT_EQ(read_file(dir / "a.txt"), "one\n");
  EXPECT_EQ(channel_open(path("b.txt"), fopen_write), 0);
}

TEST_F(Channels, ANameDifferingOnlyInCaseIsFound) {
  make("Data.TXT", "9\n");
  int n = channel_open(path("data.txt"), fopen_read);
  EXPECT_EQ(channel_take(n), "9");
  EXPECT_EQ(output(), "");
}

struct number_case {
  double value;
  int channel;
  std::string messages;
};

TEST_F(Channels, ChannelNumbersAreTruncatedAndChecked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  const number_case cases[] = {
      {0, 0, ""},
      {4, 4, ""},
      {4.9, 4, ""},
      {-0.5, 0, ""},
      {nan, 0, ""},
      {5, 0, "0: Error in channel number 5\n"},
      {7, 0, "0: Error in channel number 7\n"},
      {-1, 0, "0: Error in channel number -1\n"},
      {1e12, 0, "0: Error in channel number 2147483647\n"},
  };
  for (const number_case& c : cases) {
    EXPECT_EQ(channel_number(c.value), c.channel) << c.value;
    EXPECT_EQ(output(), c.messages) << c.value;
  }
  EXPECT_EQ(channel_eof(9), 0);
  EXPECT_EQ(output(), "0: Error in channel number 9\n");
}

}  // namespace
