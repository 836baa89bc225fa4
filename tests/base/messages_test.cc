// Numbered messages, the echo of a line's source, the cuts of long text, and
// the fatal exit.
#include "base/messages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/hooks.h"
#include "base/settings.h"
#include "harness/capture.h"
#include "harness/temp_dir.h"

namespace {

// The echo of twelve numbered lines, as the driver would give it.
std::string numbered_line(int line) {
  return line >= 1 && line <= 12 ? "line " + std::to_string(line) + " text" : std::string();
}

class Messages : public testing::Test {
 protected:
  void SetUp() override {
    settings_reset();
    msg_reset();
    base_hooks.echo_source = numbered_line;
    console.start();
  }
  void TearDown() override {
    console.stop();
    base_hooks_reset();
    msg_reset();
  }
  // What was printed since the test began or the last call.
  std::string output() { return console.take(); }
  stdout_capture console;
};

TEST_F(Messages, FirstMessageOfALineEchoesItsSource) {
  msg.line = 12;
  msg_printf("Bad thing %d\n", 1);
  msg_printf("Bad thing %d\n", 2);
  EXPECT_EQ(output(), "=== line 12 text\n12: Bad thing 1\n12: Bad thing 2\n");
  EXPECT_EQ(msg.count, 2);
}

TEST_F(Messages, TraceKeepsThePrefixButNeverEchoes) {
  settings.trace_on = true;
  msg.line = 3;
  msg_printf("one\n");
  msg.line = 4;
  msg_printf("two\n");
  EXPECT_EQ(output(), "3: one\n4: two\n");
}

TEST_F(Messages, TextWithoutLineEndIsContinuedByTheNextMessage) {
  msg.line = 2;
  msg_printf("first ");
  msg_printf("second\n");
  EXPECT_EQ(output(), "=== line 2 text\n2: first second\n");
  EXPECT_EQ(msg.count, 1);
}

TEST_F(Messages, MessagesBeforeAnyLineArePrefixedZeroAndNotEchoed) {
  msg_printf("early\n");
  EXPECT_EQ(output(), "0: early\n");
}

TEST_F(Messages, LongTextIsCutAtEightyCharactersAndStaysPending) {
  msg.line = 1;
  std::string long_text(100, 'x');
  msg_printf("%s\n", long_text.c_str());
  msg_printf("next\n");
  EXPECT_EQ(output(), "=== line 1 text\n1: " + std::string(80, 'x') + "next\n");
}

TEST_F(Messages, PendingTextPast170CharactersIsDropped) {
  msg_emit(std::string(100, 'a'));
  msg_emit(std::string(80, 'b'));
  msg_emit("\n");
  EXPECT_EQ(output(), std::string(80, 'b') + "\n");
}

TEST_F(Messages, WithoutAnEchoSourceTheEchoIsEmpty) {
  base_hooks_reset();
  msg.line = 13;
  msg_printf("x\n");
  EXPECT_EQ(output(), "=== \n13: x\n");
}

std::string slot_source(int line) { return "slot " + std::to_string(line); }

TEST_F(Messages, EchoSourceCanBeReplacedByTheDriver) {
  base_hooks.echo_source = slot_source;
  msg.line = 5;
  msg_printf("y\n");
  EXPECT_EQ(output(), "=== slot 5\n5: y\n");
}

// fatal_exit ends the process, so it runs in a death-test child that sends its
// standard output to a file the parent reads afterwards.
std::string fatal_output(const char* text) {
  temp_dir folder;
  const std::string path = folder.path("stdout.txt");
  auto run = [&] {
    if (!std::freopen(path.c_str(), "w", stdout)) _exit(3);
    fatal_exit(text);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
  return read_file(path);
}

TEST(FatalExit, PrintsTheAbortingTextsAndExitsWithOne) {
  EXPECT_EQ(fatal_output("Something broke"),
            "\n\n\n\n Something broke \nVux is aborting, Attempting to save file in abort.vux\n"
            "File is now saved (hopefully)\n");
}

TEST(FatalExit, AddsTheMemoryAdviceForAllocAndInitTexts) {
  for (const char* text : {"Memory allocation failure", "Init failed"}) {
    std::string out = fatal_output(text);
    EXPECT_NE(out.find("\nVUX is short of memory!!\n\n"), std::string::npos) << text;
    EXPECT_NE(out.find("\n  (make coppies of these files before altering them)\n"),
              std::string::npos);
  }
  EXPECT_EQ(fatal_output("plain").find("short of memory"), std::string::npos);
}

// An installed end leaves through its own way once the texts are out; an end
// that returns still gets the exit status 1.
TEST(FatalExit, AnInstalledEndRunsAfterTheTexts) {
  struct left_program {};
  msg_test_seams.fatal_end = [] { throw left_program{}; };
  testing::internal::CaptureStdout();
  EXPECT_THROW(fatal_exit("Stopped"), left_program);
  std::string out = testing::internal::GetCapturedStdout();
  msg_test_seams_reset();
  msg_reset();
  EXPECT_NE(out.find("\n Stopped \nVux is aborting"), std::string::npos);
}

TEST(FatalExit, AnEndThatReturnsStillExitsWithOne) {
  auto run = [] {
    msg_test_seams.fatal_end = [] {};
    if (!std::freopen("/dev/null", "w", stdout)) _exit(3);
    fatal_exit("Stopped");
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "");
}

}  // namespace
