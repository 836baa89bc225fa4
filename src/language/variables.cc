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

// The local frame of the running call: var_max_locals doubles and text pointers.
// Slots from touched on are untouched since the frame was fresh, so they are
// still zero and need no clearing when the call ends.
struct frame {
  double* numbers = nullptr;
  char** strings = nullptr;
  int touched = 0;
};

struct var_state {
  name_table globals;
  name_table locals;
  char* strings[var_max_globals] = {};  // nullptr until first set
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

// Frees the frame's texts and zeroes what the call wrote, so the storage is
// fresh for the next call at its depth.
void clear_frame(frame& f) {
  if (!f.strings) return;
  for (int i = 0; i < f.touched; ++i) {
    if (f.strings[i]) {
      mem_free(f.strings[i], "UNKNOWN");
      f.strings[i] = nullptr;
    }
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
  if (f.strings) mem_free(f.strings, "UNKNOWN");
  f = frame{};
}

// The zero-filled frame for depth d, allocated at the first call that reaches d.
frame fresh_frame(int d) {
  frame& f = vars.pool[d];
  if (!f.numbers) {
    f.numbers = static_cast<double*>(mem_zalloc_n(var_max_locals, sizeof(double)));
    f.strings = static_cast<char**>(mem_zalloc_n(var_max_locals, sizeof(char*)));
  }
  return {f.numbers, f.strings, 0};
}

// Leaves a frame: its texts are freed, its storage kept in the pool.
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
  if (is_local(index)) touch(index - var_local_base);
  char** slot = is_local(index)    ? &vars.current.strings[index - var_local_base]
                : is_global(index) ? &vars.strings[index]
                                   : nullptr;
  if (!slot) return;
  if (*slot) mem_free(*slot, "UNKNOWN");
  *slot = copy_text(text);
}

void var_get_str(int index, std::string& buffer) {
  index = checked_index(index);
  if (is_local(index)) {
    const char* text = vars.current.strings[index - var_local_base];
    if (text)
      buffer.assign(text);
    else
      msg_printf("ERROR, variable not defined\n");
  } else if (is_global(index)) {
    const char* text = vars.strings[index];
    if (text) {
      buffer.assign(text);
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
  for (char*& s : vars.strings)
    if (s) {
      mem_free(s, "UNKNOWN");
      s = nullptr;
    }
  for (double& d : var_global_numbers) d = 0;
  vars.refused_pushes = 0;
  vars.defining_locals = false;
  vars.refused.clear();
}
