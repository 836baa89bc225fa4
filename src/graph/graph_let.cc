#include "graph/graph_let.h"

// The LET evaluation comes with the work still to come; until then a LET
// line is kept and makes no dataset.
void let_eval(const char* text) { (void)text; }
