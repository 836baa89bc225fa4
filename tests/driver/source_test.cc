/*
 * Loads small script files from a temporary folder and compares what ends up in the program's
 * shared line buffer. The buffer, its count and its capacity are global, so the fixture resets the
 * program before and after each test and then gives the buffer its initial capacity. Tests that
 * load more than once repeat that pair of calls, source_reset and textexpand, between loads.
 * Stored lines are numbered from 1.
 */
#include "driver/source.h"

#include <gtest/gtest.h>

#include <filesystem>

#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

class SourceBuffer : public testing::Test {
 protected:
  // The order matters: the reset comes first, and textexpand then sets up the buffer that
  // load_script fills.
  void SetUp() override {
    program_reset();
    textexpand(source_initial_capacity);
  }
  void TearDown() override { program_reset(); }
  std::string write(const std::string& name, const std::string& text) {
    return folder.write(name, text);
  }
  std::vector<std::string> lines() const {
    std::vector<std::string> out;
    for (int i = 1; i <= src.count; ++i) out.emplace_back(line_text(i));
    return out;
  }
  temp_dir folder;
  // Refers into folder, so it must stay declared after it: members are initialised in the order of
  // their declaration.
  const fs::path& dir_ = folder.dir();
};

using lines_t = std::vector<std::string>;

TEST_F(SourceBuffer, LoadsLinesWithoutTheirLineEnds) {
  load_script(write("a.vux", "size 10 8\namove 1 2\n"));
  EXPECT_EQ(lines(), (lines_t{"size 10 8", "amove 1 2"}));
  EXPECT_EQ(settings.script_name, (dir_ / "a.vux").string());
}

TEST_F(SourceBuffer, DropsTheCarriageReturnOfCrLfLineEnds) {
  // Only a carriage return directly before the line feed is dropped; the one inside "lone\rcr"
  // belongs to the text.
  load_script(write("crlf.vux", "size 10 8\r\nbox 1 1\r\nlone\rcr\r\n"));
  EXPECT_EQ(lines(), (lines_t{"size 10 8", "box 1 1", "lone\rcr"}));
}

TEST_F(SourceBuffer, KeepsALastLineWithoutLineEnd) {
  load_script(write("tail.vux", "one\ntwo"));
  EXPECT_EQ(lines(), (lines_t{"one", "two"}));
}

TEST_F(SourceBuffer, ALongLineStaysOneLine) {
  // Lengths around the old 199-character read and far past the read buffer.
  for (size_t length : {199u, 200u, 450u, 20000u}) {
    source_reset();
    textexpand(source_initial_capacity);
    std::string text(length, 'a');
    load_script(write("long.vux", text + "\nnext\n"));
    EXPECT_EQ(lines(), (lines_t{text, "next"})) << length << " characters";
  }
}

// An empty script is read (and draws a blank page); a missing one is not.
TEST_F(SourceBuffer, EmptyAndMissingFilesGiveTheDefaultScript) {
  // Both files leave the same two default lines, so only the return value tells an empty script
  // from a missing one.
  EXPECT_TRUE(load_script(write("empty.vux", "")));
  EXPECT_EQ(lines(), (lines_t{"size 24 18", ""}));
  source_reset();
  textexpand(source_initial_capacity);
  bool read = true;
  std::string err = capture_stderr([&] { read = load_script((dir_ / "missing.vux").string()); });
  EXPECT_FALSE(read);
  EXPECT_EQ(lines(), (lines_t{"size 24 18", ""}));
  EXPECT_EQ(err, "Input file does not exist (" + (dir_ / "missing.vux").string() + ") \n");
}

TEST_F(SourceBuffer, ADirectoryIsReportedAsAnOpenFailure) {
  std::string out;
  // Starts as true, so the false expected below can only come from load_script.
  bool read = true;
  std::string err =
      capture_stderr([&] { out = capture_stdout([&] { read = load_script(dir_.string()); }); });
  EXPECT_FALSE(read);
  EXPECT_EQ(out, "0: Unable to open input file {" + dir_.string() + "} \n");
  EXPECT_EQ(err, "Reason: Is a directory\n");
  EXPECT_EQ(lines(), (lines_t{"size 24 18", ""}));
  msg_reset();
}

TEST_F(SourceBuffer, CapacityGrowsAsLinesAreStored) {
  struct step {
    int lines;
    int capacity;
  };
  const step steps[] = {{200, 500},   {201, 1402},   {1102, 1402},  {1103, 3206},
                        {2907, 6814}, {7000, 14030}, {20000, 28462}};
  for (const step& s : steps) {
    source_reset();
    textexpand(source_initial_capacity);
    std::string text;
    for (int i = 0; i < s.lines; ++i) text += "l" + std::to_string(i) + "\n";
    load_script(write("grow.vux", text));
    EXPECT_EQ(src.count, s.lines);
    EXPECT_EQ(src.capacity, s.capacity) << s.lines << " lines";
    EXPECT_EQ(line_text(s.lines), "l" + std::to_string(s.lines - 1));
  }
}

// With two lines stored, only the place right after the last one reads as the end mark; numbers
// further on or below 1 give an empty text.
TEST_F(SourceBuffer, LineTextPastTheEnd) {
  load_script(write("two.vux", "a\nb\n"));
  EXPECT_EQ(line_text(3), "[EOB]");
  EXPECT_EQ(line_text(4), "");
  EXPECT_EQ(line_text(0), "");
  EXPECT_EQ(line_text(-1), "");
}

}  // namespace
