// Drawing of the graph a block described: datasets, bars, fills, axes and
// the key, from the graph record, which it empties.
#ifndef VUX_GRAPH_GRAPH_DRAW_H
#define VUX_GRAPH_GRAPH_DRAW_H

// Draws the graph under construction with the lower left of its area at the
// current point: LET datasets, autoscaled axes, the frame, fills, bars,
// lines, error bars, markers, the four axes and the key. Reminds the user
// when no dataset draws anything. Afterwards every dataset, text and record
// of the graph is freed, the BIGFILE reader is closed and the current point
// and graphics state are as they were; the window stays for XGRAPH and YGRAPH.
void graph_draw();

// The page x and y of a data value through graph_win onto axes X and Y
// (through log10 when that axis is logarithmic).
double graph_fx(double x);
double graph_fy(double y);

#endif
