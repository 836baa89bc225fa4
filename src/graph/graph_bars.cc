#include "graph/graph_bars.h"

// Bars and fills come with the work still to come; until then their records
// are read and kept but draw nothing.
void draw_fills() {}
void draw_bars() {}
