// Datasets on the page: the mapping of data values through the graph window
// onto the axes, lines clipped to the window, markers and error bars.
#ifndef VUX_GRAPH_GRAPH_PLOT_H
#define VUX_GRAPH_GRAPH_PLOT_H

#include "graph/graph_state.h"

// Page x of data value x through graph_win onto axis X, logarithmic when X
// is. A value a logarithmic axis cannot show (0 or less) lies at the axis
// start; a window without width maps everything there too.
double graph_fx(double x);
// The same for y through axis Y.
double graph_fy(double y);

// XGRAPH and YGRAPH: the page coordinate of a data value on the last graph
// drawn, mapped as graph_fx and graph_fy map it (0 before any graph).
double graph_xg(double value);
double graph_yg(double value);

// True when (x, y) lies in graph_win, its edges included.
bool graph_in_window(double x, double y);

// While it lives, the dataset's own window (where its max > min) replaces
// the x part and the y part of graph_win; the graph window comes back after.
class dataset_window {
 public:
  explicit dataset_window(const dataset_rec& d);
  ~dataset_window();
  dataset_window(const dataset_window&) = delete;
  dataset_window& operator=(const dataset_window&) = delete;

 private:
  data_window saved_;
};

// Lines through graph_win made of segments, each clipped to the window
// (right, top, left, bottom edge in turn). A segment that starts where the
// last one ended continues its line, so a dataset is one connected path
// wherever it stays inside. The window is read when the tracer is made.
// A long line starts a new path before the device's path limit, so that a
// dataset of many points strokes without complex-path warnings.
class line_tracer {
 public:
  line_tracer();
  void segment(double x1, double y1, double x2, double y2);

 private:
  // Window edges and page frame in axis units (log10 on a logarithmic axis).
  double wx1_, wx2_, wy1_, wy2_;
  bool xlog_, ylog_;
  bool has_last_ = false;
  double last_x_ = 0, last_y_ = 0;
  int path_segments_ = 0;  // segments since the line's last move
};

// Moves the present points of d together, in order, and lowers np.
void remove_missing(dataset_rec& d);

// The three dataset passes of a graph, each in its own saved graphics
// state; every dataset drawn sets graph.drawn.
// Lines of datasets with LINE or a line style (smoothed where asked).
void draw_lines();
// Vertical (ERR...) then horizontal (HERR...) error bars of points inside
// the window; a "Dn" naming a dataset without points ends the pass with
// "Dataset %d doesn't exist at all" or "Dataset %d doesn't exist".
void draw_error_bars();
// Markers at the points inside the window.
void draw_markers();

#endif
