#include "graph/graph_bars.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <string>
#include <utility>
#include <vector>

#include "base/messages.h"
#include "curve/smooth.h"
#include "graph/graph_plot.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"

namespace {

// A dataset is smoothed for drawing when it has more than 3 and fewer than 190 points.
constexpr int smooth_above = 3, smooth_below = 190;
// Values one polygon segment takes in the temporary storage: x1, y1, x2, y2.
constexpr int segment_values = 4;
// g_set_line_join: round joins for the 3-D faces.
constexpr int round_join = 1;

// ---- Windows ----

double clamp_x(double x) { return std::clamp(x, graph.graph_win.xmin, graph.graph_win.xmax); }
double clamp_y(double y) { return std::clamp(y, graph.graph_win.ymin, graph.graph_win.ymax); }

// ---- Fills ----

// The points a fill follows for one dataset: its own arrays, or the smoothed
// points of its present ones, which it owns.
struct fill_points {
  const double* x = nullptr;
  const double* y = nullptr;
  const int16_t* miss = nullptr;
  int np = 0;
  std::vector<double> kept_x, kept_y;
  double *smooth_x = nullptr, *smooth_y = nullptr;
  int16_t* smooth_miss = nullptr;

  fill_points() = default;
  ~fill_points() {
    if (smooth_x) smooth_free(smooth_x, smooth_y, smooth_miss);
  }
  fill_points(const fill_points&) = delete;
  fill_points& operator=(const fill_points&) = delete;
};

void smooth_for_fill(const dataset_rec& d, fill_points& p) {
  for (int i = 0; i < d.np; ++i) {
    if (d.miss && d.miss[i]) continue;
    p.kept_x.push_back(d.xv[i]);
    p.kept_y.push_back(d.yv[i]);
  }
  double* x = p.kept_x.data();
  double* y = p.kept_y.data();
  int16_t* miss = nullptr;
  int n = static_cast<int>(p.kept_x.size());
  if (smooth_data(x, y, miss, n, d.smooth_method)) {
    p.smooth_x = x, p.smooth_y = y, p.smooth_miss = miss;
  }
  p.x = x;
  p.y = y;
  p.miss = miss;
  p.np = n;
}

// Dataset n as a fill draws it, or false after the message that ends all fills.
bool fill_dataset(int n, fill_points& p) {
  const dataset_rec* d = n >= 1 && n <= max_datasets ? graph.datasets[n] : nullptr;
  if (!d) {
    msg_printf("No data in fill dataset at all \n");
    return false;
  }
  if (d->np < 1 || !d->xv || !d->yv) {
    msg_printf("No data in fill dataset \n");
    return false;
  }
  if (d->smooth && d->np > smooth_above && d->np < smooth_below) {
    smooth_for_fill(*d, p);
    if (p.np >= 1) return true;
    msg_printf("No data in fill dataset \n");
    return false;
  }
  p.x = d->xv;
  p.y = d->yv;
  p.miss = d->miss;
  p.np = d->np;
  return true;
}

bool missing_at(const fill_points& p, int i) { return p.miss && p.miss[i]; }

// The polygon of one fill as segments in data units, four values each in
// the temporary storage (1-based).
class fill_polygon {
 public:
  void add(double x1, double y1, double x2, double y2) {
    int used = count_ * segment_values;
    if (!tmp_grow(used, segment_values)) {
      msg_printf("Ran out of tmp storage for fill \n");
      fatal_exit("tmp data \n");
    }
    double* v = graph.tmp_values + used + 1;
    v[0] = x1, v[1] = y1, v[2] = x2, v[3] = y2;
    ++count_;
  }
  void add_points(const fill_points& p) {
    for (int i = 0; i + 1 < p.np; ++i) add(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]);
  }
  int count() const { return count_; }
  const double* segment(int k) const { return graph.tmp_values + k * segment_values + 1; }

 private:
  int count_ = 0;
};

// X1,Dn and Dn,X2: down (or up) to the base, along the dataset and back.
void polygon_to_base(fill_polygon& poly, const fill_points& p, double base) {
  int last = p.np - 1;
  poly.add(p.x[0], base, p.x[0], p.y[0]);
  poly.add_points(p);
  poly.add(p.x[last], p.y[last], p.x[last], base);
  poly.add(p.x[last], base, p.x[0], base);
}

// True when p and q run opposite ways in x, so that q's first point lies at
// p's far end; a dataset without extent in x runs neither way.
bool run_opposite_ways(const fill_points& p, const fill_points& q) {
  double along_p = p.x[p.np - 1] - p.x[0], along_q = q.x[q.np - 1] - q.x[0];
  return (along_p > 0 && along_q < 0) || (along_p < 0 && along_q > 0);
}

// Dn,Dm: along the first dataset, across to the second and back along it,
// walking the second from the end that lies at the first's far end, so that
// the polygon closes the region between them.
void polygon_between(fill_polygon& poly, const fill_points& p, const fill_points& q) {
  poly.add_points(p);
  const bool forward = run_opposite_ways(p, q);
  const int from = forward ? 0 : q.np - 1, to = forward ? q.np - 1 : 0, step = forward ? 1 : -1;
  poly.add(p.x[p.np - 1], p.y[p.np - 1], q.x[from], q.y[from]);
  for (int j = from; j != to; j += step) poly.add(q.x[j], q.y[j], q.x[j + step], q.y[j + step]);
  poly.add(q.x[to], q.y[to], p.x[0], p.y[0]);
}

// Dn: along the dataset with gaps at its missing points, closed by the chord
// from its last present point to its first.
void polygon_enclosed(fill_polygon& poly, const fill_points& p) {
  int first = -1, last = -1;
  for (int i = 0; i < p.np; ++i) {
    if (missing_at(p, i)) continue;
    if (first < 0) first = i;
    last = i;
    if (i + 1 < p.np && !missing_at(p, i + 1)) poly.add(p.x[i], p.y[i], p.x[i + 1], p.y[i + 1]);
  }
  if (first >= 0) poly.add(p.x[last], p.y[last], p.x[first], p.y[first]);
}

// The polygon of fill f; false when a dataset it names has no data.
bool build_polygon(const fill_rec& f, fill_polygon& poly) {
  fill_points p, q;
  if (!fill_dataset(f.d1, p)) return false;
  switch (f.type) {
    case fill_below: polygon_to_base(poly, p, f.ymin); break;
    case fill_above: polygon_to_base(poly, p, f.ymax); break;
    case fill_between:
      if (!fill_dataset(f.d2, q)) return false;
      polygon_between(poly, p, q);
      break;
    case fill_enclosed: polygon_enclosed(poly, p); break;
    default: break;
  }
  return true;
}

void clip_to_window(const fill_rec& f) {
  g_beginclip();
  g_set_path(1);
  g_newpath();
  g_move(graph_fx(f.xmin), graph_fy(f.ymin));
  g_line(graph_fx(f.xmax), graph_fy(f.ymin));
  g_line(graph_fx(f.xmax), graph_fy(f.ymax));
  g_line(graph_fx(f.xmin), graph_fy(f.ymax));
  g_closepath();
  g_clip();
}

// One path of the segments: a segment that does not start where the one
// before ended begins a new subpath.
void fill_segments(const fill_polygon& poly, uint32_t colour) {
  g_set_fill(colour);
  g_newpath();
  if (poly.count() > 0) g_move(graph_fx(poly.segment(0)[0]), graph_fy(poly.segment(0)[1]));
  for (int k = 0; k < poly.count(); ++k) {
    const double* s = poly.segment(k);
    if (k > 0) {
      const double* before = poly.segment(k - 1);
      if (s[0] != before[2] || s[1] != before[3]) {
        g_closepath();
        g_move(graph_fx(s[0]), graph_fy(s[1]));
      }
    }
    g_line(graph_fx(s[2]), graph_fy(s[3]));
  }
  g_closepath();
  g_fill();
}

void narrow_to_window(fill_rec& f) {
  const data_window& w = graph.graph_win;
  f.xmin = std::max(f.xmin, w.xmin);
  f.xmax = std::min(f.xmax, w.xmax);
  f.ymin = std::max(f.ymin, w.ymin);
  f.ymax = std::min(f.ymax, w.ymax);
}

// ---- Bars ----

// The first member's dataset, or null after the message that ends all bars.
const dataset_rec* bar_group_dataset(const bar_rec* bar) {
  if (!bar) {
    msg_printf("Error, bars struct zero \n");
    return nullptr;
  }
  int n = bar->ngrp > 0 ? bar->to[0] : 0;
  const dataset_rec* d = n >= 1 && n <= max_datasets ? graph.datasets[n] : nullptr;
  if (!d) {
    msg_printf("Error, bars zero dataset \n");
    return nullptr;
  }
  if (d->np < 1 || !d->xv || bar->ngrp < 1) {
    msg_printf("error in bar data dn=%d  ngrp=%d\n", n, bar->ngrp);
    return nullptr;
  }
  return d;
}

// The smallest gap between neighbouring x values; 1e30 when there is none.
double smallest_step(const dataset_rec& d) {
  double s = 1e30;
  for (int k = 0; k + 1 < d.np; ++k) {
    double gap = std::fabs(d.xv[k + 1] - d.xv[k]);
    if (gap > 0 && gap < s) s = gap;
  }
  return s;
}

void automatic_sizes(bar_rec& bar, const dataset_rec& first) {
  if (bar.width == 0) bar.width = smallest_step(first) / (2.0 * bar.ngrp);
  if (bar.dist == 0) bar.dist = 1.4 * bar.width;
}

void face(double xa, double ya, double xb, double yb, double xc, double yc, double xd, double yd,
          uint32_t colour) {
  g_newpath();
  g_move(xa, ya);
  g_line(xb, yb);
  g_line(xc, yc);
  g_line(xd, yd);
  g_closepath();
  if (colour != 0) {
    g_set_fill(colour);
    g_fill();
  }
  g_stroke();
}

// The side and top faces behind the front rectangle x1 <= x2, y1 <= y2 (page units).
void faces_3d(const bar_rec& bar, int j, double x1, double y1, double x2, double y2) {
  double e = (x2 - x1) * bar.x3d;
  double f = (x2 - x1) * bar.y3d;
  // A depth to the left puts the side face on the left edge.
  if (e < 0) std::swap(x1, x2);
  g_gsave();
  g_set_path(1);
  g_set_line_join(round_join);
  face(x2, y1, x2 + e, y1 + f, x2 + e, y2 + f, x2, y2, bar.side[j]);
  // Each face is a path of its own, so the top's fill leaves the side's colour alone.
  if (!bar.notop) face(x2, y2, x2 + e, y2 + f, x1 + e, y2 + f, x1, y2, bar.top[j]);
  g_newpath();
  g_set_path(0);
  g_grestore();
}

void draw_one_bar(const bar_rec& bar, int j, double left, double bottom, double top) {
  double x1 = graph_fx(clamp_x(left)), y1 = graph_fy(clamp_y(bottom));
  double x2 = graph_fx(clamp_x(left + bar.width)), y2 = graph_fy(clamp_y(top));
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  if (bar.x3d != 0) faces_3d(bar, j, x1, y1, x2, y2);
  g_box_fill(x1, y1, x2, y2);
  g_box_stroke(x1, y1, x2, y2);
}

void member_pen(bar_rec& bar, int j) {
  if (bar.lwidth[j] >= 0) g_set_line_width(bar.lwidth[j]);
  g_set_line_style(std::string(bar.lstyle[j], strnlen(bar.lstyle[j], short_text_size)));
  if (bar.color[j] == 0) bar.color[j] = color_black;
  g_set_color(bar.color[j]);
  g_set_fill(bar.fill[j]);
}

// The member's dataset and its bottom (null for the axis); false after the
// message that ends the group.
bool member_datasets(const bar_rec& bar, int j, const dataset_rec*& top,
                     const dataset_rec*& bottom) {
  auto entry = [](int n) { return n >= 1 && n <= max_datasets ? graph.datasets[n] : nullptr; };
  top = entry(bar.to[j]);
  bottom = bar.from[j] != 0 ? entry(bar.from[j]) : nullptr;
  if (!top || (bar.from[j] != 0 && !bottom)) {
    msg_printf("No data in bargraph datasets\n");
    return false;
  }
  if (top->np < 1 || !top->xv || !top->yv) {
    msg_printf("No data in bargraph dataset. d(%d) \n", bar.to[j]);
    return false;
  }
  return true;
}

// Member j's bars over the first member's points; a member or bottom with
// fewer points draws only the bars it has values for. False when the
// member's datasets end the group.
bool draw_member(bar_rec& bar, int j, int points, double group_width) {
  const dataset_rec *top = nullptr, *bottom = nullptr;
  if (!member_datasets(bar, j, top, bottom)) return false;
  member_pen(bar, j);
  int count = std::min(points, top->np);
  if (bottom) count = std::min(count, bottom->yv ? bottom->np : 0);
  for (int k = 0; k < count; ++k) {
    if (top->miss && top->miss[k]) continue;
    double base = bottom ? bottom->yv[k] : 0;
    double left = top->xv[k] - group_width / 2 + bar.dist * j;
    draw_one_bar(bar, j, left, base, top->yv[k]);
  }
  return true;
}

}  // namespace

void draw_fills() {
  for (int i = 1; i <= graph.nfill; ++i) {
    fill_rec* f = graph.fills[i];
    if (!f || f->type == fill_none) return;
    graph.drawn = true;
    narrow_to_window(*f);
    fill_polygon poly;
    // The datasets are checked before the clip begins, so a bad fill leaves no clip behind.
    if (!build_polygon(*f, poly)) return;
    clip_to_window(*f);
    fill_segments(poly, f->color);
    g_set_path(0);
    g_endclip();
  }
}

void draw_bars() {
  for (int i = 1; i <= graph.nbar; ++i) {
    graph.drawn = true;
    bar_rec* bar = graph.bars[i];
    const dataset_rec* first = bar_group_dataset(bar);
    if (!first) return;
    automatic_sizes(*bar, *first);
    dataset_window window(*first);
    g_gsave();
    double group_width = bar->width + bar->dist * (bar->ngrp - 1);
    for (int j = 0; j < bar->ngrp; ++j)
      if (!draw_member(*bar, j, first->np, group_width)) break;
    g_grestore();
  }
}
