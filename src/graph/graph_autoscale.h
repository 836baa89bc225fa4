// Scaling a graph's axes to its data: the window that maps data to the axes,
// taken from the data range, widened to round steps and overridden by the
// axes' MIN and MAX.
#ifndef VUX_GRAPH_GRAPH_AUTOSCALE_H
#define VUX_GRAPH_GRAPH_AUTOSCALE_H

// Widens min..max to multiples of a round step (1, 2, 5 or 10 times a power
// of ten, about a tenth of the range); an end already on a multiple moves
// out one step. No data (max < min) gives 10..100; max == min stays.
void nice_range(double& min, double& max);

// Sets graph_win from the data range and the axes, and the ranges of the
// four axes from graph_win where the script gave none. A direction without
// spread is reported ("Warning no data (or no spread) ...") and runs 0 to 10
// (1 to 10 on a logarithmic axis). A logarithmic window never reaches 0 or
// below: it starts at 1 there, as its axis does.
void graph_autoscale();

// Keeps a logarithmic window above 0: a min of 0 or less becomes 1, a max of
// 0 or less 10, and a max not above the min ten times the min.
void graph_window_for_log(double& wmin, double& wmax);

#endif
