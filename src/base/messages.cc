/*
 * Gathers message text in msg.pending and writes it out one completed line at a time, hiding the
 * status line around each write. msg_printf may build one message over several calls: the first
 * adds the line number and, where needed, the source echo, and the line end found by msg_emit
 * closes it. fatal_exit bypasses this path, printing directly before it ends the process.
 */
#include "base/messages.h"

#include <unistd.h>

#include <cstdarg>
#include <cstdio>
#include <cstring>

#include "base/hooks.h"
#include "base/settings.h"
#include "platform/output_file.h"
#include "platform/platform.h"
#include "platform/run_program.h"

message_state msg;

namespace {

void fatal_end_default() {}

constexpr message_test_seam_table default_seams = {.fatal_end = fatal_end_default};

std::string vformat(const char* format, va_list args) {
  char small[256];
  va_list copy;
  // The first vsnprintf uses up the list it is given, so it gets a copy; args is then still usable
  // for the second pass, needed from 256 characters on.
  va_copy(copy, args);
  int n = std::vsnprintf(small, sizeof small, format, copy);
  va_end(copy);
  if (n < 0) return {};
  if (static_cast<size_t>(n) < sizeof small) return std::string(small, static_cast<size_t>(n));
  std::string text(static_cast<size_t>(n) + 1, '\0');
  std::vsnprintf(text.data(), text.size(), format, args);
  text.resize(static_cast<size_t>(n));
  return text;
}

void write_stdout(std::string_view text) { std::fwrite(text.data(), 1, text.size(), stdout); }

}  // namespace

message_test_seam_table msg_test_seams = default_seams;

void msg_test_seams_reset() { msg_test_seams = default_seams; }

void msg_printf(const char* format, ...) {
  va_list args;
  va_start(args, format);
  std::string text = vformat(format, args);
  va_end(args);
  if (text.size() > msg_max_text) text.resize(msg_max_text);

  std::string out;
  // While new_message is true this call continues an unfinished line, so it is neither counted nor
  // numbered again.
  if (!msg.new_message) {
    ++msg.count;
    if (msg.line != msg.last_echoed && !settings.trace_on)
      msg_emit("=== " + base_hooks.echo_source(msg.line) + "\n");
    msg.last_echoed = msg.line;
    out = std::to_string(msg.line) + ": ";
    // Must follow the echo, whose own line end makes msg_emit clear the flag.
    msg.new_message = true;
  }
  out += text;
  msg_emit(out);
}

void msg_emit(std::string_view text) {
  // With 100 characters pending, adding 80 would make 180, over the limit of 170, so the 100 are
  // dropped and the 80 kept.
  if (text.size() + msg.pending.size() > msg_max_pending) msg.pending.clear();
  msg.pending.append(text);
  size_t end;
  while ((end = msg.pending.find('\n')) != std::string::npos) {
    msg.new_message = false;
    platform_status_hide();
    write_stdout(std::string_view(msg.pending).substr(0, end + 1));
    platform_status_show();
    msg.pending.erase(0, end + 1);
  }
}

void msg_reason(int error, std::string_view after, std::string_view label) {
  std::fflush(stdout);
  platform_status_hide();
  // A string_view need not end in a null character, so both are printed with explicit lengths.
  std::fprintf(stderr, "%.*s%s%.*s\n", static_cast<int>(label.size()), label.data(),
               std::strerror(error), static_cast<int>(after.size()), after.data());
  platform_status_show();
}

void msg_start_counting() {
  msg.count = 0;
  msg.last_echoed = 0;
}

int msg_count() { return msg.count; }

void msg_reset() { msg = message_state{}; }

void fatal_exit(std::string_view text) {
  // A copy being made ends with the program, and an unfinished output must
  // not replace the one an earlier run wrote.
  platform_end_running_program();
  output_discard_all();
  if (platform_stdout_is_terminal()) platform_sleep_ms(1000);
  msg.aborting = true;
  platform_status_finish();
  platform_clear_screen();
  std::string shown(text);
  // Nothing is saved: the script stays as it is on disk, and an earlier
  // figure stays, since the unfinished one was discarded above.
  std::printf("\n\n\n\n %s \nVux is aborting: the run ends here and nothing is saved\n",
              shown.c_str());
  settings.script_name = "abort.vux";
  // The advice depends on the wording of the text: "Memory allocation failure" contains "alloc"
  // and brings it up. The match is case-sensitive.
  if (shown.find("alloc") != std::string::npos || shown.find("Init") != std::string::npos) {
    std::printf("\nVUX is short of memory!!\n\n");
    std::printf("If you are using very large datasets you should try\n");
    std::printf("the BIGFILE option: a dataset such as d1 bigfile file.dat\n");
    std::printf("is read point by point as it is drawn, never held in memory.\n");
  }
  // _exit does not flush the stdio buffers, so text still held in them would be lost without this.
  std::fflush(stdout);
  std::fflush(stderr);
  platform_restore_terminal();
  msg_test_seams.fatal_end();
  // No atexit handlers or destructors: this may run inside a signal handler.
  _exit(1);
}
