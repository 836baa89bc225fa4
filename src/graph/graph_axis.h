// Axes of a graph: the axis line, ticks and subticks, labels and the title.
#ifndef VUX_GRAPH_GRAPH_AXIS_H
#define VUX_GRAPH_GRAPH_AXIS_H

struct axis_rec;

// Draws one axis with its origin at the current point. The caller has set
// its length, its base height and its range (min, max).
void draw_axis(axis_rec& axis);

#endif
