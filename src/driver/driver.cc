#include "driver/driver.h"

#include <cctype>
#include <cstring>
#include <memory>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/console.h"
#include "driver/source.h"
#include "graphics/gstate.h"
#include "interpreter/channels.h"
#include "interpreter/executor.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/subroutines.h"
#include "language/tokenizer.h"
#include "language/variables.h"
#include "platform/text_file.h"

namespace {

// Zero words kept after every compiled line. A line whose compile failed can
// hold fewer words than its command reads when it is run anyway; the reads
// past its end then meet zeros (no operand) instead of other memory.
constexpr int pcode_guard_words = 32;

struct include_entry {
  std::unique_ptr<text_reader> file;
};

struct driver_state {
  int ncompiled = 0;
  int32_t** gpcode = nullptr;  // p-code of each slot, from 1
  int32_t* gplen = nullptr;    // word count of each slot
  int capacity = 0;
  int next_source_line = 1;
  std::vector<include_entry> includes;   // the top entry is read first
  std::vector<std::string> slot_source;  // source text of each slot, for messages
  int bigfile_depth = 0;                 // big files running inside each other
};

driver_state drv;

// Makes room for slots 0 to n + 9, keeping the slots already filled.
void gpcode_grow(int n) {
  auto** code = static_cast<int32_t**>(mem_zalloc_n(static_cast<size_t>(n) + 10, sizeof(int32_t*)));
  auto* len = static_cast<int32_t*>(mem_zalloc_n(static_cast<size_t>(n) + 10, sizeof(int32_t)));
  if (drv.gpcode) {
    std::memcpy(code, drv.gpcode, (static_cast<size_t>(drv.ncompiled) + 1) * sizeof(int32_t*));
    std::memcpy(len, drv.gplen, (static_cast<size_t>(drv.ncompiled) + 1) * sizeof(int32_t));
    mem_free(drv.gpcode, "gpcode2");
    mem_free(drv.gplen, "gplen");
  }
  drv.gpcode = code;
  drv.gplen = len;
  drv.capacity = n + 1;
}

void report_reason(int error) {
  std::fflush(stdout);
  std::fprintf(stderr, "Reason: %s\n", std::strerror(error));
}

// The next line to compile: include files first, then the source buffer.
// line becomes the source line number when the line comes from the buffer.
bool next_line(int& line, std::string& text) {
  while (!drv.includes.empty()) {
    text_reader& top = *drv.includes.back().file;
    if (!top.at_end() && top.read_piece(text, include_line_max)) {
      strip_line_end(text);
      return true;
    }
    drv.includes.pop_back();
  }
  if (drv.next_source_line > src.count) return false;
  line = drv.next_source_line++;
  text.assign(line_text(line));
  return true;
}

std::string echo_slot_text(int slot) { return driver_slot_text(slot); }

void remember_source(int slot, const std::string& text) {
  if (static_cast<int>(drv.slot_source.size()) <= slot)
    drv.slot_source.resize(static_cast<size_t>(slot) + 1);
  drv.slot_source[static_cast<size_t>(slot)] = text;
}

void store_slot(const std::vector<int32_t>& pcode, int words) {
  ++drv.ncompiled;
  auto* copy = static_cast<int32_t*>(
      mem_zalloc_n(static_cast<size_t>(words) + pcode_guard_words, sizeof(int32_t)));
  std::memcpy(copy, pcode.data(), static_cast<size_t>(words) * sizeof(int32_t));
  drv.gpcode[drv.ncompiled] = copy;
  drv.gplen[drv.ncompiled] = words;
}

void reset_before_compiling() {
  markers_reset();
  sub_clear();
  run_begin_program();
  channels_close_all();
  drv.next_source_line = 1;
  var_define("PI", 3.14159265);
}

// Compiles every line; false when Escape stopped it.
bool compile_all(token_list& tokens) {
  std::vector<int32_t> pcode(500, 0);
  std::string work, more;
  int line = 0;
  while (next_line(line, work)) {
    if (!work.empty() && work.back() == '&') {
      work.pop_back();
      if (next_line(line, more)) work += more;
    }
    if (!work.empty() && work[0] == 26) work.clear();
    std::string source = work;
    int slot = drv.ncompiled + 1;
    remember_source(slot, source);
    msg_line(line);
    if (settings.trace_on) msg_printf("Source | %s \n", work.c_str());
    token_split(work, tokens);
    int words = pass(slot, source, tokens, pcode);
    if (drv.ncompiled > drv.capacity) gpcode_grow(drv.ncompiled * 2);
    store_slot(pcode, words);
    if (check_abort()) return false;
  }
  return true;
}

// The question after a compilation that reported anything: only n runs it.
bool user_wants_run() {
  if (msg_count() <= 0) return true;
  msg_printf("Abort (Y/N)  [Y] \n");
  int key = read_key();
  return key >= 0 && key < 256 && std::tolower(key) == 'n';
}

void run_all() {
  int end = 0;
  for (int i = 1; i <= drv.ncompiled; ++i) {
    if (check_abort()) break;
    msg_line(i);
    if (settings.trace_on) msg_printf("Trace |%s\n", driver_slot_text(i).c_str());
    if (settings.debug_flags > 0) msg_printf("Call do_pcode[%d] \n", i);
    do_pcode(i, drv.gpcode[i], drv.gplen[i], end);
  }
}

void free_pcode() {
  for (int i = 1; i <= drv.ncompiled; ++i) {
    msg_line(i);
    if (drv.gpcode[i]) mem_free(drv.gpcode[i], "gpcode");
    drv.gpcode[i] = nullptr;
  }
}

}  // namespace

bool compile_and_run() {
  drv.ncompiled = 0;
  drv.capacity = 0;
  gpcode_grow(src.count);
  token_mode_command();
  token_list tokens(token_driver_capacity, " ");
  console_clear_abort();
  msg_start_counting();
  msg_set_echo_source(echo_slot_text);
  status_line("KVUX V3.3b,  Compiling...");
  reset_before_compiling();

  bool complete = compile_all(tokens);
  if (complete) {
    pass_end();
    status_line("KVUX V3.3b,  Running...");
    if (!user_wants_run()) return false;
    run_all();
  }
  g_close();
  free_pcode();
  return complete;
}

void include_open(const std::string& name) {
  if (static_cast<int>(drv.includes.size()) >= include_max_depth) {
    msg_printf("Too many nested include files, {%s} not read \n", name.c_str());
    return;
  }
  auto file = std::make_unique<text_reader>();
  if (!file->open(name)) {
    msg_printf("Unable to open input file {%s} \n", name.c_str());
    report_reason(file->error());
    return;
  }
  drv.includes.push_back(include_entry{std::move(file)});
}

void bigfile_run(const std::string& name) {
  if (drv.bigfile_depth >= bigfile_max_depth) {
    msg_printf("Too many nested big files, {%s} not read \n", name.c_str());
    return;
  }
  text_reader file;
  if (!file.open(name)) {
    msg_printf("Unable to open bigfile {%s} \n", name.c_str());
    report_reason(file.error());
    return;
  }
  token_list tokens(token_bigfile_capacity, " ");
  std::vector<int32_t> pcode(300, 0);
  std::string read, work;
  int saved_line = msg_current_line();
  ++drv.bigfile_depth;
  while (!file.at_end()) {
    if (!file.read_piece(read, include_line_max)) continue;
    work = read;
    strip_line_end(work);
    if (settings.trace_on) msg_printf("Source | %s \n", work.c_str());
    token_split(work, tokens);
    // Lines of a big file have no slot of their own: they carry the number
    // one past the script's last slot, and cannot move the run's line number.
    int slot = drv.ncompiled + 1;
    remember_source(slot, work);
    int words = pass(slot, read, tokens, pcode);
    pcode.resize(static_cast<size_t>(words) + pcode_guard_words, 0);
    int scratch_line = slot;
    int end = 0;
    do_pcode(scratch_line, pcode.data(), words, end);
  }
  --drv.bigfile_depth;
  msg_line(saved_line);
}

std::string font_path(const std::string& name) { return settings.exe_dir + "font/" + name; }
std::string exe_path(const std::string& name) { return settings.exe_dir + "exe/" + name; }

int driver_ncompiled() { return drv.ncompiled; }
const int32_t* driver_pcode(int slot) {
  return slot >= 1 && slot <= drv.ncompiled ? drv.gpcode[slot] : nullptr;
}
int driver_plen(int slot) { return slot >= 1 && slot <= drv.ncompiled ? drv.gplen[slot] : 0; }

std::string driver_slot_text(int slot) {
  if (slot >= 1 && slot < static_cast<int>(drv.slot_source.size()))
    return drv.slot_source[static_cast<size_t>(slot)];
  return std::string(line_text(slot));
}

void driver_reset() {
  free_pcode();
  if (drv.gpcode) mem_free(drv.gpcode, "gpcode2");
  if (drv.gplen) mem_free(drv.gplen, "gplen");
  drv = driver_state{};
  msg_set_echo_source(nullptr);
}
