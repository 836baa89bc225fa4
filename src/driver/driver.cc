#include "driver/driver.h"

#include <algorithm>
#include <cctype>
#include <cstring>
#include <deque>
#include <memory>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/console.h"
#include "driver/source.h"
#include "graphics/gstate.h"
#include "interpreter/channels.h"
#include "interpreter/control.h"
#include "interpreter/executor.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/pcode.h"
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

// A line of a big file that the run reaches by its number: a line of a block
// that reads its own lines, of a loop or of a subroutine.
struct kept_line {
  std::vector<int32_t> words;  // the p-code and the guard words after it
  int plen = 0;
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
  // Kept big-file lines, slots ncompiled + 1 on. A deque: adding lines keeps
  // the p-code of those before in place while they run.
  std::deque<kept_line> kept;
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

// The next line of the include files above the first base ones, which are
// closed once read; false when there is none.
bool next_include_line(size_t base, std::string& text) {
  while (drv.includes.size() > base) {
    text_reader& top = *drv.includes.back().file;
    if (!top.at_end() && top.read_line(text)) {
      strip_line_end(text);
      return true;
    }
    drv.includes.pop_back();
  }
  return false;
}

// The next line to compile: include files first, then the source buffer.
// line becomes the source line number when the line comes from the buffer.
bool next_line(int& line, std::string& text) {
  if (next_include_line(0, text)) return true;
  if (drv.next_source_line > src.count) return false;
  line = drv.next_source_line++;
  text.assign(line_text(line));
  return true;
}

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
  marker_table_keep_builtins();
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
  if (settings.answer_by_default) return false;
  int key = read_key();
  return key >= 0 && key < 256 && std::tolower(key) == 'n';
}

const kept_line* kept_slot(int slot) {
  long k = static_cast<long>(slot) - drv.ncompiled - 1;
  if (k < 0 || k >= static_cast<long>(drv.kept.size())) return nullptr;
  return &drv.kept[static_cast<size_t>(k)];
}

int next_free_slot() { return drv.ncompiled + static_cast<int>(drv.kept.size()) + 1; }

// Runs slots first to last in order, as loops and blocks move the slot on.
void run_slots(int first, int last) {
  int end = 0;
  for (int i = first; i <= last; ++i) {
    if (check_abort()) break;
    msg_line(i);
    if (settings.trace_on) msg_printf("Trace |%s\n", driver_slot_text(i).c_str());
    if (settings.debug_flags > 0) msg_printf("Call do_pcode[%d] \n", i);
    int at = i;
    do_pcode(i, driver_pcode(i), driver_plen(i), end);
    run_loop_head_now(i, at);
  }
}

// ---- Big files ----

// One big file being run: its file, what it compiles with, and the include
// files its lines open, which are read before its next line.
struct bigfile_reader {
  text_reader file;
  size_t include_base = 0;
  token_list tokens{token_bigfile_capacity, " "};
  std::vector<int32_t> pcode = std::vector<int32_t>(300, 0);
  std::string work;  // the line as the tokenizer leaves it (tabs made blanks)
};

// The next line of the big file, without its line end; false at its end.
bool bigfile_next(bigfile_reader& b, std::string& text) {
  if (next_include_line(b.include_base, text)) return true;
  if (!b.file.read_line(text)) return false;
  strip_line_end(text);
  return true;
}

// Compiles text as slot into b.pcode; its word count.
int bigfile_compile(bigfile_reader& b, int slot, const std::string& text) {
  msg_line(slot);
  if (settings.trace_on) msg_printf("Source | %s \n", text.c_str());
  b.work = text;
  token_split(b.work, b.tokens);
  remember_source(slot, text);
  return pass(slot, text, b.tokens, b.pcode);
}

void keep_line(const std::vector<int32_t>& pcode, int words) {
  kept_line& k = drv.kept.emplace_back();
  k.words.assign(pcode.begin(), pcode.begin() + words);
  k.words.resize(static_cast<size_t>(words) + pcode_guard_words, 0);
  k.plen = words;
}

void drop_kept_from(int slot) {
  drv.kept.resize(static_cast<size_t>(std::max(0, slot - drv.ncompiled - 1)));
}

// What the lines compiled so far leave open, so that the lines after them
// belong with them: a block that reads its own lines, a loop, a subroutine.
struct open_part {
  int loops = 0;
  bool defines_sub = false;

  void count(const int32_t* p, int plen) {
    int code = plen > 0 ? static_cast<int16_t>(p[0] & 0xffff) : 0;
    if (code == cmd_for || code == cmd_until)
      ++loops;
    else if (code == cmd_next && loops > 0)
      --loops;
    else if (code == cmd_sub)
      defines_sub = true;
  }
  bool open() const { return loops > 0 || compiler.text_block != 0 || compiler.in_subroutine; }
};

// The line just compiled (first, words long) opened a part: keeps it and the
// lines up to the one that closes it, runs them as the script's lines run
// (loops go back, blocks read their lines), then lets them go. A subroutine's
// lines stay until the big file ends, for the calls after it.
void run_part(bigfile_reader& b, int first, int words, open_part& part) {
  keep_line(b.pcode, words);
  std::string text;
  while (part.open() && bigfile_next(b, text)) {
    int n = bigfile_compile(b, next_free_slot(), text);
    part.count(b.pcode.data(), n);
    keep_line(b.pcode, n);
  }
  if (part.open()) pass_end();
  int loops = loop_levels();
  run_slots(first, next_free_slot() - 1);
  loop_levels_end_above(loops);
  if (!part.defines_sub) drop_kept_from(first);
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
  status_line("KVUX V3.3b,  Compiling...");
  reset_before_compiling();

  bool complete = compile_all(tokens);
  if (complete) {
    pass_end();
    status_line("KVUX V3.3b,  Running...");
    if (!user_wants_run()) return false;
    run_slots(1, drv.ncompiled);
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
    msg_reason(file->error());
    return;
  }
  drv.includes.push_back(include_entry{std::move(file)});
}

void bigfile_run(const std::string& name) {
  if (drv.bigfile_depth >= bigfile_max_depth) {
    msg_printf("Too many nested big files, {%s} not read \n", name.c_str());
    return;
  }
  bigfile_reader b;
  if (!b.file.open(name)) {
    msg_printf("Unable to open bigfile {%s} \n", name.c_str());
    msg_reason(b.file.error());
    return;
  }
  b.include_base = drv.includes.size();
  int saved_line = msg_current_line();
  int kept_base = next_free_slot();
  int subs = sub_count();
  int loops = loop_levels();
  ++drv.bigfile_depth;
  std::string text;
  while (bigfile_next(b, text)) {
    // A line of its own carries the first free slot number, one past the
    // script's last slot when no big-file line is kept, and cannot move the
    // run's line number.
    int slot = next_free_slot();
    int words = bigfile_compile(b, slot, text);
    open_part part;
    part.count(b.pcode.data(), words);
    if (part.open()) {
      run_part(b, slot, words, part);
      continue;
    }
    b.pcode.resize(static_cast<size_t>(words) + pcode_guard_words, 0);
    int scratch_line = slot;
    int end = 0;
    do_pcode(scratch_line, b.pcode.data(), words, end);
  }
  // The file's subroutines and loops go with its lines.
  drop_kept_from(kept_base);
  sub_truncate(subs);
  loop_levels_end_above(loops);
  --drv.bigfile_depth;
  msg_line(saved_line);
}

int driver_ncompiled() { return drv.ncompiled; }
const int32_t* driver_pcode(int slot) {
  if (slot >= 1 && slot <= drv.ncompiled) return drv.gpcode[slot];
  const kept_line* k = kept_slot(slot);
  return k ? k->words.data() : nullptr;
}
int driver_plen(int slot) {
  if (slot >= 1 && slot <= drv.ncompiled) return drv.gplen[slot];
  const kept_line* k = kept_slot(slot);
  return k ? k->plen : 0;
}
const int32_t* driver_line(int slot, int& plen) {
  if (slot >= 1 && slot <= drv.ncompiled) {
    plen = drv.gplen[slot];
    return drv.gpcode[slot];
  }
  const kept_line* k = kept_slot(slot);
  plen = k ? k->plen : 0;
  return k ? k->words.data() : nullptr;
}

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
}
