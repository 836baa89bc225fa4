#include "graph/graph_plot.h"

#include <cmath>
#include <string>

#include "base/int_conversion.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "curve/smooth.h"
#include "graph/graph_autoscale.h"
#include "graph/graph_data.h"
#include "graphics/gstate.h"
#include "graphics/markers.h"
#include "graphics/primitives.h"

namespace {

// Default marker size: this share of the graph's base text height.
constexpr double marker_share_of_base = 0.6;
// Default error bar cap: this share of the text height.
constexpr double cap_share_of_height = 1.0 / 3;
// A dataset is smoothed when its point count lies strictly between these
// (smooth_data itself leaves counts above its own limit unsmoothed).
constexpr int smoothed_above = 3, smoothed_below = 190;

bool axis_is_log(int a) { return graph.graph_axis[a].log; }

// v in axis units; false when the axis cannot show it.
bool axis_units(double v, bool log, double& t) {
  if (!std::isfinite(v)) return false;
  if (!log) {
    t = v;
    return true;
  }
  if (v <= 0) return false;
  t = std::log10(v);
  return true;
}

double window_end(double w, bool log) { return log ? std::log10(w) : w; }

// Page position of t (axis units) on an axis from origin over length.
double page_of(double t, double w1, double w2, double origin, double length) {
  if (w1 == w2) return origin;
  return origin + (t - w1) / (w2 - w1) * length;
}

double map_value(double v, double wmin, double wmax, bool log, double origin, double length) {
  double t = 0;
  if (!axis_units(v, log, t)) return origin;
  return page_of(t, window_end(wmin, log), window_end(wmax, log), origin, length);
}

// Keeps the part of segment p1-p2 on the inner side of one edge: along
// coordinate k, at most (upper) or at least the edge. False when nothing is left.
bool clip_edge(double* p1, double* p2, int k, double edge, bool upper) {
  bool out1 = upper ? p1[k] > edge : p1[k] < edge;
  bool out2 = upper ? p2[k] > edge : p2[k] < edge;
  if (!out1 && !out2) return true;
  if (out1 && out2) return false;
  double extent = p2[k] - p1[k];
  if (extent == 0) return false;
  int other = 1 - k;
  double cut = p1[other] + (edge - p1[k]) / extent * (p2[other] - p1[other]);
  double* outside = out1 ? p1 : p2;
  outside[other] = cut;
  outside[k] = edge;
  return true;
}

// Strokes what is pending and empties the device's path, whose segment
// count also holds the moves made since the last stroke (markers, the
// moves between passes): the path limit then counts only what follows.
void fresh_path() {
  g_flush();
  g_newpath();
}

bool dataset_has_points(const dataset_rec& d) { return d.np > 0 && d.xv && d.yv && d.miss; }

// The pen each dataset starts from: what the graph had, not what the last dataset left.
struct pen {
  std::string style;
  double width = 0;
  uint32_t color = 0;

  static pen current() {
    pen p;
    g_get_line_style(p.style);
    g_get_line_width(p.width);
    g_get_color(p.color);
    return p;
  }
  // The graph's pen, then the dataset's colour and width where it has them.
  void set_for(const dataset_rec& d) const {
    g_set_line_style(style);
    g_set_line_width(width);
    g_set_color(color);
    g_set_color(d.color);
    g_set_line_width(d.lwidth);
  }
};

// Streams the dataset's BIGFILE and hands every point to f(x, y, missing, index).
template <class F>
void stream_points(const dataset_rec& d, F f) {
  if (!bigfile_open(d.bigfile)) return;
  double x = 0, y = 0;
  bool missing = false;
  for (int j = 0; bigfile_next(x, y, missing); ++j) f(x, y, missing, j);
  bigfile_close();
}

// ---- Lines ----

bool draws_lines(const dataset_rec& d) {
  return (dataset_has_points(d) || d.bigfile) && (d.line || d.lstyle[0]);
}

void array_lines(const double* xv, const double* yv, const int16_t* miss, int np,
                 line_tracer& tracer) {
  for (int j = 0; j + 1 < np; ++j)
    if (!miss[j] && !miss[j + 1]) tracer.segment(xv[j], yv[j], xv[j + 1], yv[j + 1]);
}

// Missing points break the line, unless NOMISS lets it go on to the next present one.
void streamed_lines(const dataset_rec& d, line_tracer& tracer) {
  bool have_last = false;
  double lx = 0, ly = 0;
  stream_points(d, [&](double x, double y, bool missing, int) {
    if (missing) {
      if (!d.nomiss) have_last = false;
      return;
    }
    if (have_last) tracer.segment(lx, ly, x, y);
    lx = x;
    ly = y;
    have_last = true;
  });
}

void smoothed_lines(dataset_rec& d, line_tracer& tracer) {
  remove_missing(d);
  double* xv = d.xv;
  double* yv = d.yv;
  int16_t* miss = d.miss;
  int n = d.np;
  bool made = smooth_data(xv, yv, miss, n, d.smooth_method);
  array_lines(xv, yv, miss, n, tracer);
  if (made) smooth_free(xv, yv, miss);
}

void dataset_lines(dataset_rec& d) {
  line_tracer tracer;
  if (d.bigfile)
    streamed_lines(d, tracer);
  else if (d.smooth && d.np > smoothed_above && d.np < smoothed_below)
    smoothed_lines(d, tracer);
  else
    array_lines(d.xv, d.yv, d.miss, d.np, tracer);
  g_flush();
}

// ---- Markers ----

// The value a marker subroutine gets: the MDATA dataset's y at the same
// point, or 1 without one (or past its points).
double marker_value(const dataset_rec& d, int j) {
  if (d.mdata < 1 || d.mdata > max_datasets) return 1;
  const dataset_rec* m = graph.datasets[d.mdata];
  if (!m || !dataset_has_points(*m) || j >= m->np) return 1;
  return m->yv[j];
}

double marker_size(const dataset_rec& d) {
  double size = d.msize != 0 ? d.msize : marker_share_of_base * graph.base_hei;
  if (d.mscale != 0) size *= d.mscale;
  return size;
}

void marker_at(const dataset_rec& d, double size, double x, double y, double value) {
  if (!graph_in_window(x, y)) return;
  g_move(graph_fx(x), graph_fy(y));
  g_marker_value(d.marker, size, value);
}

void dataset_markers(const dataset_rec& d) {
  double size = marker_size(d);
  if (d.bigfile) {
    stream_points(d, [&](double x, double y, bool missing, int) {
      if (!missing) marker_at(d, size, x, y, 1);
    });
    return;
  }
  if (!dataset_has_points(d)) return;
  for (int j = 0; j < d.np; ++j)
    if (!d.miss[j]) marker_at(d, size, d.xv[j], d.yv[j], marker_value(d, j));
}

// ---- Error bars ----

// One side's error bar setting: none, per point from a dataset's y values,
// one length for every point, or a percentage of the point's own value.
struct error_spec {
  enum kind_t { none, dataset, length, percent } kind = none;
  int n = 0;
  double value = 0;
};

error_spec decode_spec(const char* text) {
  error_spec s;
  std::string_view t(text);
  if (t.empty()) return s;
  if (t[0] == 'D') {
    s.kind = error_spec::dataset;
    s.n = checked_int(data_value(t.substr(1)), "Error bar dataset");
    return s;
  }
  s.value = data_value(t);
  s.kind = t.find('%') != std::string_view::npos ? error_spec::percent : error_spec::length;
  return s;
}

// A dataset an error bar setting names must exist with points; reported otherwise.
bool spec_dataset_ok(const error_spec& s) {
  if (s.kind != error_spec::dataset) return true;
  const dataset_rec* d = s.n >= 1 && s.n <= max_datasets ? graph.datasets[s.n] : nullptr;
  if (!d) {
    msg_printf("Dataset %d doesn't exist at all\n", s.n);
    return false;
  }
  if (!dataset_has_points(*d)) {
    msg_printf("Dataset %d doesn't exist\n", s.n);
    return false;
  }
  return true;
}

// The bar length of point j whose own value is own; false for no bar.
bool spec_length(const error_spec& s, int j, double own, double& len) {
  switch (s.kind) {
    case error_spec::none: return false;
    case error_spec::length: len = s.value; return true;
    case error_spec::percent: len = own * s.value / 100; return true;
    case error_spec::dataset: {
      const dataset_rec& d = *graph.datasets[s.n];
      if (j >= d.np || d.miss[j]) return false;
      len = d.yv[j];
      return true;
    }
  }
  return false;
}

void vertical_bar(double x, double y, double end, double w) {
  double px = graph_fx(x), pe = graph_fy(end);
  g_move(px, graph_fy(y));
  g_line(px, pe);
  g_move(px - w / 2, pe);
  g_line(px + w / 2, pe);
}

void horizontal_bar(double x, double y, double end, double w) {
  double py = graph_fy(y), pe = graph_fx(end);
  g_move(graph_fx(x), py);
  g_line(pe, py);
  g_move(pe, py - w / 2);
  g_line(pe, py + w / 2);
}

struct bar_pair {
  error_spec first, second;  // up and down, or left and right
  double width;
};

void vertical_bars_at(const bar_pair& b, double x, double y, int j) {
  if (!graph_in_window(x, y)) return;
  double len = 0;
  if (spec_length(b.first, j, y, len)) vertical_bar(x, y, y + len, b.width);
  if (spec_length(b.second, j, y, len)) vertical_bar(x, y, y - len, b.width);
}

void horizontal_bars_at(const bar_pair& b, double x, double y, int j) {
  if (!graph_in_window(x, y)) return;
  double len = 0;
  if (spec_length(b.first, j, x, len)) horizontal_bar(x, y, x - len, b.width);
  if (spec_length(b.second, j, x, len)) horizontal_bar(x, y, x + len, b.width);
}

double cap_width(double& stored) {
  if (stored == 0) {
    double h = 0;
    g_get_hei(h);
    stored = h * cap_share_of_height;
  }
  return stored;
}

// One kind of bar for every dataset that asks for it; false when a "Dn" ended the pass.
template <class At>
bool error_pass(const pen& p, bool vertical, At at) {
  for (int n = 1; n <= graph.ndata; ++n) {
    dataset_rec* d = graph.datasets[n];
    if (!d) continue;
    const char* first = vertical ? d->errup : d->herrleft;
    const char* second = vertical ? d->errdown : d->herrright;
    if (!first[0] && !second[0]) continue;
    graph.drawn = true;
    bar_pair b{decode_spec(first), decode_spec(second),
               cap_width(vertical ? d->errwidth : d->herrwidth)};
    if (!spec_dataset_ok(b.first) || !spec_dataset_ok(b.second)) return false;
    p.set_for(*d);
    dataset_window scope(*d);
    if (d->bigfile) {
      // Streamed points get vertical bars only.
      if (vertical)
        stream_points(*d, [&](double x, double y, bool missing, int j) {
          if (!missing) at(b, x, y, j);
        });
    } else if (dataset_has_points(*d)) {
      for (int j = 0; j < d->np; ++j)
        if (!d->miss[j]) at(b, d->xv[j], d->yv[j], j);
    }
    g_flush();
  }
  return true;
}

}  // namespace

double graph_fx(double x) {
  const data_window& w = graph.graph_win;
  return map_value(x, w.xmin, w.xmax, axis_is_log(axis_x), graph.xorig, graph.xlength);
}

double graph_fy(double y) {
  const data_window& w = graph.graph_win;
  return map_value(y, w.ymin, w.ymax, axis_is_log(axis_y), graph.yorig, graph.ylength);
}

double graph_xg(double value) {
  const graph_window_copy& c = graph_last_window;
  return map_value(value, c.wxmin, c.wxmax, axis_is_log(axis_x), c.x1, c.x2 - c.x1);
}

double graph_yg(double value) {
  const graph_window_copy& c = graph_last_window;
  return map_value(value, c.wymin, c.wymax, axis_is_log(axis_y), c.y1, c.y2 - c.y1);
}

bool graph_in_window(double x, double y) {
  const data_window& w = graph.graph_win;
  return x >= w.xmin && x <= w.xmax && y >= w.ymin && y <= w.ymax;
}

dataset_window::dataset_window(const dataset_rec& d) : saved_(graph.graph_win) {
  data_window& w = graph.graph_win;
  if (d.xmax > d.xmin) {
    w.xmin = d.xmin;
    w.xmax = d.xmax;
    if (axis_is_log(axis_x)) graph_window_for_log(w.xmin, w.xmax);
  }
  if (d.ymax > d.ymin) {
    w.ymin = d.ymin;
    w.ymax = d.ymax;
    if (axis_is_log(axis_y)) graph_window_for_log(w.ymin, w.ymax);
  }
}

dataset_window::~dataset_window() { graph.graph_win = saved_; }

line_tracer::line_tracer() : xlog_(axis_is_log(axis_x)), ylog_(axis_is_log(axis_y)) {
  const data_window& w = graph.graph_win;
  wx1_ = window_end(w.xmin, xlog_);
  wx2_ = window_end(w.xmax, xlog_);
  wy1_ = window_end(w.ymin, ylog_);
  wy2_ = window_end(w.ymax, ylog_);
}

void line_tracer::segment(double x1, double y1, double x2, double y2) {
  // Clipping works in axis units, so that a cut point lies on the straight
  // line the page shows, on logarithmic axes too.
  double p1[2], p2[2];
  if (!axis_units(x1, xlog_, p1[0]) || !axis_units(y1, ylog_, p1[1])) return;
  if (!axis_units(x2, xlog_, p2[0]) || !axis_units(y2, ylog_, p2[1])) return;
  if (!clip_edge(p1, p2, 0, wx2_, true) || !clip_edge(p1, p2, 1, wy2_, true) ||
      !clip_edge(p1, p2, 0, wx1_, false) || !clip_edge(p1, p2, 1, wy1_, false))
    return;
  // The device counts the move and every line of a path.
  bool path_full = path_segments_ + 2 >= settings.max_path;
  if (!has_last_ || p1[0] != last_x_ || p1[1] != last_y_ || path_full) {
    if (!has_last_) fresh_path();
    path_segments_ = 0;
    g_move(page_of(p1[0], wx1_, wx2_, graph.xorig, graph.xlength),
           page_of(p1[1], wy1_, wy2_, graph.yorig, graph.ylength));
  }
  ++path_segments_;
  g_line(page_of(p2[0], wx1_, wx2_, graph.xorig, graph.xlength),
         page_of(p2[1], wy1_, wy2_, graph.yorig, graph.ylength));
  has_last_ = true;
  last_x_ = p2[0];
  last_y_ = p2[1];
}

void remove_missing(dataset_rec& d) {
  if (!dataset_has_points(d)) return;
  int kept = 0;
  for (int j = 0; j < d.np; ++j) {
    if (d.miss[j]) continue;
    d.xv[kept] = d.xv[j];
    d.yv[kept] = d.yv[j];
    d.miss[kept] = 0;
    ++kept;
  }
  d.np = kept;
}

void draw_lines() {
  g_gsave();
  pen p = pen::current();
  for (int n = 1; n <= graph.ndata; ++n) {
    dataset_rec* d = graph.datasets[n];
    if (!d || !draws_lines(*d)) continue;
    p.set_for(*d);
    if (d->lstyle[0]) g_set_line_style(d->lstyle);
    dataset_window scope(*d);
    graph.drawn = true;
    dataset_lines(*d);
  }
  g_grestore();
}

void draw_markers() {
  g_gsave();
  pen p = pen::current();
  for (int n = 1; n <= graph.ndata; ++n) {
    dataset_rec* d = graph.datasets[n];
    if (!d || d->marker == 0) continue;
    p.set_for(*d);
    dataset_window scope(*d);
    graph.drawn = true;
    dataset_markers(*d);
  }
  fresh_path();
  g_grestore();
}

void draw_error_bars() {
  g_gsave();
  pen p = pen::current();
  if (error_pass(p, true, vertical_bars_at)) error_pass(p, false, horizontal_bars_at);
  g_grestore();
}
