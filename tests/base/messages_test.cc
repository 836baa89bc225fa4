// Numbered messages, the echo of a line's source, the cuts of long text, and
// the fatal exit.
#include "base/messages.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <string>

#include "base/memory.h"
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

// What the program says when it ends or runs short of memory, whole: each
// says only what happens on this system (nothing is saved, BIGFILE is the
// way for large data sets, large requests are worth a word only when asked).
struct said_case {
  const char* name;
  std::string (*said)();
  std::string expected;
};

void PrintTo(const said_case& c, std::ostream* os) { *os << c.name; }

const std::string aborting = "Vux is aborting: the run ends here and nothing is saved\n";
const std::string memory_advice =
    "\nVUX is short of memory!!\n\n"
    "If you are using very large datasets you should try\n"
    "the BIGFILE option: a dataset such as d1 bigfile file.dat\n"
    "is read point by point as it is drawn, never held in memory.\n";

// Requests of 40001 bytes through both allocators, with the given debug flags.
std::string large_requests(unsigned debug_flags) {
  settings_reset();
  msg_reset();
  settings.debug_flags = debug_flags;
  void *plain = nullptr, *zeroed = nullptr;
  std::string out = capture_stdout([&] {
    plain = mem_alloc(40001);
    zeroed = mem_zalloc(40001);
  });
  mem_free(plain, "test");
  mem_free(zeroed, "test");
  settings_reset();
  msg_reset();
  return out;
}

class WhatIsSaid : public testing::TestWithParam<said_case> {};

TEST_P(WhatIsSaid, IsTrueHere) { EXPECT_EQ(GetParam().said(), GetParam().expected); }

const said_case said_cases[] = {
    {"a fatal error", [] { return fatal_output("Something broke"); },
     "\n\n\n\n Something broke \n" + aborting},
    {"running out of memory", [] { return fatal_output("\n Memory allocation failure (size 9) "); },
     "\n\n\n\n \n Memory allocation failure (size 9)  \n" + aborting + memory_advice},
    {"a failed initialisation", [] { return fatal_output("Init failed"); },
     "\n\n\n\n Init failed \n" + aborting + memory_advice},
    {"large requests", [] { return large_requests(0); }, ""},
    {"large requests under the memory debug bit", [] { return large_requests(debug_memory); },
     "0:  allocating a lot of memory 40001 \n0: (z) allocating a lot of memory 40001 \n"},
    {"large requests under other debug bits",
     [] { return large_requests(0xffffu & ~debug_memory); }, ""},
};

INSTANTIATE_TEST_SUITE_P(Messages, WhatIsSaid, testing::ValuesIn(said_cases));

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
