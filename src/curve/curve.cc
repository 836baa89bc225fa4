/*
 * Turns a chain of relative moves into absolute points, shifts them so that the second lands on
 * the current point, and joins the inner points with cubic Bezier segments. Adjoining segments
 * share the tangent at their common point, which keeps the joins smooth. The current point is read
 * afresh for each segment, so the loop relies on g_bezier leaving it at the segment's end.
 */
#include "curve/curve.h"

#include <array>
#include <string>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "language/eval.h"
#include "language/operands.h"
#include "language/pcode.h"

namespace {

struct point {
  double x = 0, y = 0;
};

point operator+(point a, point b) { return {a.x + b.x, a.y + b.y}; }
point operator-(point a, point b) { return {a.x - b.x, a.y - b.y}; }
point operator*(point a, double k) { return {a.x * k, a.y * k}; }

using point_table = std::array<point, curve_max_vectors + 1>;

// Point 0 is the current point, point i the end of vector i; the count read.
int read_points(const int32_t* p, int& cp, int plen, point_table& points) {
  g_get_xy(points[0].x, points[0].y);
  int count = 0;
  while (cp < plen && p[cp] == curve_point) {
    if (count == curve_max_vectors) {
      msg_printf("Too many param in curve\n");
      break;
    }
    ++cp;
    point v;
    v.x = operand_number(p, cp, plen);
    v.y = operand_number(p, cp, plen);
    ++count;
    points[static_cast<size_t>(count)] = points[static_cast<size_t>(count) - 1] + v;
  }
  return count;
}

}  // namespace

void curve_command(const int32_t* p, int& cp, int plen) {
  point_table points;
  int read = read_points(p, cp, plen, points);
  // Three vectors draw one segment, from point 1 to point 2; n vectors draw n - 2.
  if (read < 3) return;
  const size_t count = static_cast<size_t>(read);
  // The first vector leads up to the current point, which becomes point 1.
  point first = points[1] - points[0];
  // From (10, 10) with first vector (2, 0), point 0 moves to (8, 10) and point 1 to (10, 10).
  for (size_t i = 0; i <= count; ++i) points[i] = points[i] - first;
  point_table tangents;
  // The two end points have only one neighbour and get no tangent; they serve only to shape those
  // beside them.
  for (size_t i = 1; i < count; ++i)
    tangents[i] = (points[i + 1] - points[i - 1]) * curve_tangent_factor;
  for (size_t i = 1; i + 1 < count; ++i) {
    point from;
    g_get_xy(from.x, from.y);
    point c1 = from + tangents[i];
    point c2 = points[i + 1] - tangents[i + 1];
    g_bezier(c1.x, c1.y, c2.x, c2.y, points[i + 1].x, points[i + 1].y);
  }
}
