// Bars and fills of a graph: filled areas under, over and between datasets,
// and bar groups (also in 3-D), drawn through the graph's current window.
#ifndef VUX_GRAPH_GRAPH_BARS_H
#define VUX_GRAPH_GRAPH_BARS_H

// The FILL records in order, under everything else; sets drawn.
void draw_fills();
// The BAR groups in order; sets drawn.
void draw_bars();

#endif
