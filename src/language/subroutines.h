// The subroutine table, compile side: SUB lines record a name, its
// parameters and the line range; expressions find subroutines by name. The
// run-time sub_call belongs to the interpreter and reaches the evaluator's
// stack through language_hooks.sub_call.
#ifndef VUX_LANGUAGE_SUBROUTINES_H
#define VUX_LANGUAGE_SUBROUTINES_H

#include <cstdint>
#include <string_view>

// Slots 1 to 99 (slot 0 is never used): a 100th definition is refused.
constexpr int sub_max_slots = 99;
// Parameters 1 to 19 of a record: a 20th is refused.
constexpr int sub_max_params = 19;
// Name field, NUL included: longer names are cut.
constexpr int sub_name_size = 40;
// sub_set_range accepts slot numbers 0 to this.
constexpr int sub_max_range_slot = 1000;

struct sub_record {
  char name[sub_name_size] = {};
  int16_t result_type = 0;                 // never set by a definition: always 0
  int16_t np = 0;                          // parameter count
  int16_t types[sub_max_params + 1] = {};  // 1..np: 1 number, 2 string
  char* names[sub_max_params + 1] = {};    // 1..np: owned copies
  int start = 0;                           // line of the SUB line
  int end = 0;                             // line of the END SUB line
};

// Hides every earlier subroutine of that name (its name becomes "^") and
// gives a new zero-filled record; its slot, or 0 when the table is full (reported).
int sub_define(std::string_view name);
// Adds a parameter: creates it as a local variable (199 + its number) and
// takes that variable's type. A 20th parameter is reported and ignored.
void sub_add_parameter(int slot, std::string_view name);
// The line range, at END SUB: a slot below 0 or above 1000 prints
// "idx is out of range \n" and changes nothing.
void sub_set_range(int slot, int start, int end);
// The slot called exactly name, 0 when none.
int sub_find(std::string_view name);
// The record of slot, nullptr when there is none.
const sub_record* sub_get(int slot);
int sub_count();
// Releases every record and its parameter names; count 0.
void sub_clear();
// Releases the records of the slots above count, whose lines are gone (the
// subroutines of a big file, at its end); the count becomes count.
void sub_truncate(int count);

#endif
