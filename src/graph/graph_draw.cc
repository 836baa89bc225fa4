#include "graph/graph_draw.h"

#include <cmath>

#include "graph/graph_data.h"
#include "graph/graph_state.h"

namespace {

// origin + the share of the window that value lies in, times the axis length.
double map_to_axis(double value, double w1, double w2, double origin, double length, bool log) {
  if (log) {
    value = std::log10(value);
    w1 = std::log10(w1);
    w2 = std::log10(w2);
  }
  return origin + (value - w1) / (w2 - w1) * length;
}

}  // namespace

void graph_draw() {
  bigfile_close();
  graph_free_all();
}

double graph_fx(double x) {
  const data_window& w = graph.graph_win;
  return map_to_axis(x, w.xmin, w.xmax, graph.xorig, graph.xlength, graph.graph_axis[axis_x].log);
}

double graph_fy(double y) {
  const data_window& w = graph.graph_win;
  return map_to_axis(y, w.ymin, w.ymax, graph.yorig, graph.ylength, graph.graph_axis[axis_y].log);
}
