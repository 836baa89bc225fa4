// LET datasets: points computed from an expression over a range of x, or
// point by point from other datasets.
#ifndef VUX_GRAPH_GRAPH_LET_H
#define VUX_GRAPH_GRAPH_LET_H

// Evaluates one stored LET line and makes or replaces its dataset; every
// point made widens the data range.
void let_eval(const char* text);

#endif
