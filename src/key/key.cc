#include "key/key.h"

#include <algorithm>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/markers.h"
#include "graphics/primitives.h"
#include "text/text_draw.h"

key_state keys;

void key_reset() { keys = key_state{}; }

void key_table_clear() { keys.table.clear(); }

key_entry* key_table_add() {
  if (key_table_count() >= max_key_entries) {
    msg_printf("Too many key entries, entry ignored (limit %d) \n", max_key_entries);
    return nullptr;
  }
  // Room for all entries up front: a returned entry stays where it is.
  if (keys.table.capacity() < static_cast<size_t>(max_key_entries))
    keys.table.reserve(max_key_entries);
  return &keys.table.emplace_back();
}

int key_table_count() { return static_cast<int>(keys.table.size()); }

key_entry& key_table_entry(int k) { return keys.table[static_cast<size_t>(k - 1)]; }

void key_set_graph_box(double x1, double y1, double x2, double y2) {
  keys.graph = {x1, y1, x2, y2, true};
}

namespace {

// The sizes of a key, all in cm; r is the row height.
struct key_layout {
  double hei = 0, r = 0;
  bool lines = false, markers = false, swatches = false;  // which columns the rows have
  double width = 0, height = 0;
};

// Which columns the first n entries need; an entry with a line width but no
// line style gets a solid sample.
void find_columns(int n, key_layout& k) {
  for (int i = 1; i <= n; ++i) {
    key_entry& e = key_table_entry(i);
    if (e.lstyle.empty() && e.lwidth > 0) e.lstyle.assign(1, solid_line);
    if (!e.lstyle.empty()) k.lines = true;
    if (e.marker != 0) k.markers = true;
    if (e.fill != 0) k.swatches = true;
  }
}

// The largest right edge of the entries' texts at the current height.
double widest_text(int n) {
  double widest = 0;
  for (int i = 1; i <= n; ++i) {
    const key_entry& e = key_table_entry(i);
    if (e.text.empty()) continue;
    double xmin = 0, xmax = 0, ymax = 0, ymin = 0;
    text_measure(e.text, xmin, xmax, ymax, ymin);
    widest = std::max(widest, xmax);
  }
  return widest;
}

key_layout measure_key(int n, double hei) {
  key_layout k;
  k.hei = hei;
  k.r = 1.2 * hei;
  find_columns(n, k);
  g_set_hei(hei);
  double columns =
      (k.lines ? 2 * k.r : 0) + (k.markers ? 1.5 * k.r : 0) + (k.swatches ? 1.3 * k.r : 0);
  k.width = columns + widest_text(n) + 1.2 * k.r;
  k.height = n * k.r + 1.2 * k.r - 0.3 * hei;
  return k;
}

struct corner {
  double x = 0, y = 0;
};

// The box position codes refer to: the last graph's axis box, or the page
// when no graph has been laid out yet.
key_axis_box placement_box() {
  if (keys.graph.set) return keys.graph;
  key_axis_box page;
  g_get_usersize(page.xmax, page.ymax);
  return page;
}

// The lower-left corner a position code gives a key of width w and height h.
corner place_in_graph(std::string_view pos, double w, double h) {
  const key_axis_box b = placement_box();
  double xc = (b.xmin + b.xmax) / 2, yc = (b.ymin + b.ymax) / 2;
  if (pos == "TL") return {b.xmin, b.ymax - h};
  if (pos == "BL") return {b.xmin, b.ymin};
  if (pos == "BR") return {b.xmax - w, b.ymin};
  if (pos == "TR") return {b.xmax - w, b.ymax - h};
  if (pos == "TC") return {xc - w / 2, b.ymax - h};
  if (pos == "BC") return {xc - w / 2, b.ymin};
  if (pos == "RC") return {b.xmax - w, yc - h / 2};
  if (pos == "LC") return {b.xmin, yc - h / 2};
  if (pos == "CC") return {xc - w / 2, yc - h / 2};
  if (!pos.empty()) msg_printf("Expecting POS BL,BR,TR or TL \n");
  return {b.xmax - w, b.ymax - h};
}

void draw_marker_cell(const key_entry& e, const key_layout& k) {
  g_rmove(k.r / 2, 0.35 * k.hei);
  if (e.marker != 0) g_marker(e.marker, e.msize != 0 ? e.msize : k.hei);
  g_rmove(k.r, -0.35 * k.hei);
}

void draw_line_cell(const key_entry& e, const key_layout& k) {
  g_set_line_style(e.lstyle);
  double width = 0;
  g_get_line_width(width);
  if (e.lwidth != 0) g_set_line_width(e.lwidth);
  g_rmove(0, 0.3 * k.r);
  if (e.lstyle.empty())
    g_rmove(1.5 * k.r, 0);
  else
    g_rline(1.5 * k.r, 0);
  g_rmove(k.r / 2, -0.3 * k.r);
  g_set_line_style(std::string(1, solid_line));
  if (e.lwidth != 0) g_set_line_width(width);
}

void draw_swatch_cell(const key_entry& e, const key_layout& k) {
  if (e.fill != 0) {
    double x = 0, y = 0;
    g_get_xy(x, y);
    g_set_fill(e.fill);
    g_box_fill(x, y, x + 0.7 * k.r, y + 0.66 * k.r);
    g_box_stroke(x, y, x + 0.7 * k.r, y + 0.66 * k.r);
  }
  g_rmove(1.3 * k.r, 0);
}

// One row from its base point: the columns the key has, then the text.
void draw_row(const key_entry& e, const key_layout& k, uint32_t key_color) {
  if (e.color != 0) g_set_color(e.color);
  if (k.markers) draw_marker_cell(e, k);
  if (k.lines) draw_line_cell(e, k);
  if (k.swatches) draw_swatch_cell(e, k);
  if (e.color != 0) g_set_color(key_color);
  constexpr int on_base_line = 0x100;
  g_set_just(on_base_line);
  if (!e.text.empty()) g_text(e.text, 0, on_base_line);
}

}  // namespace

void key_draw(int n, double offx, double offy, std::string_view pos, double hei, bool nobox) {
  double x0 = 0, y0 = 0;
  g_get_xy(x0, y0);
  n = std::min(n, key_table_count());
  if (n <= 0) return;
  if (hei == 0) g_get_hei(hei);
  key_layout k = measure_key(n, hei);
  corner c = offx == 0 && offy == 0 ? place_in_graph(pos, k.width, k.height)
                                    : corner{x0 + offx, y0 + offy};

  uint32_t key_color = 0;
  g_get_color(key_color);
  g_set_fill(key_background);
  if (!nobox) g_box_fill(c.x, c.y, c.x + k.width, c.y + k.height);
  g_set_color(key_color);

  // Entry 1 is the top row.
  for (int i = n; i >= 1; --i) {
    g_move(c.x + 0.6 * k.r, c.y + 0.6 * k.r + (n - i) * k.r);
    draw_row(key_table_entry(i), k, key_color);
  }
  if (!nobox) g_box_stroke(c.x, c.y, c.x + k.width, c.y + k.height);
  g_move(x0, y0);
}
