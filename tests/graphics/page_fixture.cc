/*
 * Runs a test's drawing against a real output file: set-up resets the program and names the script
 * and the output, a page is opened, and text is read back from disk from a remembered file size
 * onwards. Tear-down closes a page still open before it resets.
 */
#include "graphics/page_fixture.h"

#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "platform/output_file.h"

namespace fs = std::filesystem;

void page_test::SetUp() {
  program_reset();
  settings.script_name = (dir / "fig.vux").string();
  settings.exe_dir = (dir / "exe").string() + "/";
  output = dir / "fig.ps";
}

void page_test::TearDown() {
  if (gcore.opened) capture_stdout([] { g_close(); });
  program_reset();
}

void page_test::open_page(double width, double height) {
  // Must come before the mark at the end, which may read the file by this name.
  if (settings.eps_mode) output = dir / "fig.eps";
  open_console = capture_stdout([&] { g_open(width, height); });
  mark();
}

namespace {

// An open page is written under a temporary name until it is closed.
fs::path being_written(const fs::path& output) {
  std::string temp = output_temp_name(output_slot::figure);
  return temp.empty() ? output : fs::path(temp);
}

}  // namespace

void page_test::mark() {
  // Bytes still buffered are not in the file, and the mark would fall short by them.
  dev.out.flush();
  mark_ = read_file(being_written(output)).size();
}

std::string page_test::since_mark() {
  dev.out.flush();
  std::string text = read_file(being_written(output));
  // substr throws on a start past the end, hence the check.
  return mark_ <= text.size() ? text.substr(mark_) : std::string();
}

std::string page_test::close_page() {
  capture_stdout([] { g_close(); });
  return read_file(output);
}

std::vector<std::string> split_lines(const std::string& text) {
  std::vector<std::string> lines;
  size_t start = 0;
  // A final newline adds no empty line, but inner ones count: "a\n\nb\n" gives "a", "" and "b".
  while (start < text.size()) {
    size_t end = text.find('\n', start);
    if (end == std::string::npos) end = text.size();
    lines.push_back(text.substr(start, end - start));
    start = end + 1;
  }
  return lines;
}
