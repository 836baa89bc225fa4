// What the code under test prints on the console, taken from standard output
// (or standard error) instead of showing in the test log.
#ifndef VUX_TESTS_HARNESS_CAPTURE_H
#define VUX_TESTS_HARNESS_CAPTURE_H

#include <gtest/gtest.h>

#include <string>

// Captures standard output from start() until stop() or its end. Only one
// capture of standard output can run at a time. While one runs, test failures
// are repeated on standard error, as the report gtest prints would be taken too.
class stdout_capture {
 public:
  stdout_capture() = default;
  ~stdout_capture() { stop(); }
  stdout_capture(const stdout_capture&) = delete;
  stdout_capture& operator=(const stdout_capture&) = delete;

  void start();
  // What was printed since start() or the last take(); the capture goes on.
  std::string take();
  // What was printed since start() or the last take(); the capture ends.
  std::string stop();
  bool active() const { return active_; }

 private:
  bool active_ = false;
};

// Runs fn and returns what it printed on standard output.
template <class F>
std::string capture_stdout(F&& fn) {
  stdout_capture capture;
  capture.start();
  fn();
  return capture.stop();
}

// Runs fn and returns what it printed on standard error.
template <class F>
std::string capture_stderr(F&& fn) {
  testing::internal::CaptureStderr();
  fn();
  return testing::internal::GetCapturedStderr();
}

// For a death-test child: its standard output goes to its standard error,
// where EXPECT_EXIT looks for the text.
void stdout_to_stderr();

#endif
