// Script numbers become ints here and nowhere else. A double that is NaN or
// lies beyond an int has no defined conversion, and each use of the int can
// take only a range of it: a value beyond that range is held to its nearer
// end, and the checked form reports it, once per line.
#ifndef VUX_BASE_INT_CONVERSION_H
#define VUX_BASE_INT_CONVERSION_H

#include <climits>

#include "base/messages.h"

// The range of int itself, for uses that take any int.
constexpr int int_lowest = INT_MIN;
constexpr int int_highest = INT_MAX;

struct int_conversion_state {
  once_per_line report;  // a line reports one value however often it runs
};

extern int_conversion_state int_conversion;

// Forgets what was reported (tests, a new run).
void int_conversion_reset();

// Whether v truncated towards zero lies within [lo, hi]; NaN never does.
bool int_within(double v, int lo = int_lowest, int hi = int_highest);

// v truncated towards zero and held to [lo, hi]: below lo gives lo, above hi
// gives hi, NaN the value of the range nearest 0. Reports nothing: for values
// whose use has a fallback of its own or whose message is already being given.
int held_int(double v, int lo = int_lowest, int hi = int_highest);

// held_int, reporting once per line a value not within [lo, hi]:
// "<what> {<v>} not finite or out of range, using <n>".
int checked_int(double v, const char* what, int lo = int_lowest, int hi = int_highest);

#endif
