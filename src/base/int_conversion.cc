/*
 * Clamps a double before casting it, so the cast only sees values an int can hold.
 */
#include "base/int_conversion.h"

#include <cmath>

int_conversion_state int_conversion;

void int_conversion_reset() { int_conversion = int_conversion_state{}; }

bool int_within(double v, int lo, int hi) {
  double t = std::trunc(v);
  return t >= lo && t <= hi;
}

int held_int(double v, int lo, int hi) {
  // For 3..9 NaN gives 3, for -9..-3 it gives -3, and a range containing 0 gives 0.
  if (std::isnan(v)) return lo > 0 ? lo : hi < 0 ? hi : 0;
  double t = std::trunc(v);
  if (t <= lo) return lo;
  if (t >= hi) return hi;
  return static_cast<int>(t);
}

int checked_int(double v, const char* what, int lo, int hi) {
  int n = held_int(v, lo, hi);
  // The range test comes first, so a value in range does not use up the line's one report.
  if (!int_within(v, lo, hi) && int_conversion.report.due())
    msg_printf("%s {%g} not finite or out of range, using %d \n", what, v, n);
  return n;
}
