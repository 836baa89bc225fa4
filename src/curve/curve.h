// The CURVE command: a smooth curve of cubic Bezier segments from the current
// point through a chain of relative moves, the first and last of which only
// set the directions in which the curve leaves and arrives.
#ifndef VUX_CURVE_CURVE_H
#define VUX_CURVE_CURVE_H

#include <cstdint>

// Vectors one CURVE takes: its point table has room for the start and 28 more.
constexpr int curve_max_vectors = 28;
// Tangent at a point: this share of the chord between its two neighbours.
constexpr double curve_tangent_factor = 0.25;

// Reads the items (curve_point, x, y) from p[cp] on (plen words in all) and
// draws the curve; past 28 vectors it reports "Too many param in curve\n" and
// draws from the first 28. Fewer than three vectors draw nothing. cp is left
// at the first word not read.
void curve_command(const int32_t* p, int& cp, int plen);

#endif
