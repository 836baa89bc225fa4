#include "graph/graph_autoscale.h"

#include <cmath>

#include "base/messages.h"
#include "graph/graph_state.h"

namespace {

// Quotients this close to a whole number count as a multiple of the step,
// so that decimal data such as 0.3 on a step of 0.05 are not taken as off-step.
constexpr double multiple_tolerance = 1e-9;

// The range a direction without spread gets.
constexpr double made_up_min = 0, made_up_log_min = 1, made_up_max = 10;

// The round step for a range r: 1, 2, 5 or 10 times a power of ten, near r / 10.
double round_step(double r) {
  double c = r / 10;
  double power = std::pow(10.0, std::floor(std::log10(c)));
  double g = c / power;
  double f = g > 5 ? 10 : g > 2 ? 5 : g <= 1 ? 1 : 2;
  return f * power;
}

// True when q is within tolerance of a whole number, which goes to whole.
bool near_whole(double q, double& whole) {
  whole = std::round(q);
  return std::fabs(q - whole) < multiple_tolerance;
}

struct direction {
  double& wmin;
  double& wmax;
  axis_rec& axis;    // X or Y: the one datasets are mapped through
  axis_rec& second;  // X2 or Y2
};

// Steps 1 to 3 of one direction: data range, round widening, MIN and MAX.
void scale_direction(direction d, double data_min, double data_max) {
  d.wmin = data_min;
  d.wmax = data_max;
  if (!d.axis.log) nice_range(d.wmin, d.wmax);
  if (d.axis.min_set) d.wmin = d.axis.min;
  d.axis.min = d.wmin;
  if (!d.second.min_set) d.second.min = d.wmin;
  if (d.axis.max_set) d.wmax = d.axis.max;
  d.axis.max = d.wmax;
  if (!d.second.max_set) d.second.max = d.wmax;
}

bool has_spread(const direction& d) {
  return std::isfinite(d.wmin) && std::isfinite(d.wmax) && d.wmin < d.wmax;
}

// The made-up range goes to the window and to every axis end the script left open.
void make_up_range(direction d) {
  d.wmin = d.axis.log ? made_up_log_min : made_up_min;
  d.wmax = made_up_max;
  if (!d.axis.min_set) d.axis.min = d.wmin;
  if (!d.axis.max_set) d.axis.max = d.wmax;
  if (!d.second.min_set) d.second.min = d.wmin;
  if (!d.second.max_set) d.second.max = d.wmax;
}

}  // namespace

void nice_range(double& min, double& max) {
  if (max < min) {
    min = 10;
    max = 100;
    return;
  }
  if (max == min) return;
  double h = round_step(max - min);
  double whole = 0;
  min = near_whole(min / h, whole) ? (whole - 1) * h : std::floor(min / h) * h;
  max = near_whole(max / h, whole) ? (whole + 1) * h : (std::floor(max / h) + 1) * h;
}

void graph_window_for_log(double& wmin, double& wmax) {
  // Positions on a logarithmic axis exist only above 0; its axis starts at 1
  // and ends at 10 where the range gives nothing better.
  if (wmin <= 0) wmin = made_up_log_min;
  if (wmax <= 0) wmax = made_up_max;
  if (wmax <= wmin) wmax = wmin * 10;
}

void graph_autoscale() {
  const data_window& r = graph.data_range;
  data_window& w = graph.graph_win;
  direction x{w.xmin, w.xmax, graph.graph_axis[axis_x], graph.graph_axis[axis_x2]};
  direction y{w.ymin, w.ymax, graph.graph_axis[axis_y], graph.graph_axis[axis_y2]};
  scale_direction(x, r.xmin, r.xmax);
  scale_direction(y, r.ymin, r.ymax);
  bool x_spread = has_spread(x), y_spread = has_spread(y);
  if (!x_spread || !y_spread)
    msg_printf("Warning no data (or no spread) and no min,max so making up range\n");
  if (!x_spread) make_up_range(x);
  if (!y_spread) make_up_range(y);
  if (x.axis.log) graph_window_for_log(w.xmin, w.xmax);
  if (y.axis.log) graph_window_for_log(w.ymin, w.ymax);
}
