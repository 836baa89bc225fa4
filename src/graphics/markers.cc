#include "graphics/markers.h"

#include <string>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "language/eval.h"
#include "language/marker_table.h"

namespace {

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
