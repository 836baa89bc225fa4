// Drawing of the graph a block described: datasets, bars, fills, axes and
// the key, from the graph record, which it empties.
#ifndef VUX_GRAPH_GRAPH_DRAW_H
#define VUX_GRAPH_GRAPH_DRAW_H

// Draws the graph under construction at the current point (the lower left of
// the graph area), then frees its datasets, texts and records and closes the
// BIGFILE reader.
void graph_draw();

// The page x and y of a data value through graph_win onto axes X and Y
// (through log10 when that axis is logarithmic).
double graph_fx(double x);
double graph_fy(double y);

#endif
