/*
 * Raises real signals in death-test children and checks how the installed handlers end the process
 * or let it go on. Each lambda installs the hooks and handlers, then sends stdout to stderr before
 * raising, because EXPECT_EXIT matches its pattern against stderr alone.
 */
#include "driver/console.h"

#include <gtest/gtest.h>

#include <csignal>
#include <cstdio>
#include <cstdlib>

#include "base/messages.h"
#include "driver/wiring.h"
#include "harness/capture.h"

namespace {

TEST(Handlers, AnInterruptSetsTheAbortFlagAndTheRunStops) {
  auto run = [] {
    install_hooks();
    install_handlers();
    console_clear_abort();
    stdout_to_stderr();
    std::raise(SIGINT);
    std::fprintf(stderr, "check_abort %d\n", check_abort());
    // Reaching 7 needs the handler to return and the flag to read 1 on a second call too.
    std::exit(check_abort() == 1 ? 7 : 8);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(7), "Abort key\n(.|\n)*check_abort 1");
}

TEST(Handlers, FatalSignalsEndThroughFatalExit) {
  auto run = [] {
    install_hooks();
    install_handlers();
    stdout_to_stderr();
    std::raise(SIGTERM);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "Exit handler called 15 -?[0-9]+ (.|\n)*Vux is aborting");
}

TEST(Handlers, AFloatingPointErrorNamesItsKind) {
  auto run = [] {
    install_hooks();
    install_handlers();
    stdout_to_stderr();
    std::raise(SIGFPE);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "Floating point error 8 -?[0-9]+ (.|\n)*Floating point Exit handler called");
}

}  // namespace
