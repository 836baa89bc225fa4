#include "graph/graph_axis.h"

#include "graph/graph_state.h"

void draw_axis(axis_rec& axis) { (void)axis; }
