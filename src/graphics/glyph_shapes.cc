#include "graphics/glyph_shapes.h"

#include <cmath>
#include <cstdlib>

#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "graphics/ps_limits.h"

void glyph_box::add(int x, int y) {
  if (!any) {
    any = true;
    xmin = xmax = x;
    ymin = ymax = y;
    return;
  }
  if (x < xmin) xmin = x;
  if (x > xmax) xmax = x;
  if (y < ymin) ymin = y;
  if (y > ymax) ymax = y;
}

namespace {

// The pen as the path primitives move it while a character is drawn, and
// whether a line is pending (the core's xinline).
struct glyph_pen {
  int x = 0, y = 0;
  int start_x = 0, start_y = 0;
  bool pending = false;

  void move_to(int px, int py) {
    x = start_x = px;
    y = start_y = py;
  }
  void go_to(int px, int py) {
    x = px;
    y = py;
  }
};

// A white fill saves and restores the core's state: the restore carries the
// bounds through the (unchanged) matrix.
void carry_bounds() {
  gmatrix same = g.image;
  g_set_matrix(same);
}

bool solid_colour(uint32_t c) {
  uint32_t kind = c >> 24;
  return kind != color_kind_hatch && kind != color_kind_clear;
}

}  // namespace

glyph_shape glyph_shape_of(std::vector<glyph_step> steps, double units, bool compact) {
  glyph_shape shape;
  shape.compact = compact;
  shape.units = units;
  // The points the bounds take are those of g_line and g_bezier: the start
  // of a line or curve that does not continue one, and every end.
  glyph_pen pen;
  for (const glyph_step& s : steps) {
    glyph_box& bounds = shape.bounds.back();
    switch (s.op) {
      case glyph_op::move:
        shape.reach.add(s.v[0], s.v[1]);
        pen.move_to(s.v[0], s.v[1]);
        pen.pending = false;
        break;
      case glyph_op::line:
        shape.reach.add(s.v[0], s.v[1]);
        if (!pen.pending) bounds.add(pen.x, pen.y);
        bounds.add(s.v[0], s.v[1]);
        pen.pending = true;
        pen.go_to(s.v[0], s.v[1]);
        ++shape.lines;
        break;
      case glyph_op::curve:
        for (int i = 0; i < 6; i += 2) shape.reach.add(s.v[i], s.v[i + 1]);
        if (!pen.pending) bounds.add(pen.x, pen.y);
        bounds.add(s.v[4], s.v[5]);
        pen.pending = true;
        pen.go_to(s.v[4], s.v[5]);
        break;
      case glyph_op::close: pen.go_to(pen.start_x, pen.start_y); break;
      case glyph_op::fill: break;
      case glyph_op::stroke: shape.strokes = true; break;
      case glyph_op::fill_white:
        ++shape.white_fills;
        shape.bounds.emplace_back();
        pen.pending = false;
        break;
      case glyph_op::line_width:
        if (s.v[0] != 0) shape.scaled_widths = true;
        if (std::abs(s.v[0]) > shape.widest) shape.widest = std::abs(s.v[0]);
        break;
    }
  }
  shape.steps = std::move(steps);
  return shape;
}

std::vector<glyph_step> glyph_path_ops(const glyph_shape& shape, bool in_path) {
  std::vector<glyph_step> ops;
  ops.reserve(shape.steps.size() + 4);
  // Outside a path the character begins with a new path, which has no
  // current point; inside, the caller's path has one at the origin.
  bool has_point = in_path;
  glyph_pen pen;
  auto move_to = [&](int x, int y) {
    // A second move to the same point changes nothing in the path.
    if (!ops.empty() && ops.back().op == glyph_op::move && ops.back().v[0] == x &&
        ops.back().v[1] == y)
      return;
    glyph_step m;
    m.op = glyph_op::move;
    m.v[0] = x;
    m.v[1] = y;
    ops.push_back(m);
  };
  for (const glyph_step& s : shape.steps) {
    switch (s.op) {
      case glyph_op::move:
        move_to(s.v[0], s.v[1]);
        pen.move_to(s.v[0], s.v[1]);
        pen.pending = false;
        has_point = true;
        break;
      case glyph_op::line:
        if (!pen.pending) move_to(pen.x, pen.y);
        ops.push_back(s);
        pen.pending = true;
        has_point = true;
        pen.go_to(s.v[0], s.v[1]);
        break;
      case glyph_op::curve:
        if (!has_point) move_to(pen.x, pen.y);
        ops.push_back(s);
        pen.pending = true;
        has_point = true;
        pen.go_to(s.v[4], s.v[5]);
        break;
      case glyph_op::close:
        ops.push_back(s);
        pen.go_to(pen.start_x, pen.start_y);
        break;
      case glyph_op::fill:
        if (!in_path) ops.push_back(s);
        break;
      case glyph_op::fill_white:
        ops.push_back(s);
        pen.pending = false;
        break;
      case glyph_op::stroke:
      case glyph_op::line_width: ops.push_back(s); break;
    }
  }
  return ops;
}

bool g_compact_output() { return (settings.debug_flags & debug_inline_glyphs) == 0; }

bool g_glyph_callable(const glyph_shape& shape, double x, double y, double hei) {
  if (!g_compact_output() || !shape.compact || !solid_colour(g.color) || !gcore.point_readable)
    return false;
  double sc = hei / shape.units;
  if (!ps_numbers_ok({x, y, x + shape.reach.xmin * sc, x + shape.reach.xmax * sc,
                      y + shape.reach.ymin * sc, y + shape.reach.ymax * sc, shape.widest * sc}))
    return false;
  if (shape.white_fills > 0 && gcore.depth + 1 > max_gsave) return false;
  // A character too large for its dashes is drawn inline, where each stroke
  // too long for them is reported and left out.
  if (d_dash_period() > 0) {
    double across =
        std::hypot(shape.reach.xmax - shape.reach.xmin, shape.reach.ymax - shape.reach.ymin);
    if (!ps_dashes_ok(across * std::fabs(sc), d_dash_period())) return false;
  }
  return shape.lines <= settings.max_path;
}

void g_glyph_bounds(const glyph_shape& shape, double x, double y, double hei) {
  // The bounds take each point as x + u x (hei / units); the least and the
  // greatest of those come from the least and the greatest u.
  double sc = hei / shape.units;
  for (size_t i = 0; i < shape.bounds.size(); ++i) {
    if (i > 0) carry_bounds();
    const glyph_box& b = shape.bounds[i];
    if (!b.any) continue;
    g_update_bounds(x + b.xmin * sc, y + b.ymin * sc);
    g_update_bounds(x + b.xmax * sc, y + b.ymax * sc);
  }
}

bool g_glyph(glyph_shape& shape, double hei) {
  if (g.inpath || g.xinline || g_drawing_suspended()) return false;
  double x = g.curx, y = g.cury;
  if (!g_glyph_callable(shape, x, y, hei)) return false;
  // The procedure draws from PostScript's current point.
  if (!d_at_moved_point(x, y)) d_move(x, y);
  double width = g.lwidth;
  bool font_width = gcore.font_width >= 0;
  if (font_width) g_set_line_width(gcore.font_width);
  d_glyph_call(shape, false, hei);
  if (font_width) g_set_line_width(width);
  g_glyph_bounds(shape, x, y, hei);
  // Drawn inline, the character is a path of its own and the move back to
  // its origin counts one more segment.
  d_set_segment_count(shape.lines + 1);
  d_set_fill(g.fill);
  gcore.has_point = true;
  gcore.path_x = x;
  gcore.path_y = y;
  return true;
}

bool g_glyph_in_path_ready(const glyph_shape& shape, double hei) {
  if (!g.inpath || g.xinline || !gcore.has_point || g_drawing_suspended()) return false;
  if (!g_glyph_callable(shape, g.curx, g.cury, hei)) return false;
  if (d_segment_count() + shape.lines > settings.max_path) return false;
  return d_at_moved_point(g.curx, g.cury);
}

void g_glyph_in_path(glyph_shape& shape, double hei) {
  d_glyph_call(shape, true, hei);
  g_glyph_bounds(shape, g.curx, g.cury, hei);
  d_set_segment_count(d_segment_count() + shape.lines);
  gcore.has_point = true;
}
