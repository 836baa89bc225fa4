/*
 * Loads a script as one heap copy per line in a growing array and hands the lines out by number.
 * load_script passes each line to store_line, which calls textexpand when room runs short; they
 * all share src. Loading appends to what src holds, so source_reset comes before a second script.
 */
#include "driver/source.h"

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/console.h"
#include "platform/text_file.h"

source_buffer src;

namespace {

void store_line(const std::string& text) {
  ++src.count;
  if (src.count > src.capacity - source_growth_slack) textexpand((src.count + 500) * 2);
  src.lines[src.count] = mem_strdup(text.c_str());
}

// Nothing runs after these reports, so there is no pause before a run.
void report_missing(const std::string& name) {
  status_line("Input file does not exist (" + name + ") ");
}

void report_open_failure(const std::string& name, int error) {
  msg_printf("Unable to open input file {%s} \n", name.c_str());
  msg_reason(error);
}

}  // namespace

void textexpand(int n) {
  auto** lines = static_cast<char**>(mem_zalloc_n(static_cast<size_t>(n), sizeof(char*)));
  if (src.lines) {
    // Entry 0 is copied too, hence count + 1; n must be larger than count.
    std::memcpy(lines, src.lines, (static_cast<size_t>(src.count) + 1) * sizeof(char*));
    mem_free(src.lines, "textexpand");
  }
  src.lines = lines;
  src.capacity = n;
}

bool load_script(const std::string& name) {
  settings.script_name = name;
  text_reader file;
  bool read = false;
  bool opened = name == script_from_stdin ? file.open_standard_input() : file.open(name);
  if (!opened) {
    if (file.error() == ENOENT)
      report_missing(name);
    else
      report_open_failure(name, file.error());
  } else {
    std::string line;
    while (file.read_line(line)) {
      strip_line_end(line);
      store_line(line);
    }
    read = !file.failed();
    if (!read) report_open_failure(name, file.error());
  }
  // An empty file that was read without error still returns true, so the default script runs.
  if (src.count == 0) {
    store_line("size 24 18");
    store_line("");
  }
  return read;
}

std::string_view line_text(int n) {
  if (n >= 1 && n <= src.count) return src.lines[n];
  if (n == src.count + 1) return "[EOB]";
  return "";
}

void source_reset() {
  if (src.lines) {
    for (int i = 1; i <= src.count; ++i) mem_free(src.lines[i], "source line");
    mem_free(src.lines, "textexpand");
  }
  src = source_buffer{};
}
