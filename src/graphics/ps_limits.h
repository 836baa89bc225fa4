// What PostScript takes: every number written must be finite and within the
// range of its single-precision reals, and an arc must lie within the range of
// the interpreter's fixed-point device coordinates. Primitives that would break
// these limits are skipped with one message per offending line.
#ifndef VUX_GRAPHICS_PS_LIMITS_H
#define VUX_GRAPHICS_PS_LIMITS_H

#include <cmath>
#include <initializer_list>

#include "base/messages.h"
#include "graphics/gstate.h"

// PostScript reals are single precision (largest about 3.4e38) and the matrix
// multiplies what is written, so written numbers stay well below that.
constexpr double ps_max_number = 1e37;
// Ghostscript builds arcs in fixed-point device pixels (about 8.4e6 of them);
// this many points leaves room for devices of up to 2400 dpi.
constexpr double ps_max_arc_extent = 1e5;
// Ghostscript lays a dashed stroke dash by dash, off the page as well, at
// some 300,000 dashes a second: a dashed line to a far point could keep it
// busy for hours. A primitive has at most this many dashes.
constexpr double ps_max_dashes = 1e6;
// Ghostscript's font rasterizer fails (unknownerror in .FAPIBuildChar) on
// glyphs stretched some 20,000 times more one way than the other; characters
// of PostScript fonts under a matrix stretching more than this are drawn from
// their outlines instead.
constexpr double ps_max_glyph_stretch = 1000;
// Angles beyond this lose their degrees in single precision and make
// PostScript's arc refuse them; they are reduced to one turn first.
constexpr double ps_max_angle = 1e6;

struct number_guard_state {
  once_per_line report;  // a line reports once however often it runs
};

extern number_guard_state number_guard;

// Forgets what was reported (tests, a new run).
void number_guard_reset();

// Whether v can be written as a PostScript number.
inline bool ps_number_ok(double v) { return std::fabs(v) <= ps_max_number; }
// Whether all of them can.
inline bool ps_numbers_ok(std::initializer_list<double> values) {
  for (double v : values)
    if (!ps_number_ok(v)) return false;
  return true;
}

// Whether the matrix can be written and drawn with: finite entries within range.
bool ps_matrix_ok(const gmatrix& m);

// Whether a circle of radius r about user point (cx, cy) lies within the
// device range of arcs under the current matrix.
bool ps_arc_in_range(double r, double cx, double cy);

// Whether PostScript fonts can be shown under the matrix m: it stretches no
// direction more than ps_max_glyph_stretch times another.
bool ps_glyphs_in_range(const gmatrix& m);

// Whether a line of the given length can be stroked with dashes repeating
// every period (both in user units): at most ps_max_dashes periods.
bool ps_dashes_ok(double length, double period);

// The angles of an arc (clockwise: arcn) reduced where PostScript would turn
// more than twice or could not take them: a1 then lies in (-360, 360) and the
// span is at most one turn plus the remainder, ending at the same angle.
// Angles within range are left exactly as given.
void ps_reduce_arc(double& a1, double& a2, bool clockwise);

// Whether a report about numbers is due: true once per line, so that a
// loop or a graph repeating the line does not repeat the message.
bool number_report_due();

// Reports, once per line, a primitive that is not drawn because of value.
void report_not_drawn(double value);
// Reports, once per line, an arc too large for the device.
void report_arc_too_large();
// Reports, once per line, a dashed line of too many dashes.
void report_dashes_too_long();
// Reports, once per line, text drawn from outlines because of its matrix.
void report_glyphs_from_outlines();
// Reports, once per line, a transformation that cannot be written.
void report_bad_matrix();

#endif
