#include "graphics/gstate.h"

#include <algorithm>
#include <cmath>
#include <cstring>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/hooks.h"
#include "graphics/primitives.h"
#include "graphics/ps_limits.h"
#include "graphics/ps_writer.h"

graphics_record g;
graphics_core gcore;

namespace {

// The rotations use this value of pi, so their matrices come out as they always have.
constexpr double rotation_pi = 3.141592653;
// Used when the page is opened with a zero width or height.
constexpr double default_page_size = 10.0;
// Largest page side in cm (100 m): Ghostscript refuses an EPS page near 3e4 cm.
constexpr double max_page_size = 1e4;

// Largest dash length: a style character multiplies it by up to 207.
constexpr double max_dash_len = ps_max_number / 1000;

// A determinant smaller than this part of its two products (|ad| + |bc|) is
// lost to rounding in PostScript's single precision.
constexpr double min_relative_det = 1e-5;
// The largest entry of a matrix PostScript inverts, over its determinant:
// the inverse's entries stay far within its reals.
constexpr double max_inverse_entry = 1e30;

// Whether PostScript can invert the matrix of these (written) entries.
bool invertible_in_postscript(double a, double b, double c, double d) {
  double det = std::fabs(a * d - b * c);
  double largest =
      std::fmax(std::fmax(std::fabs(a), std::fabs(b)), std::fmax(std::fabs(c), std::fabs(d)));
  return det >= min_relative_det * (std::fabs(a * d) + std::fabs(b * c)) &&
         largest <= max_inverse_entry * det;
}

constexpr gmatrix identity_matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};

void recompute_identity() {
  const gmatrix& m = g.image;
  gcore.identity = m[0][0] == 1 && m[1][1] == 1 && m[2][2] == 1 && m[0][1] == 0 && m[0][2] == 0 &&
                   m[1][0] == 0 && m[1][2] == 0 && m[2][0] == 0 && m[2][1] == 0;
  // PostScript inverts the matrix as written: entries that differ only past
  // the written digits, or too small for its reals, can make it singular.
  double a = ps_as_written(m[0][0]), b = ps_as_written(m[0][1]);
  double c = ps_as_written(m[1][0]), d = ps_as_written(m[1][1]);
  double det = a * d - b * c;
  bool finite = std::isfinite(det) && ps_matrix_ok(m);
  gcore.flat = !finite || det == 0;
  gcore.invertible = !gcore.flat && invertible_in_postscript(a, b, c, d);
  gcore.point_readable = gcore.invertible && ps_glyphs_in_range(m);
}

// A page side must be positive and leave its bounding box (in points) and
// the landscape turn within what PostScript takes.
bool page_size_ok(double side) { return side > 0 && side <= max_page_size; }

// Installs a x image, the transform a applied after the current one.
void apply_after(const gmatrix& a) { g_set_matrix(g_matrix_product(a, g.image)); }

// Moves the current point to the device origin, applies a, and moves it back.
void apply_about_current_point(const gmatrix& a) {
  double px, py, ux, uy;
  g_dev(g.curx, g.cury, px, py);
  g_rundev(-px, -py, ux, uy);
  g_translate(ux, uy);
  apply_after(a);
  g_rundev(px, py, ux, uy);
  g_translate(ux, uy);
}

void store_line_style(const std::string& s) {
  size_t n = s.size() < static_cast<size_t>(max_line_style) ? s.size() : max_line_style;
  std::memcpy(g.lstyle, s.data(), n);
  g.lstyle[n] = '\0';
}

// The most dash units a character of a style stands for: the last ASCII
// character, DEL, lies this far above "0".
constexpr int max_dash_units = 127 - '0';

// Each character of a style is a dash length in units of dashlen above "0":
// one below "0" (a byte above 127 among them) is taken by its distance from
// "0", at most max_dash_units, and a pattern of zeros alone (which
// PostScript refuses) becomes a solid line.
std::string dashes_in_range(const std::string& s) {
  std::string fixed = s;
  bool any_dash = false;
  for (char& c : fixed) {
    if (c < '0') c = static_cast<char>('0' + std::min('0' - c, max_dash_units));
    any_dash = any_dash || c != '0';
  }
  if (fixed.size() > 1 && !any_dash) fixed = "0";
  if (fixed != s) msg_printf("Invalid line style {%s}, using {%s} \n", s.c_str(), fixed.c_str());
  return fixed;
}

// The page's coordinates: centimetres from points, the margin of a page, and
// a landscape page turned onto the paper.
void set_up_page() {
  g_scale(72, 72);
  g_scale(0.393701, 0.393701);
  if (settings.eps_mode) return;
  g_translate(1.5, 1.01);
  if (gcore.page_width > gcore.page_height) {
    d_write("% Flipping coord system \n");
    g_move(0, 0);
    g_rotate(90);
    g_translate(0, -gcore.page_height);
    g_move(0, 0);
  }
}

}  // namespace

void graphics_reset() {
  device_reset();
  number_guard_reset();
  g = graphics_record{};
  g.image = identity_matrix;
  gcore = graphics_core{};
}

gmatrix g_matrix_product(const gmatrix& a, const gmatrix& b) {
  gmatrix r{};
  for (size_t i = 0; i < 3; ++i)
    for (size_t j = 0; j < 3; ++j)
      r[i][j] = a[i][0] * b[0][j] + a[i][1] * b[1][j] + a[i][2] * b[2][j];
  return r;
}

// ---- Page

void g_open(double width, double height) {
  if (gcore.opened) return;
  gcore.opened = true;
  if (width * height == 0) {
    msg_printf("G_OPEN, Width or height was zero w=%d, h=%d\n", held_int(width), held_int(height));
    width = height = default_page_size;
  } else if (!page_size_ok(width) || !page_size_ok(height)) {
    msg_printf("G_OPEN, Width or height is not a page size w=%g, h=%g\n", width, height);
    width = height = default_page_size;
  }
  gcore.page_width = width;
  gcore.page_height = height;
  graphics_hooks.font_free_memory();
  d_open(width, height);
  g_clear();
}

void g_clear() {
  g.image = identity_matrix;
  recompute_identity();
  set_up_page();
  graphics_hooks.text_active_reset();
  g.just = 0x100;
  g_set_dash_len(0.04);
  g_set_line_style("1");
  g_set_line_width(0);
  g_set_color(color_black);
  g_set_fill(color_black);
  g_set_font(1);
  gcore.font_width = -1.0;
  g_set_hei(1.0);
  g_move(0, 0);
  recompute_identity();
}

void g_close() {
  gcore.opened = false;
  g_flush();
  d_close();
}

void g_get_usersize(double& width, double& height) {
  width = gcore.page_width;
  height = gcore.page_height;
}

void g_get_type(std::string& buffer) { d_get_type(buffer); }

// ---- Transforms

void g_translate(double dx, double dy) {
  double tx, ty;
  g_rdev(dx, dy, tx, ty);
  apply_after({{{1, 0, tx}, {0, 1, ty}, {0, 0, 1}}});
  recompute_identity();
}

void g_rotate(double angle) {
  double r = angle * rotation_pi / 180;
  apply_about_current_point(
      {{{std::cos(r), -std::sin(r), 0}, {std::sin(r), std::cos(r), 0}, {0, 0, 1}}});
  recompute_identity();
}

void g_scale(double sx, double sy) {
  double x0, y0, x1, y1;
  g_dev(0, 0, x0, y0);
  g_dev(1, 0, x1, y1);
  gcore.base_angle = std::atan2(y1 - y0, x1 - x0) * 180 / rotation_pi;
  g_rotate(-gcore.base_angle);
  apply_about_current_point({{{sx, 0, 0}, {0, sy, 0}, {0, 0, 1}}});
  g_rotate(gcore.base_angle);
  recompute_identity();
}

void g_set_matrix(const gmatrix& m) {
  const double ux[4] = {gcore.xmin, gcore.xmax, gcore.xmax, gcore.xmin};
  const double uy[4] = {gcore.ymin, gcore.ymin, gcore.ymax, gcore.ymax};
  double dx[4], dy[4];
  for (int i = 0; i < 4; ++i) g_dev(ux[i], uy[i], dx[i], dy[i]);
  bool had_box = gcore.xmin < gcore.xmax;

  bool changed = std::memcmp(&m, &g.image, sizeof m) != 0;
  bool was_flat = gcore.flat;
  if (!ps_matrix_ok(m) && ps_matrix_ok(g.image)) report_bad_matrix();
  g.image = m;
  // The corners below go back through the new matrix, so the flag must describe it.
  recompute_identity();
  if (gcore.flat) {
    // What is pending was drawn in the old matrix and is finished there.
    if (!was_flat) g_flush();
    gcore.matrix_unwritten = gcore.matrix_unwritten || changed;
  } else if (changed || gcore.matrix_unwritten) {
    d_set_matrix(m);
    gcore.matrix_unwritten = false;
  }

  if (!had_box) return;
  g_init_bounds();
  for (int i = 0; i < 4; ++i) {
    double x = dx[i], y = dy[i];
    g_undev(dx[i], dy[i], x, y);
    g_update_bounds(x, y);
  }
}

void g_dev(double x, double y, double& dx, double& dy) {
  if (gcore.identity) {
    dx = x;
    dy = y;
    return;
  }
  const gmatrix& m = g.image;
  dx = m[0][0] * x + m[0][1] * y + m[0][2];
  dy = m[1][0] * x + m[1][1] * y + m[1][2];
}

void g_undev(double dx, double dy, double& x, double& y) {
  if (gcore.identity) {
    x = dx;
    y = dy;
    return;
  }
  const gmatrix& m = g.image;
  double e = m[0][1] * m[1][0] - m[0][0] * m[1][1];
  if (e == 0) {
    msg_printf("Image matrix FLAT, a 1D world, giving up \n");
    return;
  }
  double a = dx - m[0][2];
  double b = dy - m[1][2];
  x = (-m[1][1] * a + m[0][1] * b) / e;
  y = (m[1][0] * a - m[0][0] * b) / e;
}

void g_rdev(double x, double y, double& dx, double& dy) {
  double ox, oy;
  g_dev(0, 0, ox, oy);
  g_dev(x, y, dx, dy);
  dx -= ox;
  dy -= oy;
}

void g_rundev(double dx, double dy, double& x, double& y) {
  double ox = 0, oy = 0;
  x = 0;
  y = 0;
  g_undev(0, 0, ox, oy);
  g_undev(dx, dy, x, y);
  x -= ox;
  y -= oy;
}

// ---- Bounding box

void g_init_bounds() {
  gcore.xmin = gcore.ymin = 1e30;
  gcore.xmax = gcore.ymax = -1e30;
}

void g_update_bounds(double x, double y) {
  if (x < gcore.xmin) gcore.xmin = x;
  if (x > gcore.xmax) gcore.xmax = x;
  if (y < gcore.ymin) gcore.ymin = y;
  if (y > gcore.ymax) gcore.ymax = y;
}

void g_get_bounds(double& xmin, double& ymin, double& xmax, double& ymax) {
  xmin = gcore.xmin;
  ymin = gcore.ymin;
  xmax = gcore.xmax;
  ymax = gcore.ymax;
}

// ---- Setters and getters

void g_set_color(uint32_t c) {
  if (c == 0) return;
  g.color = c;
  g_flush();
  d_set_color(c);
}

void g_get_color(uint32_t& c) { c = g.color; }

void g_set_fill(uint32_t c) {
  g.fill = c;
  d_set_fill(c);
}

void g_get_fill(uint32_t& c) { c = g.fill; }

uint32_t g_grey(double level) {
  auto v = static_cast<uint32_t>(held_int(level * 255.0, 0, 255));
  return color_kind_solid << 24 | v << 16 | v << 8 | v;
}

void g_set_line_width(double w) {
  if (w < 0) return;
  if (!ps_number_ok(w)) {
    if (number_report_due()) msg_printf("Line width {%g} not finite or too large, ignored \n", w);
    return;
  }
  if (!g.inpath) g_flush();
  d_set_line_width(w);
  g.lwidth = w;
}

void g_get_line_width(double& w) { w = g.lwidth; }

void g_set_line_style(const std::string& s) {
  store_line_style(dashes_in_range(s));
  if (!g.inpath) g_flush();
  d_set_line_style(g.lstyle, g.dashlen);
}

void g_get_line_style(std::string& s) { s.assign(g.lstyle, std::strlen(g.lstyle)); }

void g_set_dash_len(double d) {
  if (d == 0) return;
  if (!(std::fabs(d) <= max_dash_len)) {
    if (number_report_due()) msg_printf("Dash length {%g} not finite or too large, ignored \n", d);
    return;
  }
  if (d < 0) {
    msg_printf("Negative dash length %g, using %g \n", d, -d);
    d = -d;
  }
  g.dashlen = d;
}

void g_get_dash_len(double& d) { d = g.dashlen; }

void g_set_line_cap(int n) {
  if (n < 0 || n > 2) {
    msg_printf("Invalid line cap, {%d}, valid numbers are \n", n);
    msg_printf("\t0= butt, 1=round, 2=projecting square \n");
    n = n < 0 ? 0 : 2;
  }
  if (!g.inpath) g_flush();
  d_set_line_cap(n);
  g.lcap = n;
}

void g_get_line_cap(int& n) { n = g.lcap; }

void g_set_line_join(int n) {
  if (n < 0 || n > 2) {
    msg_printf("Invalid line join, {%d}, valid numbers are \n", n);
    msg_printf("\t0= mitre, 1=round, 2=bevel \n");
    n = n < 0 ? 0 : 2;
  }
  if (!g.inpath) g_flush();
  d_set_line_join(n);
  g.ljoin = n;
}

void g_get_line_join(int& n) { n = g.ljoin; }

void g_set_font(int n) {
  if (n == 0) return;
  graphics_hooks.font_load(n);
  g.fontn = n;
}

void g_get_font(int& n) { n = static_cast<int>(g.fontn); }

void g_set_hei(double h) {
  if (h == 0) {
    msg_printf("========================************ HEIGHT SET TO ZERO\n");
    return;
  }
  if (!ps_number_ok(h)) {
    if (number_report_due()) msg_printf("Text height {%g} not finite or too large, ignored \n", h);
    return;
  }
  g.hei = h;
}

void g_get_hei(double& h) { h = g.hei; }
void g_set_just(int j) { g.just = j; }
void g_get_just(int& j) { j = g.just; }
void g_set_font_width(double w) { gcore.font_width = w; }
void g_get_font_width(double& w) { w = gcore.font_width; }

void g_get_xy(double& x, double& y) {
  x = g.curx;
  y = g.cury;
}

bool g_drawing_suspended() { return gcore.flat; }

// ---- Save stack

void g_gsave() {
  ++gcore.depth;
  if (gcore.depth > max_gsave) {
    msg_printf("Over 99 GSAVE's, probably a loop in your code\n");
    gcore.depth = max_gsave;
    return;
  }
  gcore.saved[static_cast<size_t>(gcore.depth)] = g;
}

void g_grestore() {
  g_flush();
  if (gcore.depth == 0) {
    msg_printf("Attempt to GRESTORE at top of stack\n");
    return;
  }
  gmatrix before = g.image;
  g = gcore.saved[static_cast<size_t>(gcore.depth)];
  --gcore.depth;
  gmatrix restored = g.image;
  g.image = before;
  d_set_path(g.inpath);
  recompute_identity();
  g_set_matrix(restored);
  // The saved state may have a line pending, which PostScript no longer has.
  g_flush();
  g_rewrite_drawing_state();
  recompute_identity();
}

void g_rewrite_drawing_state() {
  d_set_color(g.color);
  d_set_fill(g.fill);
  d_set_line_width(g.lwidth);
  d_set_line_style(g.lstyle, g.dashlen);
  d_match_line_ends(g.lcap, g.ljoin);
}

// ---- Other

void g_source(const std::string& line) {
  if (settings.debug_flags & debug_device) d_source(line);
}

void g_dfont(const std::string&) {}
