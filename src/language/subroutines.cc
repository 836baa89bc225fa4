/*
 * Records subroutines in one file-wide table whose slots fill from 1 upward without gaps. A
 * definition appends a record and returns its slot, through which later calls add parameters and
 * the line range. Truncation frees from the top, so the remaining slot numbers stay valid.
 * Parameters also become variables, so var_local_begin must run before they are added, or they
 * land in the global table.
 */
#include "language/subroutines.h"

#include <cstring>

#include "base/memory.h"
#include "base/messages.h"
#include "language/variables.h"

namespace {

struct sub_table_state {
  sub_record* slots[sub_max_slots + 1] = {};  // slot 0 never used
  int count = 0;
};

sub_table_state sub_table;

// The name a redefinition gives the records it hides; no search finds it.
constexpr const char* hidden_name = "^";

bool name_is(const sub_record& r, std::string_view name) {
  return std::strlen(r.name) == name.size() && std::memcmp(r.name, name.data(), name.size()) == 0;
}

sub_record* record(int slot) {
  return slot >= 1 && slot <= sub_table.count ? sub_table.slots[slot] : nullptr;
}

}  // namespace

int sub_define(std::string_view name) {
  // Cut before the search, so a name of 45 characters is compared by the 39 that a record stores.
  if (name.size() >= sub_name_size) name = name.substr(0, sub_name_size - 1);
  // A hidden record keeps its slot, so a number handed out earlier still reaches it through
  // sub_get.
  for (int i = 1; i <= sub_table.count; ++i)
    if (name_is(*sub_table.slots[i], name)) std::strcpy(sub_table.slots[i]->name, hidden_name);
  if (sub_table.count >= sub_max_slots) {
    msg_printf("Too many subroutines, {%.*s} not defined (limit %d) \n",
               static_cast<int>(name.size()), name.data(), sub_max_slots);
    return 0;
  }
  int slot = ++sub_table.count;
  sub_record* r = new (mem_zalloc(sizeof(sub_record))) sub_record{};
  std::memcpy(r->name, name.data(), name.size());
  sub_table.slots[slot] = r;
  return slot;
}

void sub_add_parameter(int slot, std::string_view name) {
  sub_record* r = record(slot);
  if (!r) return;
  if (r->np >= sub_max_params) {
    msg_printf("Too many parameters for {%s}, {%.*s} ignored (limit %d) \n", r->name,
               static_cast<int>(name.size()), name.data(), sub_max_params);
    return;
  }
  int j = ++r->np;
  r->names[j] = static_cast<char*>(mem_zalloc(name.size() + 1));
  std::memcpy(r->names[j], name.data(), name.size());
  // The type follows the name's last character: A$ gives 2, A gives 1.
  var_ref v = var_create(name);
  r->types[j] = static_cast<int16_t>(v.type);
}

void sub_set_range(int slot, int start, int end) {
  if (slot < 0 || slot > sub_max_range_slot) {
    msg_printf("idx is out of range \n");
    return;
  }
  sub_record* r = record(slot);
  if (!r) return;
  r->start = start;
  r->end = end;
}

int sub_find(std::string_view name) {
  if (name == hidden_name) return 0;
  for (int i = 1; i <= sub_table.count; ++i)
    if (name_is(*sub_table.slots[i], name)) return i;
  return 0;
}

const sub_record* sub_get(int slot) { return record(slot); }

int sub_count() { return sub_table.count; }

void sub_truncate(int count) {
  // With 5 records, a count of 3 frees slots 5 and 4; the lower bound on i keeps a negative count
  // off slot 0.
  for (int i = sub_table.count; i > count && i >= 1; --i) {
    sub_record* r = sub_table.slots[i];
    for (int j = 1; j <= r->np; ++j) mem_free(r->names[j], "UNKNOWN");
    mem_free(r, "UNKNOWN");
    sub_table.slots[i] = nullptr;
  }
  if (count < sub_table.count) sub_table.count = count < 0 ? 0 : count;
}

void sub_clear() { sub_truncate(0); }
