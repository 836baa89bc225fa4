#include "graph/graph_draw.h"

#include "graph/graph_data.h"
#include "graph/graph_state.h"

void graph_draw() {
  bigfile_close();
  graph_free_all();
}
