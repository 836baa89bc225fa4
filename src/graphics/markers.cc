#include "graphics/markers.h"

#include <string>

#include "base/messages.h"
#include "graphics/device.h"
#include "graphics/glyph_shapes.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/primitives.h"
#include "graphics/ps_limits.h"
#include "language/eval.h"
#include "language/marker_table.h"

namespace {

// The state a marker drawn inline leaves: the current point back at the
// marker's point, after a move from the point the character was drawn at;
// segments moves and lines counted since the last path began.
void marker_drawn(double cx, double cy, int segments) {
  d_set_segment_count(segments);
  gcore.has_point = true;
  gcore.path_x = cx;
  gcore.path_y = cy;
}

// Makes PostScript's current point the marker's point (cx, cy), from which
// the marker's procedure draws: a pending line is stroked first, as the move
// to the character does. Returns the segments counted before that move.
int stand_at(double cx, double cy) {
  if (g.xinline) g_flush();
  int segments = d_segment_count();
  if (!d_at_moved_point(cx, cy)) d_move(cx, cy);
  return segments;
}

// Marker n of character size s at the current point (cx, cy) as one call of
// its procedure, with the state drawing it inline leaves; false, with nothing
// written, where the call would not draw exactly the same (a character drawn
// inline then draws it).
bool draw_marker_call(int n, const font_marker& m, double s, double cx, double cy) {
  if (!g_compact_output() || g.inpath || gcore.font_width >= 0 || g_drawing_suspended() ||
      !gcore.point_readable)
    return false;
  double ox = cx + m.dx * s, oy = cy + m.dy * s;
  if (!ps_numbers_ok({cx, cy, ox, oy})) return false;
  if (graphics_hooks.font_get_encoding(m.font) <= last_postscript_encoding) {
    // Too small a size is reported by the inline drawing; other glyph planes
    // are re-encoded fonts.
    if (m.ch < 0 || m.ch > 255 || s < min_font_size) return false;
    if (const ps_font_pair* pair = d_marker_font(n, m.font, graphics_hooks.font_get_name)) {
      int segments = stand_at(cx, cy);
      d_marker_char_call(n, m.font, *pair, m.ch, m.dx, m.dy, s);
      marker_drawn(cx, cy, segments + 2);
      return true;
    }
  }
  glyph_shape* shape = graphics_hooks.vector_shape(m.font, m.ch);
  if (!shape || !g_glyph_callable(*shape, ox, oy, s)) return false;
  stand_at(cx, cy);
  d_marker_glyph_call(n, *shape, m.dx, m.dy, s);
  g_glyph_bounds(*shape, ox, oy, s);
  d_set_fill(g.fill);
  // Inline the character is a path of its own, and two moves follow it.
  marker_drawn(cx, cy, shape->lines + 2);
  return true;
}

void draw_font_marker(int n, double size) {
  double cx, cy, hei;
  g_get_xy(cx, cy);
  g_get_hei(hei);
  double s = size * marker_font_entry(n).scale;
  g_set_hei(s);
  // The height refuses 0 and what PostScript cannot take (and says so); the
  // old height would draw the character large and off its point.
  double taken;
  g_get_hei(taken);
  if (s == 0 || taken != s) return;
  const font_marker& m = marker_settle_font(n);
  if (draw_marker_call(n, m, s, cx, cy)) {
    g_set_hei(hei);
    return;
  }
  g_move(cx + m.dx * s, cy + m.dy * s);
  g_char(m.font, m.ch);
  g_move(cx, cy);
  g_set_hei(hei);
}

void draw_sub_marker(int n, double size, double value) {
  int slot = marker_sub_slot(n);
  if (slot <= 0) {
    msg_printf("You MUST define the sub before defining the marker\n");
    return;
  }
  double cx, cy;
  g_get_xy(cx, cy);
  eval_call_sub(slot, {size, value});
  g_move(cx, cy);
}

}  // namespace

void g_marker(int n, double size) { g_marker_value(n, size, 1); }

void g_marker_value(int n, double size, double value) {
  if (n >= 1 && n <= marker_font_count()) {
    draw_font_marker(n, size);
  } else if (n <= -1 && -n <= marker_sub_count()) {
    draw_sub_marker(-n, size, value);
  } else {
    msg_printf("Invalid marker number %d \n", n);
  }
}
