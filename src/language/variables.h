// Variables: global and local name tables resolved to indices at
// compile time, values read and written by index at run time. Globals are
// 0 to 99, locals (the parameters of the subroutine being compiled, stored in
// the current call's frame) 200 to 299. A name ending in "$" is a string.
#ifndef VUX_LANGUAGE_VARIABLES_H
#define VUX_LANGUAGE_VARIABLES_H

#include <set>
#include <string>
#include <string_view>
#include <vector>

// The table sizes are the limits: a name past them is refused with a report.
constexpr int var_max_globals = 100;
constexpr int var_max_locals = 100;
// Past this many names each creation is reported (and still made).
constexpr int var_report_after = 90;
// Saved frames of calling levels: the 100th nested frame is refused.
constexpr int var_max_frames = 99;
constexpr int var_local_base = 200;
// Indices above this fail the index check.
constexpr int var_max_index = 400;

constexpr int var_type_number = 1;
constexpr int var_type_string = 2;

// index -1 when the name is not found (or could not be created).
struct var_ref {
  int index = -1;
  int type = 0;
};

// The index compiled for a name the full table refused: the value operations
// read it as 0 or an empty text and drop what is stored, without a report
// (compiling reported the name).
constexpr int var_refused = -1;

// Locals in order, then globals in order; the first equal name wins.
var_ref var_find(std::string_view name);
// A new variable: a local while the local-definition switch is on, else a
// global. Past 90 names "Too many global variables \n" (or local) is reported;
// a full table refuses the name with a report and gives index -1.
var_ref var_create(std::string_view name);
var_ref var_find_or_create(std::string_view name);
// A name the full global table refused: it stays refused wherever it is used.
bool var_was_refused(std::string_view name);
// Finds or creates a numeric variable and sets it.
void var_define(std::string_view name, double value);

// The values of the global numeric variables. The value operations below
// read and write them inline, so that a loop over globals makes no calls.
extern double var_global_numbers[var_max_globals];

// The value operations check the index first: var_refused is passed over;
// below 0 or above 400 reports "Variable index is wrong %d \n" and uses 1;
// 200 or more without a frame reports "No local variables assigned \n" and uses 0.
// The _checked forms serve every index but the globals'.
void var_set_checked(int index, double value);
double var_get_checked(int index);
inline void var_set(int index, double value) {
  if (static_cast<unsigned>(index) < var_max_globals)
    var_global_numbers[index] = value;
  else
    var_set_checked(index, value);
}
inline double var_get(int index) {
  if (static_cast<unsigned>(index) < var_max_globals) return var_global_numbers[index];
  return var_get_checked(index);
}
// Stores a copy of text.
void var_set_str(int index, std::string_view text);
// Copies the value into buffer. Never set: a global gives an empty text and
// "String Variable not defined %d \n"; a local leaves buffer unchanged and
// reports "ERROR, variable not defined\n".
void var_get_str(int index, std::string& buffer);

// Start of a subroutine header: new names become locals; the list is emptied.
void var_local_begin();
// End of the header line: new names are globals again.
void var_local_end();
// End of the subroutine: the local name list is emptied.
void var_local_clear();

// A fresh zero-filled frame for a call. At 99 saved frames the push is refused
// with a report and false; the refused push is still undone by one pop, which
// then does nothing, so pushes and pops always pair up.
bool var_frame_push();
// Back to the caller's frame; "Cannot free local as none saved \n" at depth 0.
void var_frame_pop();
int var_frame_depth();

// Appends the index and number of every local named D1 to D99 to the two
// lists, in local order; returns how many were appended.
int var_dataset_locals(std::vector<int>& indices, std::vector<int>& numbers);

// The name of a variable index ("" when none), for listings.
std::string_view var_name(int index);
int var_global_count();
int var_local_count();

// Frees every name, value and frame: no variables, no frame (tests, new runs).
void var_reset();

#endif
