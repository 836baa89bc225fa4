// Smoothing of graph datasets: a denser set of points on a piecewise-cubic
// curve through a dataset's points (SMOOTH: y of x, SMOOTHM: a plane curve).
#ifndef VUX_CURVE_SMOOTH_H
#define VUX_CURVE_SMOOTH_H

#include <cstdint>

// Replaces x, y, miss and n by new arrays of the smoothed points (method 0
// SMOOTH, otherwise SMOOTHM) and returns true; the caller frees the new
// arrays with mem_free. Returns false and changes nothing when it made none.
bool smooth_data(double*& x, double*& y, int16_t*& miss, int& n, int method);

#endif
