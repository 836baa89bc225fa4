#include "graph/graph_axis.h"

#include <algorithm>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <string_view>
#include <vector>

#include "base/int_conversion.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "graphics/ps_limits.h"
#include "text/text_draw.h"

namespace {

// Justifications of the labels and titles.
constexpr int just_centre_baseline = 0x110;
constexpr int just_right_centre = 0x21;
constexpr int just_left_centre = 0x01;
constexpr int just_top_centre = 0x12;
constexpr int just_bottom_centre = 0x10;

// Label values this close to 0, in tick distances, print as 0.
constexpr double zero_label_fraction = 1e-5;
// Places of a linear axis run to last plus this share of a step.
constexpr double place_tolerance = 1.0 / 50;
// Range ends and the last subtick are taken within this share of a step.
constexpr double end_tolerance = 1.0 / 100;
// A decade is labelled by its 2 and 5 once it is this many base heights long,
// by every digit once it is this long.
constexpr double log_25_decade = 4.5;
constexpr double log_all_decade = 22;
// Fewer decades than this get small digits between the powers of ten.
constexpr double few_decades_limit = 5;
// An axis title without DIST stands this share of the label height clear of
// the labels and ticks.
constexpr double title_gap = 0.5;

// log10 of a positive value, a hair above so that exact powers of ten fall
// on their own decade.
double decade_of(double v) { return std::floor(std::log10(v) + 1e-10); }

// The multiple of step at or below v, a hair generous so that a value on a
// multiple, divided with rounding noise, stays on it.
double multiple_below(double v, double step) { return std::floor(v / step + 1e-9) * step; }

// The unit of t's decade and t's leading digit in it.
double decade_unit(double t) { return std::pow(10.0, std::floor(std::log10(t) + 0.0001)); }
double leading_digit(double t, double u) { return std::floor(t / u + 0.0001); }

// The step of 1, 2, 5 or 10 times a power of ten for a range r.
double auto_step(double r) {
  double c = std::fabs(r) / 10;
  double k = std::floor(std::log10(c));
  double p = std::pow(10.0, k);
  double f = c / p;
  double factor = f > 5 ? 10 : f > 2 ? 5 : f <= 1 ? 1 : 2;
  return factor * p;
}

// Where the axis lies on the page and how its values map onto it.
struct axis_frame {
  double ox = 0, oy = 0;
  bool horizontal = true;
  bool log = false;
  double lo = 0, hi = 1, length = 0;

  double distance(double v) const {
    double a = lo, b = hi;
    if (log) {
      v = std::log10(v);
      a = std::log10(a);
      b = std::log10(b);
    }
    if (b == a) return 0;
    return (v - a) / (b - a) * length;
  }
  // The page point at distance along the axis and off across it (up for a
  // horizontal axis, to the right for a vertical one).
  void point(double along, double off, double& x, double& y) const {
    x = ox + (horizontal ? along : off);
    y = oy + (horizontal ? off : along);
  }
  void mark(double v, double len) const {
    double x, y;
    point(distance(v), 0, x, y);
    g_move(x, y);
    point(distance(v), len, x, y);
    g_line(x, y);
  }
};

axis_frame frame_of(const axis_rec& a) {
  axis_frame f;
  g_get_xy(f.ox, f.oy);
  f.horizontal = a.type == axis_x || a.type == axis_x2;
  f.log = a.log;
  f.lo = a.min;
  f.hi = a.max;
  f.length = a.length;
  return f;
}

void set_style(uint32_t color, double lwidth, const char* lstyle) {
  g_set_color(color);
  g_set_line_width(lwidth);
  if (lstyle[0] != '\0') g_set_line_style(lstyle);
}

void draw_side(const axis_rec& a, const axis_frame& f) {
  g_gsave();
  set_style(a.side_color, a.side_lwidth, a.side_lstyle);
  if (!a.side_off) {
    g_set_line_cap(1);
    double x, y;
    g_move(f.ox, f.oy);
    f.point(f.length, 0, x, y);
    g_line(x, y);
  }
  g_grestore();
}

bool add_place(axis_rec& a, double v) {
  if (a.nplaces >= max_axis_labels) {
    msg_printf("Too many places\n");
    return false;
  }
  a.places[++a.nplaces] = v;
  return true;
}

// Calls visit(t, is_decade) for every decade unit from first to last.
template <class F>
void walk_log_units(double first, double last, F visit) {
  double t = first;
  while (std::isfinite(t)) {
    double u = decade_unit(t);
    if (t > last + u * end_tolerance) break;
    if (!visit(t, u)) return;
    t += u;
  }
}

bool log_places(axis_rec& a) {
  double first, last;
  log_range(a.min, a.max, first, last);
  double decades = std::log10(a.max) - std::log10(a.min);
  double decade_length = decades != 0 ? a.length / decades : 0;
  a.log_25 = decade_length > log_25_decade * a.base;
  a.log_all = decade_length > log_all_decade * a.base;
  if (a.nplaces > 0) return true;
  bool ok = true;
  walk_log_units(first, last, [&](double t, double u) {
    double d = leading_digit(t, u);
    if (is_decade(t) || a.log_all || (a.log_25 && (d == 2 || d == 5))) ok = add_place(a, t);
    return ok;
  });
  return ok;
}

double requested_step(const axis_rec& a) {
  double s = 0;
  if (a.nticks > 0) s = (a.max - a.min) / a.nticks;
  if (a.dticks != 0) s = a.dticks;
  // A reversed range or a negative distance leaves the step to the range.
  if (!(s > 0)) return 0;
  if ((a.max - a.min) / s > max_tick_intervals) {
    msg_printf("too many ticks \n");
    s = 0;
  }
  return s;
}

bool linear_places(axis_rec& a, double& s) {
  s = requested_step(a);
  double first, last;
  tick_step(s, a.min, a.max, first, last);
  if (a.nplaces > 0) return true;
  if (a.nofirst) first += s;
  if (a.nolast) last -= s;
  if (!(s > 0)) return add_place(a, first);
  for (int i = 0;; ++i) {
    double t = first + i * s;
    if (t > last + s * place_tolerance) break;
    if (!add_place(a, t)) return false;
  }
  return true;
}

// The subtick distance: NSUBTICKS or DSUBTICKS, else half a tick.
double subtick_step(const axis_rec& a, double s) {
  double step = 0;
  if (a.nsubticks > 0) step = s / (a.nsubticks + 1.0);
  if (a.dsubticks != 0) step = a.dsubticks;
  if (step == 0) step = s / 2;
  if ((a.max - a.min) / step > max_subtick_intervals) {
    msg_printf("too many subticks \n");
    step = s;
  }
  return step;
}

void draw_subticks(const axis_rec& a, const axis_frame& f, double s, double sl) {
  std::vector<double> places = subtick_places(a, s);
  if (a.subticks_off) return;
  set_style(a.subticks_color, a.subticks_lwidth, a.subticks_lstyle);
  for (double t : places) f.mark(t, sl);
}

void draw_ticks(const axis_rec& a, const axis_frame& f, double tl, double sl) {
  if (a.ticks_off) return;
  if (!a.log) {
    set_style(a.ticks_color, a.ticks_lwidth, a.ticks_lstyle);
    for (int i = 1; i <= a.nplaces; ++i) f.mark(a.places[i], tl);
    return;
  }
  double min = a.min, max = a.max, first, last;
  log_range(min, max, first, last);
  walk_log_units(first, last, [&](double t, double) {
    if (is_decade(t)) {
      set_style(a.ticks_color, a.ticks_lwidth, a.ticks_lstyle);
      f.mark(t, tl);
    } else {
      set_style(a.subticks_color, a.subticks_lwidth, a.subticks_lstyle);
      f.mark(t, sl);
    }
    return true;
  });
}

struct label_box {
  double xmin = 0, xmax = 0, ymax = 0, ymin = 0;
};

// The first or last label of a vertical axis, which the band leaves out:
// where it lies along the axis and how far it reaches across.
struct end_label {
  bool drawn = false;
  double from = 0, to = 0;  // along the axis
  double edge = 0;          // across, signed like the band
};

// The labels with their boxes; the edge of the band they take away from the
// axis, for the title.
struct label_layout {
  double distance = 0;  // C: from the axis to the labels
  double height = 0;    // e
  double band = 0;      // across the axis, signed like the frame's offsets
  double ticks = 0;     // how far the ticks reach outside the graph, signed alike
  end_label ends[2];    // first and last labels of Y and Y2
};

// A place a log axis cannot show: its label is not drawn, once per line.
void report_log_place(double place) {
  if (number_report_due())
    msg_printf("Place {%g} of a LOG axis is not positive, not drawn \n", place);
}

int label_count(const axis_rec& a) { return std::min(a.nnames, a.nplaces); }

bool has_text(const char* text) { return text != nullptr && text[0] != '\0'; }

void draw_labels(const axis_rec& a, const axis_frame& f, label_layout& lay) {
  set_style(a.labels_color, a.labels_lwidth, a.labels_lstyle);
  g_set_font(a.font);
  g_set_hei(lay.height);
  int n = label_count(a);
  std::vector<label_box> boxes(static_cast<size_t>(n) + 1);
  double deepest = 0;
  for (int i = 1; i <= n; ++i) {
    if (!has_text(a.names[i])) continue;
    label_box& b = boxes[static_cast<size_t>(i)];
    text_measure(a.names[i], b.xmin, b.xmax, b.ymax, b.ymin);
    deepest = std::max(deepest, -b.ymin);
  }
  double c = lay.distance, e = lay.height;
  for (int i = 1; i <= n; ++i) {
    if (a.log && !(a.places[i] > 0)) {
      report_log_place(a.places[i]);
      continue;
    }
    if (!has_text(a.names[i])) continue;
    const label_box& b = boxes[static_cast<size_t>(i)];
    double along = f.distance(a.places[i]) + a.shift;
    double off = 0;
    int just = 0;
    bool counts = true;
    switch (a.type) {
      case axis_x:
        off = -(c + 0.7 * e);
        just = just_centre_baseline;
        lay.band = std::min(lay.band, off + b.ymin);
        break;
      case axis_x2:
        off = c + deepest;
        just = just_centre_baseline;
        lay.band = std::max(lay.band, off + b.ymax);
        break;
      case axis_y:
        off = -c;
        just = just_right_centre;
        counts = i != 1 && i != n;
        if (counts) lay.band = std::min(lay.band, off - (b.xmax - b.xmin));
        break;
      default:
        off = c;
        just = just_left_centre;
        counts = i != 1 && i != n;
        if (counts) lay.band = std::max(lay.band, off + (b.xmax - b.xmin));
        break;
    }
    double x, y;
    f.point(along, off, x, y);
    g_move(x, y);
    // A place the axis cannot show (not positive on a log axis) has no
    // position: the move reported it, and the label must not land elsewhere.
    if (!ps_numbers_ok({x, y})) continue;
    if (!counts) {
      double half = (b.ymax - b.ymin) / 2;
      double width = b.xmax - b.xmin;
      lay.ends[i == 1 ? 0 : 1] = {true, along - half, along + half,
                                  a.type == axis_y ? off - width : off + width};
    }
    label_box again;
    text_measure(a.names[i], again.xmin, again.xmax, again.ymax, again.ymin);
    text_draw_measured(just);
  }
}

// The sign of offsets away from the graph: down and left from X and Y, up
// and right from X2 and Y2.
double outward(const axis_rec& a) { return a.type == axis_x || a.type == axis_y ? -1 : 1; }

// Of two offsets, the one further out on the side sign points to.
double outer(double a, double b, double sign) { return sign < 0 ? std::min(a, b) : std::max(a, b); }

// How far the ticks and subticks reach outside the graph, signed like the band.
double ticks_reach(const axis_rec& a, double tl, double sl) {
  double sign = outward(a), reach = 0;
  if (!a.ticks_off) {
    reach = outer(reach, tl, sign);
    if (a.log) reach = outer(reach, sl, sign);
  }
  if (!a.log && !a.subticks_off) reach = outer(reach, sl, sign);
  return reach;
}

// The edge a title placed without DIST keeps its gap from: the label band,
// the ticks, and the first and last labels of a vertical axis where the
// title, centred at middle, runs beside them.
double title_clear_edge(const axis_rec& a, const label_layout& lay, double middle, double gap) {
  double sign = outward(a);
  double edge = outer(lay.band, lay.ticks, sign);
  if (a.type == axis_x || a.type == axis_x2) return edge;
  label_box t;
  text_measure(a.title, t.xmin, t.xmax, t.ymax, t.ymin);
  double reach = (t.xmax - t.xmin) / 2 + gap;
  for (const end_label& end : lay.ends) {
    if (end.drawn && end.from < middle + reach && end.to > middle - reach)
      edge = outer(edge, end.edge, sign);
  }
  return edge;
}

void draw_title(const axis_rec& a, const axis_frame& f, const label_layout& lay) {
  if (a.title == nullptr || a.title_off) return;
  g_gsave();
  g_set_hei(a.title_hei != 0 ? a.title_hei : 1.3 * lay.height);
  g_set_color(a.title_color);
  g_set_font(a.title_font);
  double x, y;
  double middle = f.length / 2;
  double edge = lay.band, dist = a.title_dist;
  if (std::isnan(dist)) {
    dist = title_gap * lay.height;
    edge = title_clear_edge(a, lay, middle, dist);
  }
  f.point(middle, edge + outward(a) * dist, x, y);
  int just = 0;
  double angle = 0;
  switch (a.type) {
    case axis_x: just = just_top_centre; break;
    case axis_x2: just = just_bottom_centre; break;
    case axis_y:
      just = just_bottom_centre;
      angle = 90;
      break;
    default:
      just = a.title_rot ? just_bottom_centre : just_top_centre;
      angle = a.title_rot ? -90 : 90;
      break;
  }
  g_move(x, y);
  if (angle != 0) g_rotate(angle);
  g_text(a.title, 0, just);
  g_grestore();
}

}  // namespace

void tick_step(double& s, double& min, double& max, double& first, double& last) {
  double r = max - min;
  if (r == 0) {
    msg_printf("Axis range error min=%g max=%g \n", min, max);
    max = min + 10;
    r = 10;
  }
  if (s == 0) s = auto_step(r);
  double slack = std::fabs(r) / 1000;
  double below_min = multiple_below(min, s);
  first = min - below_min > slack ? below_min + s : min;
  double below_max = multiple_below(max, s);
  last = max - below_max > slack ? below_max : max;
}

void log_range(double& min, double& max, double& first, double& last) {
  if (min <= 0) {
    msg_printf("FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n");
    min = 1;
  }
  if (max <= 0) max = 10;
  double u = std::pow(10.0, decade_of(min));
  first = u;
  if (!is_decade(min)) {
    first = u + multiple_below(min, u);
    if (first > min + u - u * end_tolerance) first -= u;
  }
  last = max;
  if (!is_decade(max)) {
    double v = std::pow(10.0, decade_of(max));
    last = multiple_below(max, v);
  }
}

bool is_decade(double v) {
  double l = std::log10(v);
  return std::fabs(l - std::round(l)) < 0.001;
}

std::vector<double> subtick_places(const axis_rec& axis, double s) {
  std::vector<double> places;
  double step = std::fabs(subtick_step(axis, s));
  if (!(step > 0)) return places;
  double first = std::ceil(axis.min / step - 1e-9) * step;
  // Counted, so that a step too small to move t cannot loop for ever.
  for (int i = 0; i <= max_subtick_intervals + 1; ++i) {
    double t = first + i * step;
    if (t > axis.max + step * end_tolerance) break;
    places.push_back(t);
  }
  return places;
}

bool axis_places(axis_rec& axis, double& s) {
  s = 0;
  if (axis.log) return log_places(axis);
  return linear_places(axis, s);
}

std::string linear_label(double v, double s, int dpoints) {
  if (std::fabs(v) < zero_label_fraction * std::fabs(s)) v = 0;
  if (v == 0) v = 0;  // no "-0"
  char buffer[64];
  if (dpoints > 0) {
    // Decimals past the cut of a label cannot show.
    int decimals = std::min(dpoints, static_cast<int>(max_label_chars));
    std::snprintf(buffer, sizeof buffer, "%.*f", decimals, v);
    return std::string(buffer).substr(0, max_label_chars);
  }
  double m = std::fabs(v);
  bool fixed = v == 0 || (m > 1e-5 && m < 1e6);
  std::snprintf(buffer, sizeof buffer, fixed ? "%f" : "%e", v);
  std::string text = buffer;
  if (!fixed) {
    size_t e = text.find('e');
    size_t end = e;
    while (end > 0 && text[end - 1] == '0') --end;
    text.erase(end, e - end);
  } else {
    text.erase(0, text.find_first_not_of(' '));
    size_t point = text.find('.');
    if (point != std::string::npos) {
      size_t keep = std::floor(s) != s ? point + 2 : point;
      size_t end = text.find_last_not_of('0') + 1;
      end = std::max(end, std::min(keep, text.size()));
      if (end == point + 1) end = point;
      text.erase(end);
    }
  }
  return text.substr(0, max_label_chars);
}

std::string log_label(double t, bool few_decades, double height) {
  // A place that is not positive (or not finite) lies on no log axis.
  if (!(t > 0 && std::isfinite(t))) return {};
  char buffer[64];
  if (is_decade(t)) {
    std::snprintf(buffer, sizeof buffer, "10\\sup {%d}",
                  checked_int(std::floor(std::log10(t) + 0.5), "Label exponent"));
    return buffer;
  }
  if (!few_decades) return {};
  int digit = checked_int(leading_digit(t, decade_unit(t)), "Label digit");
  std::snprintf(buffer, sizeof buffer, "{\\sethei{%g}%d}", 0.7 * height, digit);
  return buffer;
}

void axis_label_texts(axis_rec& axis, double s, double height) {
  if (axis.nnames > 0) return;
  bool few = axis.log && std::log10(axis.max) - std::log10(axis.min) < few_decades_limit;
  for (int i = 1; i <= axis.nplaces; ++i) {
    std::string text = axis.log ? log_label(axis.places[i], few, height)
                                : linear_label(axis.places[i], s, axis.dpoints);
    axis.names[i] = mem_strdup(text.c_str());
  }
  axis.nnames = axis.nplaces;
}

void draw_axis(axis_rec& axis) {
  bool debug = settings.debug_flags & debug_device;
  if (debug) msg_printf("BEGIN AXIS  =====\n");
  if (axis.off) return;
  axis_frame f = frame_of(axis);
  draw_side(axis, f);
  double s = 0;
  if (!axis_places(axis, s)) return;
  f.lo = axis.min;
  f.hi = axis.max;
  g_gsave();
  double tl = axis.ticks_length != 0 ? axis.ticks_length : axis.base / 5;
  double sl = axis.subticks_length != 0 ? axis.subticks_length : tl / 2;
  if (axis.type == axis_x2 || axis.type == axis_y2) {
    tl = -tl;
    sl = -sl;
  }
  if (!axis.log) draw_subticks(axis, f, s, sl);
  draw_ticks(axis, f, tl, sl);
  g_grestore();

  label_layout lay;
  lay.height = axis.hei != 0 ? axis.hei : axis.base;
  lay.distance = (tl < 0 ? -tl : 0) + 0.5 * lay.height;
  if (axis.labels_dist != 0) lay.distance = axis.labels_dist;
  lay.ticks = ticks_reach(axis, tl, sl);
  double e = lay.height;
  switch (axis.type) {
    case axis_x: lay.band = -(lay.distance + 0.3 * e); break;
    case axis_x2: lay.band = lay.distance + 0.3 * e; break;
    case axis_y: lay.band = -0.3 * e; break;
    default: lay.band = 0.3 * e; break;
  }
  axis_label_texts(axis, s, e);
  if (!axis.labels_off) {
    g_gsave();
    draw_labels(axis, f, lay);
    g_grestore();
  }
  draw_title(axis, f, lay);
  g_move(f.ox, f.oy);
  if (debug) msg_printf("END AXIS  ===== \n");
}
