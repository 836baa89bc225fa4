#include "harness/capture.h"

#include <unistd.h>

#include <cstdio>

namespace {

struct capture_state {
  bool capturing = false;  // a stdout_capture is running
  bool listener_installed = false;
} state;

// gtest prints a failure on standard output as it happens; while that is
// captured, the failure is repeated on standard error.
class failures_to_stderr : public testing::EmptyTestEventListener {
  void OnTestPartResult(const testing::TestPartResult& r) override {
    if (state.capturing && r.failed())
      std::fprintf(stderr, "%s:%d: Failure\n%s\n", r.file_name() ? r.file_name() : "?",
                   r.line_number(), r.message());
  }
};

void install_failure_listener() {
  if (state.listener_installed) return;
  state.listener_installed = true;
  testing::UnitTest::GetInstance()->listeners().Append(new failures_to_stderr);
}

}  // namespace

void stdout_capture::start() {
  if (active_) return;
  install_failure_listener();
  testing::internal::CaptureStdout();
  active_ = state.capturing = true;
}

std::string stdout_capture::take() {
  if (!active_) return {};
  std::string text = stop();
  start();
  return text;
}

std::string stdout_capture::stop() {
  if (!active_) return {};
  active_ = state.capturing = false;
  return testing::internal::GetCapturedStdout();
}

void stdout_to_stderr() {
  std::fflush(stdout);
  dup2(2, 1);
}
