#include "curve/smooth.h"

// The fitting comes with the smoothing work still to come; until then a
// smoothed dataset is drawn through its own points.
bool smooth_data(double*& x, double*& y, int16_t*& miss, int& n, int method) {
  (void)x, (void)y, (void)miss, (void)n, (void)method;
  return false;
}
