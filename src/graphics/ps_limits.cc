#include "graphics/ps_limits.h"

#include <cmath>

#include "base/messages.h"

number_guard_state number_guard;

namespace {

constexpr double full_turn = 360.0;

// The longest side of the device image of a unit square: how far a user
// length of 1 reaches along a device axis.
double matrix_reach(const gmatrix& m) {
  return std::fmax(std::fabs(m[0][0]) + std::fabs(m[0][1]),
                   std::fabs(m[1][0]) + std::fabs(m[1][1]));
}

// Span turned from a1 to a2 counter-clockwise, as PostScript's arc adds turns
// to a2 until it is not below a1.
double counter_clockwise_span(double a1, double a2) {
  double span = a2 - a1;
  if (span < 0) {
    span = std::fmod(span, full_turn);
    if (span < 0) span += full_turn;
  }
  return span;
}

}  // namespace

void number_guard_reset() { number_guard = number_guard_state{}; }

bool number_report_due() { return number_guard.report.due(); }

bool ps_matrix_ok(const gmatrix& m) {
  return ps_numbers_ok({m[0][0], m[0][1], m[0][2], m[1][0], m[1][1], m[1][2]});
}

bool ps_arc_in_range(double r, double cx, double cy) {
  double dx, dy;
  g_dev(cx, cy, dx, dy);
  double reach = std::fmax(std::fabs(dx), std::fabs(dy)) + std::fabs(r) * matrix_reach(g.image);
  return reach <= ps_max_arc_extent;
}

bool ps_glyphs_in_range(const gmatrix& m) {
  // The squared singular values s1 >= s2 of the 2 x 2 part: s1 s2 is the
  // determinant and s1^2 + s2^2 the sum of the squared entries.
  double a = m[0][0], b = m[0][1], c = m[1][0], d = m[1][1];
  double sum = a * a + b * b + c * c + d * d;
  double det = std::fabs(a * d - b * c);
  double gap = std::sqrt(std::fmax(0.0, (sum - 2 * det) * (sum + 2 * det)));
  double s1_squared = (sum + gap) / 2;
  // s1 / s2 = s1^2 / det; a flat or non-finite matrix fails too.
  return s1_squared <= ps_max_glyph_stretch * det;
}

bool ps_dashes_ok(double length, double period) { return length <= ps_max_dashes * period; }

void ps_reduce_arc(double& a1, double& a2, bool clockwise) {
  // Clockwise is counter-clockwise with the angles negated.
  double from = clockwise ? -a1 : a1;
  double to = clockwise ? -a2 : a2;
  if (std::fabs(to - from) <= 2 * full_turn && std::fabs(from) <= ps_max_angle &&
      std::fabs(to) <= ps_max_angle)
    return;
  double span = counter_clockwise_span(from, to);
  if (span > 2 * full_turn) span = full_turn + std::fmod(span, full_turn);
  from = std::fmod(from, full_turn);
  to = from + span;
  a1 = clockwise ? -from : from;
  a2 = clockwise ? -to : to;
}

void report_not_drawn(double value) {
  if (number_report_due())
    msg_printf("Number {%g} not finite or too large for PostScript, not drawn \n", value);
}

void report_arc_too_large() {
  if (number_report_due()) msg_printf("Arc or circle too large for PostScript, not drawn \n");
}

void report_dashes_too_long() {
  if (number_report_due()) msg_printf("Dashed line too long for its dash length, not drawn \n");
}

void report_glyphs_from_outlines() {
  if (number_report_due())
    msg_printf("Text too stretched for its PostScript font, drawn from outlines \n");
}

void report_bad_matrix() {
  if (number_report_due())
    msg_printf("Transformation not finite or too large, nothing drawn until restored \n");
}
