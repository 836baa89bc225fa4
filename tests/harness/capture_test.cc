/*
 * Checks the output capture helpers by printing known text and comparing what each call hands
 * back.
 */
#include "harness/capture.h"

#include <gtest/gtest.h>

#include <cstdio>

namespace {

TEST(Capture, TakeGivesWhatWasPrintedSinceTheLastTake) {
  stdout_capture console;
  console.start();
  std::printf("one ");
  std::fputs("two\n", stdout);
  EXPECT_EQ(console.take(), "one two\n");
  EXPECT_TRUE(console.active());
  // The take above began a fresh capture, so text already handed out does not come back.
  EXPECT_EQ(console.take(), "");
  std::printf("three");
  EXPECT_EQ(console.stop(), "three");
  EXPECT_FALSE(console.active());
  // With no capture running, take gives an empty string and starts none.
  EXPECT_EQ(console.take(), "");
}

TEST(Capture, OfOneCall) {
  EXPECT_EQ(capture_stdout([] { std::printf("%d\n", 42); }), "42\n");
  std::string out;
  std::string err = capture_stderr([&] {
    out = capture_stdout([] {
      std::printf("to out");
      std::fprintf(stderr, "to err");
    });
  });
  EXPECT_EQ(out, "to out");
  EXPECT_EQ(err, "to err");
}

}  // namespace
