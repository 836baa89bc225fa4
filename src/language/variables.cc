#include "language/variables.h"

#include <cstring>

#include "base/memory.h"
#include "base/messages.h"

double var_global_numbers[var_max_globals] = {};

namespace {

// One name table (globals, or the local name list of the subroutine being
// compiled): names are own allocations, types 1 number or 2 string.
struct name_table {
  char* names[var_max_globals] = {};
  short types[var_max_globals] = {};
  int count = 0;
};
static_assert(var_max_globals == var_max_locals, "both name tables share one layout");

// A string variable's value, in storage that later values reuse: a value
// that fits is copied over the old one, a longer one gets new room.
struct text_slot {
  char* room = nullptr;  // nullptr until the first value
  size_t size = 0;       // bytes of room
  size_t length = 0;     // of the value, up to its first zero byte
  bool set = false;      // holds a value (the locals of a finished call hold none)
};

// The local frame of the running call: var_max_locals doubles and texts.
// Slots from touched on are untouched since the frame was fresh, so they are
// still zero and unset and need no clearing when the call ends.
struct frame {
  double* numbers = nullptr;
  text_slot* texts = nullptr;
  int touched = 0;
};

struct var_state {
  name_table globals;
  name_table locals;
  text_slot texts[var_max_globals];
  frame current;
  frame saved[var_max_frames + 1];  // saved[1..depth]
  // The storage of the frame at each depth, kept from call to call so a call
  // allocates nothing: pool[d] serves depth d (1..depth).
  frame pool[var_max_frames + 1];
  int depth = 0;
  int refused_pushes = 0;  // pushes refused at the limit, each undone by one pop
  bool defining_locals = false;
  std::set<std::string, std::less<>> refused;  // names the full global table turned away
};

var_state vars;

bool names_equal(const char* stored, std::string_view name) {
  return std::strlen(stored) == name.size() && std::memcmp(stored, name.data(), name.size()) == 0;
}

char* copy_text(std::string_view text) {
  char* copy = static_cast<char*>(mem_zalloc(text.size() + 1));
  if (!text.empty()) std::memcpy(copy, text.data(), text.size());
  return copy;
}

void clear_names(name_table& table) {
  for (int i = 0; i < table.count; ++i) {
    mem_free(table.names[i], "UNKNOWN");
    table.names[i] = nullptr;
    table.types[i] = 0;
  }
  table.count = 0;
}

int find_in(const name_table& table, std::string_view name) {
  for (int i = 0; i < table.count; ++i)
    if (names_equal(table.names[i], name)) return i;
  return -1;
}

int type_of_name(std::string_view name) {
  return !name.empty() && name.back() == '$' ? var_type_string : var_type_number;
}

// The index check of the four value operations.
int checked_index(int index) {
  if (index == var_refused) return index;
  if (index < 0 || index > var_max_index) {
    msg_printf("Variable index is wrong %d \n", index);
    return 1;
  }
  if (index >= var_local_base && vars.current.numbers == nullptr) {
    msg_printf("No local variables assigned \n");
    return 0;
  }
  return index;
}

// Indices between the tables (100 to 199, 300 to 400) pass the check but
// address no storage: reads see nothing, writes are dropped.
bool is_global(int index) { return index >= 0 && index < var_max_globals; }
bool is_local(int index) {
  return index >= var_local_base && index < var_local_base + var_max_locals;
}

// Stores a copy of text (cut at a zero byte when read back, as a C text is).
void set_text(text_slot& slot, std::string_view text) {
  if (text.size() + 1 > slot.size) {
    size_t size = text.size() + 1;
    char* room = static_cast<char*>(mem_zalloc(size));
    if (slot.room) mem_free(slot.room, "UNKNOWN");
    slot.room = room;
    slot.size = size;
  }
  if (!text.empty()) std::memmove(slot.room, text.data(), text.size());
  slot.room[text.size()] = 0;
  const void* zero = text.empty() ? nullptr : std::memchr(text.data(), 0, text.size());
  slot.length =
      zero ? static_cast<size_t>(static_cast<const char*>(zero) - text.data()) : text.size();
  slot.set = true;
}

void free_text(text_slot& slot) {
  if (slot.room) mem_free(slot.room, "UNKNOWN");
  slot = text_slot{};
}

// Unsets the texts and zeroes the numbers the call wrote, so the frame is
// fresh for the next call at its depth; the texts' storage stays for it.
void clear_frame(frame& f) {
  if (!f.texts) return;
  for (int i = 0; i < f.touched; ++i) {
    f.texts[i].set = false;
    f.texts[i].length = 0;
    f.numbers[i] = 0;
  }
  f.touched = 0;
}

void touch(int slot) {
  if (slot >= vars.current.touched) vars.current.touched = slot + 1;
}

void free_frame(frame& f) {
  clear_frame(f);
  if (f.numbers) mem_free(f.numbers, "UNKNOWN");
  if (f.texts) {
    for (int i = 0; i < var_max_locals; ++i) free_text(f.texts[i]);
    mem_free(f.texts, "UNKNOWN");
  }
  f = frame{};
}

// The zero-filled frame for depth d, allocated at the first call that reaches d.
frame fresh_frame(int d) {
  frame& f = vars.pool[d];
  if (!f.numbers) {
    f.numbers = static_cast<double*>(mem_zalloc_n(var_max_locals, sizeof(double)));
    f.texts = static_cast<text_slot*>(mem_zalloc_n(var_max_locals, sizeof(text_slot)));
  }
  return {f.numbers, f.texts, 0};
}

// Leaves a frame: its texts are unset, its storage kept in the pool.
void leave_frame(frame& f) {
  clear_frame(f);
  f = frame{};
}

}  // namespace

var_ref var_find(std::string_view name) {
  int i = find_in(vars.locals, name);
  if (i >= 0) return {var_local_base + i, vars.locals.types[i]};
  i = find_in(vars.globals, name);
  if (i >= 0) return {i, vars.globals.types[i]};
  return {-1, 0};
}

var_ref var_create(std::string_view name) {
  bool local = vars.defining_locals;
  name_table& table = local ? vars.locals : vars.globals;
  int type = type_of_name(name);
  if (table.count >= var_max_globals) {
    if (!local) vars.refused.emplace(name);
    msg_printf(local ? "Too many local variables, {%.*s} not created (limit %d) \n"
                     : "Too many global variables, {%.*s} not created (limit %d) \n",
               static_cast<int>(name.size()), name.data(), var_max_globals);
    return {-1, type};
  }
  if (table.count > var_report_after)
    msg_printf(local ? "Too many local variables \n" : "Too many global variables \n");
  int i = table.count++;
  table.names[i] = copy_text(name);
  table.types[i] = static_cast<short>(type);
  return {local ? var_local_base + i : i, type};
}

var_ref var_find_or_create(std::string_view name) {
  var_ref v = var_find(name);
  return v.index >= 0 ? v : var_create(name);
}

bool var_was_refused(std::string_view name) { return vars.refused.count(name) > 0; }

void var_define(std::string_view name, double value) {
  var_ref v = var_find_or_create(name);
  if (v.index >= 0) var_set(v.index, value);
}

void var_set_checked(int index, double value) {
  index = checked_index(index);
  if (is_local(index)) {
    touch(index - var_local_base);
    vars.current.numbers[index - var_local_base] = value;
  } else if (is_global(index))
    var_global_numbers[index] = value;
}

double var_get_checked(int index) {
  index = checked_index(index);
  if (is_local(index)) return vars.current.numbers[index - var_local_base];
  if (is_global(index)) return var_global_numbers[index];
  return 0;
}

void var_set_str(int index, std::string_view text) {
  index = checked_index(index);
  if (is_local(index)) {
    touch(index - var_local_base);
    set_text(vars.current.texts[index - var_local_base], text);
  } else if (is_global(index)) {
    set_text(vars.texts[index], text);
  }
}

void var_get_str(int index, std::string& buffer) {
  index = checked_index(index);
  if (is_local(index)) {
    const text_slot& slot = vars.current.texts[index - var_local_base];
    if (slot.set)
      buffer.assign(slot.room, slot.length);
    else
      msg_printf("ERROR, variable not defined\n");
  } else if (is_global(index)) {
    const text_slot& slot = vars.texts[index];
    if (slot.set) {
      buffer.assign(slot.room, slot.length);
    } else {
      buffer.clear();
      msg_printf("String Variable not defined %d \n", index);
    }
  } else if (index == var_refused) {
    buffer.clear();
  }
}

void var_local_begin() {
  vars.defining_locals = true;
  clear_names(vars.locals);
}

void var_local_end() { vars.defining_locals = false; }

void var_local_clear() { clear_names(vars.locals); }

bool var_frame_push() {
  if (vars.depth >= var_max_frames) {
    msg_printf("Too many nested calls, no local variables for level %d (limit %d) \n",
               vars.depth + vars.refused_pushes + 1, var_max_frames);
    ++vars.refused_pushes;
    return false;
  }
  ++vars.depth;
  vars.saved[vars.depth] = vars.current;
  vars.current = fresh_frame(vars.depth);
  return true;
}

void var_frame_pop() {
  if (vars.refused_pushes > 0) {
    --vars.refused_pushes;
    return;
  }
  if (vars.depth == 0) {
    msg_printf("Cannot free local as none saved \n");
    return;
  }
  // The frame's texts are freed with it: nothing else refers to them.
  leave_frame(vars.current);
  vars.current = vars.saved[vars.depth];
  vars.saved[vars.depth] = frame{};
  --vars.depth;
}

int var_frame_depth() { return vars.depth; }

int var_dataset_locals(std::vector<int>& indices, std::vector<int>& numbers) {
  int found = 0;
  for (int i = 0; i < vars.locals.count; ++i) {
    const char* name = vars.locals.names[i];
    if (name[0] != 'D' || name[1] < '0' || name[1] > '9') continue;
    int n = 0;
    const char* p = name + 1;
    while (*p >= '0' && *p <= '9' && n < 1000) n = n * 10 + (*p++ - '0');
    if (n < 1 || n > 99) continue;
    indices.push_back(var_local_base + i);
    numbers.push_back(n);
    ++found;
  }
  return found;
}

std::string_view var_name(int index) {
  if (is_global(index) && index < vars.globals.count) return vars.globals.names[index];
  if (is_local(index) && index - var_local_base < vars.locals.count)
    return vars.locals.names[index - var_local_base];
  return {};
}

int var_global_count() { return vars.globals.count; }
int var_local_count() { return vars.locals.count; }

void var_reset() {
  while (vars.depth > 0) {
    leave_frame(vars.current);
    vars.current = vars.saved[vars.depth];
    vars.saved[vars.depth] = frame{};
    --vars.depth;
  }
  leave_frame(vars.current);
  for (frame& f : vars.pool) free_frame(f);
  clear_names(vars.globals);
  clear_names(vars.locals);
  for (text_slot& t : vars.texts) free_text(t);
  for (double& d : var_global_numbers) d = 0;
  vars.refused_pushes = 0;
  vars.defining_locals = false;
  vars.refused.clear();
}
