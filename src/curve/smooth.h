// Smoothing of graph datasets: Akima's local piecewise-cubic fit through the
// points of a dataset, as a function y(x) (SMOOTH) or as a parametric plane
// curve (SMOOTHM). The fit works in 32-bit floats on the points scaled by
// powers of two, so that data of any size within a float's range give the
// same curve on their own axes.
#ifndef VUX_CURVE_SMOOTH_H
#define VUX_CURVE_SMOOTH_H

#include <cstdint>

// Forms of the fit: y as a function of x, or a parametric curve through the points.
constexpr int32_t smooth_mode_function = 1;
constexpr int32_t smooth_mode_parametric = 2;

// Output intervals shared out over the input intervals: M = 280 / (n - 1).
constexpr int smooth_intervals = 280;
// Fewest and most points a dataset may have to be smoothed; beyond the most,
// M would fall below 2 and the curve would gain no points.
constexpr int smooth_min_points = 3;
constexpr int smooth_max_points = 138;
// Room of every output array: N never exceeds 281 (n = 3).
constexpr int smooth_capacity = 300;

// Error numbers smooth_fit reports and returns; 0 means the outputs were filled.
constexpr int32_t smooth_ok = 0;
constexpr int32_t smooth_error_count = 13;      // L or M is 1 or less
constexpr int32_t smooth_error_output = 16;     // N does not match L and M
constexpr int32_t smooth_error_identical = 18;  // two equal x values (function form)
constexpr int32_t smooth_error_sequence = 24;   // x out of sequence, or a repeated point
constexpr int32_t smooth_error_mode = 29;       // mode other than 1 or 2

// Fits the l points (x, y) with m output intervals per input interval and
// writes the n = (l - 1) * m + 1 points of the curve to u and v; output point
// (i - 1) * m + 1 (counting from 1) is input point i. On bad arguments or data
// it prints the reasons and "%s  %ld \n" (message, error number), leaves u and
// v untouched and returns the error number; otherwise returns smooth_ok.
int32_t smooth_fit(int32_t mode, const float* x, const float* y, int32_t l, int32_t m, float* u,
                   float* v, int32_t n);

// Smooths a dataset of n points for drawing; method 0 is SMOOTH, any other
// SMOOTHM. With n below 3 or above 138 it does nothing and returns false.
// Otherwise it points x, y and miss at new arrays from the tagged allocator
// (room for 300 points; the missing flags all zero), sets n to the count of
// the curve's points and returns true; when the fit refuses the data the new
// arrays hold the input points unchanged. The input arrays are neither
// changed nor freed, and their missing flags are not read. The caller owns
// the new arrays and gives them back with smooth_free.
bool smooth_data(double*& x, double*& y, int16_t*& miss, int& n, int method);

// Gives back the arrays of a smooth_data call that returned true.
void smooth_free(double* x, double* y, int16_t* miss);

#endif
