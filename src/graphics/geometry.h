// Small shared routines: vectors to and from polar form, a bounded string
// copy and a debugging dump of p-code words in 16-bit halves.
#ifndef VUX_GRAPHICS_GEOMETRY_H
#define VUX_GRAPHICS_GEOMETRY_H

#include <cstddef>
#include <cstdint>

// (dx, dy) = r (cos a, sin a), the angle a in degrees.
void polar_xy(double r, double angle, double& dx, double& dy);

// Length and direction (degrees, -180..180) of (dx, dy). A zero vector is
// reported and leaves r and angle unchanged.
void xy_polar(double dx, double dy, double& r, double& angle);

// Copies at most n characters of src and terminates dst; dst holds n + 1 bytes.
void bounded_copy(char* dst, const char* src, size_t n);

// With the fonts-and-tables debug bit, prints "GP> " and the next four words,
// each as its low and high 16-bit halves in hexadecimal.
void word_halves_dump(const int32_t* words);

#endif
