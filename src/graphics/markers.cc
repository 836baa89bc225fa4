#include "graphics/markers.h"

#include <string>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/primitives.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/marker_table.h"
#include "language/subroutines.h"

namespace {

// The font and, for a marker to be centred, the offsets are settled at its
// first drawing and kept for the run.
void settle_font(font_marker& m) {
  if (m.font > 0) return;
  bool centre = m.font == -1;
  m.font = ghooks.cvtfont(m.font_name);
  if (!centre) return;
  double x1, y1, x2, y2;
  ghooks.font_char_bbox(m.font, m.ch, x1, y1, x2, y2);
  m.dx = m.dx - x1 - (x2 - x1) / 2;
  m.dy = m.dy - y1 - (y2 - y1) / 2;
}

void draw_font_marker(font_marker& m, double size) {
  double cx, cy, hei;
  g_get_xy(cx, cy);
  g_get_hei(hei);
  double s = size * m.scale;
  g_set_hei(s);
  // The height refuses 0 and what PostScript cannot take (and says so); the
  // old height would draw the character large and off its point.
  double taken;
  g_get_hei(taken);
  if (s == 0 || taken != s) return;
  settle_font(m);
  g_move(cx + m.dx * s, cy + m.dy * s);
  g_char(m.font, m.ch);
  g_move(cx, cy);
  g_set_hei(hei);
}

void draw_sub_marker(sub_marker& m, double size, double value) {
  if (m.sub <= 0) m.sub = sub_find(m.sub_name);
  if (m.sub <= 0) {
    m.sub = -1;
    msg_printf("You MUST define the sub before defining the marker\n");
    return;
  }
  double cx, cy;
  g_get_xy(cx, cy);
  // Whatever the subroutine takes, the stack is left as it was found.
  int base = value_stack.sp;
  value_stack.push_number(size);
  value_stack.push_number(value);
  int type = 0;
  language_hooks.sub_call(m.sub, value_stack, type);
  value_stack.sp = base;
  g_move(cx, cy);
}

}  // namespace

void g_marker(int n, double size) { g_marker_value(n, size, 1); }

void g_marker_value(int n, double size, double value) {
  int font_count = static_cast<int>(markers.fonts.size());
  int sub_count = static_cast<int>(markers.subs.size());
  if (n >= 1 && n <= font_count) {
    draw_font_marker(markers.fonts[static_cast<size_t>(n - 1)], size);
  } else if (n <= -1 && -n <= sub_count) {
    draw_sub_marker(markers.subs[static_cast<size_t>(-n - 1)], size, value);
  } else {
    msg_printf("Invalid marker number %d \n", n);
  }
}
