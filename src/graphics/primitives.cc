#include "graphics/primitives.h"

#include <cmath>

#include "graphics/device.h"
#include "graphics/geometry.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/ps_limits.h"
#include "graphics/ps_writer.h"

namespace {

// Relative size of the cross product below which three points count as on one line.
constexpr double corner_tolerance = 1e-9;

// While the matrix is flat the current point moves but nothing is written.
bool suspended_at(double x, double y) {
  if (!g_drawing_suspended()) return false;
  g_flush();
  g.curx = x;
  g.cury = y;
  return true;
}

// Whether every number of a primitive can be written; reports the first that cannot.
bool drawable(std::initializer_list<double> values) {
  for (double v : values) {
    if (ps_number_ok(v)) continue;
    report_not_drawn(v);
    return false;
  }
  return true;
}

// Whether a circle of radius r about (cx, cy) can be drawn as a PostScript arc.
bool arc_drawable(double r, double cx, double cy) {
  if (!drawable({r, cx, cy})) return false;
  if (ps_arc_in_range(r, cx, cy)) return true;
  report_arc_too_large();
  return false;
}

// Whether the current line style has dashes: only then does a primitive's
// length matter (and need computing).
bool dashed() { return d_dash_period() > 0; }

// Whether a dashed primitive of this length can be stroked; reports one of
// too many dashes.
bool dashes_drawable(double length) {
  if (ps_dashes_ok(length, d_dash_period())) return true;
  report_dashes_too_long();
  return false;
}

// The length of the polyline from the current point through the x, y pairs.
double length_from_current_point(std::initializer_list<double> xy) {
  double length = 0, x = g.curx, y = g.cury;
  for (const double* p = xy.begin(); p + 1 < xy.end(); p += 2) {
    length += std::hypot(p[0] - x, p[1] - y);
    x = p[0];
    y = p[1];
  }
  return length;
}

}  // namespace

void g_move(double x, double y) {
  if (!drawable({x, y})) return;
  if (g.xinline) g_flush();
  if (suspended_at(x, y)) {
    gcore.path_x = x;
    gcore.path_y = y;
    return;
  }
  d_move(x, y);
  gcore.has_point = true;
  g.curx = gcore.path_x = x;
  g.cury = gcore.path_y = y;
}

void g_rmove(double dx, double dy) { g_move(g.curx + dx, g.cury + dy); }

void g_line(double x, double y) {
  if (!drawable({x, y})) return;
  if (suspended_at(x, y)) return;
  if (dashed() && !dashes_drawable(std::hypot(x - g.curx, y - g.cury))) return;
  // The device starts a line that is not pending at the old current point.
  bool started = g.xinline;
  d_line(g.curx, g.cury, started, x, y);
  gcore.has_point = true;
  if (!started) g_update_bounds(g.curx, g.cury);
  g.xinline = true;
  g.curx = x;
  g.cury = y;
  g_update_bounds(x, y);
}

void g_rline(double dx, double dy) { g_line(g.curx + dx, g.cury + dy); }

void g_closepath() {
  if (g.inpath) {
    d_closepath();
  } else {
    g_line(gcore.path_x, gcore.path_y);
    g_flush();
  }
  g.curx = gcore.path_x;
  g.cury = gcore.path_y;
}

void g_reverse() { d_reverse(); }
// A line after a new path must start with a move: the path has no current point.
void g_newpath() {
  d_newpath();
  g.xinline = false;
  gcore.has_point = false;
}

void g_set_path(int onoff) {
  int mode = onoff == 1 ? 1 : 0;
  if (onoff == g.inpath) return;
  g_flush();
  g.inpath = mode;
  g.xinline = false;
  d_set_path(g.inpath);
}

void g_get_path(int& onoff) { onoff = g.inpath; }

namespace {

// Coincident points, or a corner on the line through the other two, leave the
// arc no place to go: PostScript's arcto then fails. Judged on the numbers as
// written, which may be equal where the values are not.
bool degenerate_corner(double x1, double y1, double x2, double y2) {
  x1 = ps_as_written(x1);
  y1 = ps_as_written(y1);
  double ax = ps_as_written(g.curx) - x1, ay = ps_as_written(g.cury) - y1;
  double bx = ps_as_written(x2) - x1, by = ps_as_written(y2) - y1;
  double la = std::hypot(ax, ay), lb = std::hypot(bx, by);
  if (!(la > 0) || !(lb > 0)) return true;
  return std::fabs(ax * by - ay * bx) <= corner_tolerance * la * lb;
}

// The arc of arcto lies within r / sin(half the corner's angle) + r of the
// corner, and so do its tangent points.
bool corner_arc_in_range(double x1, double y1, double x2, double y2, double r) {
  double ax = g.curx - x1, ay = g.cury - y1;
  double bx = x2 - x1, by = y2 - y1;
  double angle = std::fabs(std::atan2(ax * by - ay * bx, ax * bx + ay * by));
  double reach = std::fabs(r) / std::sin(angle / 2) + std::fabs(r);
  if (std::isfinite(reach) && ps_arc_in_range(reach, x1, y1)) return true;
  report_arc_too_large();
  return false;
}

}  // namespace

void g_arcto(double x1, double y1, double x2, double y2, double r) {
  if (!drawable({x1, y1, x2, y2, r})) return;
  if (suspended_at(x2, y2)) return;
  // PostScript's arcto takes the current point back through the matrix.
  if (degenerate_corner(x1, y1, x2, y2) || !gcore.invertible) {
    g_line(x1, y1);
    g_line(x2, y2);
    return;
  }
  if (!corner_arc_in_range(x1, y1, x2, y2, r)) return;
  if (dashed() && !dashes_drawable(length_from_current_point({x1, y1, x2, y2}))) return;
  d_arcto(g.curx, g.cury, g.xinline, x1, y1, x2, y2, r);
  gcore.has_point = true;
  g.curx = x2;
  g.cury = y2;
  g.xinline = true;
}

namespace {

void arc(double r, double a1, double a2, double cx, double cy, bool clockwise,
         void (*device_arc)(double, double, double, double, double)) {
  if (!drawable({a1, a2})) return;
  if (g_drawing_suspended()) {
    if (drawable({cx, cy}) && !g.inpath) suspended_at(cx, cy);
    return;
  }
  if (!arc_drawable(r, cx, cy)) return;
  ps_reduce_arc(a1, a2, clockwise);
  double dx, dy;
  polar_xy(r, a1, dx, dy);
  if (!g.inpath) g_move(cx + dx, cy + dy);
  device_arc(r, a1, a2, cx, cy);
  gcore.has_point = true;
  g.xinline = true;
  if (!g.inpath) g_move(cx, cy);
  g.xinline = true;
}

}  // namespace

void g_arc(double r, double a1, double a2, double cx, double cy) {
  arc(r, a1, a2, cx, cy, false, d_arc);
}
void g_narc(double r, double a1, double a2, double cx, double cy) {
  arc(r, a1, a2, cx, cy, true, d_narc);
}

void g_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!drawable({x1, y1, x2, y2, x3, y3})) return;
  if (suspended_at(x3, y3)) return;
  // The control polygon is at least as long as the curve.
  if (dashed() && !dashes_drawable(length_from_current_point({x1, y1, x2, y2, x3, y3}))) return;
  if (g.inpath) {
    // A curve that starts a path needs a current point to start from.
    if (!gcore.has_point) d_move(g.curx, g.cury);
  } else {
    // Outside a path a curve is a subpath of its own, pending like a line
    // (its start then stays out of the bounds, as it always has).
    g_flush();
    d_curve_start(g.curx, g.cury);
    g.xinline = true;
  }
  d_bezier(x1, y1, x2, y2, x3, y3);
  gcore.has_point = true;
  if (!g.xinline) {
    g.xinline = true;
    g_update_bounds(g.curx, g.cury);
  }
  g.curx = x3;
  g.cury = y3;
  g_update_bounds(x3, y3);
}

namespace {

// Outside a path a box or a circle is a path of its own: what is pending is
// stroked first.
void box(double x1, double y1, double x2, double y2,
         void (*device_box)(double, double, double, double)) {
  if (g_drawing_suspended() || !drawable({x1, y1, x2, y2})) return;
  if (dashed() && !dashes_drawable(2 * (std::fabs(x2 - x1) + std::fabs(y2 - y1)))) return;
  double x = g.curx, y = g.cury;
  if (!g.inpath) g_flush();
  device_box(x1, y1, x2, y2);
  g_move(x, y);
}

void circle(double r, void (*device_circle)(double, double, double)) {
  if (g_drawing_suspended() || !arc_drawable(r, g.curx, g.cury)) return;
  if (!g.inpath) g_flush();
  device_circle(g.curx, g.cury, r);
  gcore.has_point = g.inpath;
  g_update_bounds(g.curx - r, g.cury - r);
  g_update_bounds(g.curx + r, g.cury + r);
}

}  // namespace

void g_box_stroke(double x1, double y1, double x2, double y2) { box(x1, y1, x2, y2, d_box_stroke); }
void g_box_fill(double x1, double y1, double x2, double y2) { box(x1, y1, x2, y2, d_box_fill); }
void g_circle_stroke(double r) { circle(r, d_circle_stroke); }
void g_circle_fill(double r) { circle(r, d_circle_fill); }

void g_stroke() { d_stroke(); }
void g_fill() { d_fill_path(); }
void g_clip() { d_clip(); }
void g_beginclip() { d_gsave(); }
void g_endclip() {
  g_flush();
  d_grestore();
  g_rewrite_drawing_state();
  // A transform made since the clip began stays in g: the drawing goes on
  // under it. A flat matrix is never written; the next usable one is.
  if (!g_drawing_suspended()) d_restore_matrix(g.image);
}

void g_flush() {
  // Outside a path the flush strokes, and a stroke leaves no current point.
  if (g.xinline && !g.inpath) gcore.has_point = false;
  if (g.xinline) d_flush();
  g.xinline = false;
}

void g_char(int font, int ch) {
  if (g_drawing_suspended()) return;
  if (graphics_hooks.font_get_encoding(font) > last_postscript_encoding) {
    graphics_hooks.mychar(font, ch);
    return;
  }
  // Ghostscript's font rasterizer fails on glyphs stretched far more one way
  // than the other: such text is drawn from the outlines.
  if (!ps_glyphs_in_range(g.image)) {
    report_glyphs_from_outlines();
    graphics_hooks.mychar(font, ch);
    return;
  }
  // A glyph of plane 1 or 2 (ch = code + 256 x plane) is shown in the font
  // re-encoded as that plane.
  const int plane = ch >> 8;
  if (!d_font_selected(font, plane, g.hei)) {
    switch (d_select_font(font, plane, g.hei, graphics_hooks.font_get_name(font))) {
      case ps_font_choice::selected: break;
      case ps_font_choice::too_small: return;
      // A font PostScript has no name for is drawn from its vectors.
      case ps_font_choice::unnamed: graphics_hooks.mychar(font, ch); return;
    }
  }
  d_show_char(ch);
}

void g_dojust(double& x1, double& y1, double& x2, double& y2, int just) {
  int h = just >> 4 & 0xF;
  int v = just & 0xF;
  double shift_x = (x2 - x1) * h / 2;
  double shift_y = (y2 - y1) * v / 2;
  x1 -= shift_x;
  x2 -= shift_x;
  y1 -= shift_y;
  y2 -= shift_y;
}
