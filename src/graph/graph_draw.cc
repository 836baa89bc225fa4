/*
 * Takes one graph from its record to the page. LET lines are evaluated and autoscaled BIGFILEs
 * read through first, so that their points are in the data range before graph_autoscale and
 * graph_layout run. The dataset passes then draw from the shared graph record, where the line,
 * marker and error bar passes set graph.drawn, which decides whether the user gets a reminder.
 * Points are freed before the axes are drawn, the dataset records only after the key has read
 * them.
 */
#include "graph/graph_draw.h"

#include <cstring>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_autoscale.h"
#include "graph/graph_axis.h"
#include "graph/graph_bars.h"
#include "graph/graph_data.h"
#include "graph/graph_let.h"
#include "graph/graph_plot.h"
#include "graph/graph_state.h"
#include "graph/hooks.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "key/key.h"

namespace {

// Ticks of the axis opposite a grid: too short to see.
constexpr double grid_hidden_ticks = 1e-7;

void step_note(const char* step) {
  if (settings.debug_flags & debug_device)
    msg_printf("graph module %s done line %d \n", step, graph.drawn ? 1 : 0);
}

bool user_stopped() { return graph_hooks.user_abort() != 0; }

// LETs run in stored order, counted from 1, so an expression can read a dataset that an earlier
// LET made.
void evaluate_lets() {
  for (int i = 1; i <= graph.nlet; ++i)
    if (graph.let_text[i]) let_eval(graph.let_text[i]);
}

// AUTOSCALE BIGFILE datasets are read through once so that their points count in the range.
void pre_read_bigfiles() {
  for (int n = 1; n <= graph.ndata; ++n) {
    const dataset_rec* d = graph.datasets[n];
    if (!d || !d->bigfile || !d->autoscale || !bigfile_open(d->bigfile)) continue;
    double x = 0, y = 0;
    bool missing = false;
    while (bigfile_next(x, y, missing)) graph_range_update(x, y, missing);
    // The drawing passes open the same file again and read it from its start.
    bigfile_close();
  }
}

// A grid is ticks across the whole graph; the opposite axis hides its own.
void grid_axis(int a, double across) {
  // a must be axis_x or axis_y: the opposite axis is found two places further on.
  if (!graph.grid[a]) return;
  axis_rec& main = graph.graph_axis[a];
  axis_rec& opposite = graph.graph_axis[a + 2];
  main.ticks_length = main.subticks_length = across;
  opposite.ticks_length = opposite.subticks_length = grid_hidden_ticks;
  main.subticks_off = opposite.subticks_off = true;
}

void draw_frame(double ox, double oy) {
  g_move(ox, oy);
  g_line(ox + graph.xsize, oy);
  g_line(ox + graph.xsize, oy + graph.ysize);
  g_line(ox, oy + graph.ysize);
  g_line(ox, oy);
  g_flush();
}

// Removal closes the gaps in place and renumbers later points. It has to precede the drawing
// passes, which pair a dataset with its MDATA or error bar dataset by point index.
void remove_missing_where_asked() {
  for (int n = 1; n <= graph.ndata; ++n) {
    dataset_rec* d = graph.datasets[n];
    if (d && d->nomiss && d->np > 0) remove_missing(*d);
  }
}

// Later passes paint over earlier ones, so fills lie at the bottom and markers on top. Each pass
// starts from the graph's corner, wherever the one before ended.
void draw_datasets(double ox, double oy) {
  draw_fills();
  g_move(ox, oy);
  draw_bars();
  g_move(ox, oy);
  draw_lines();
  g_move(ox, oy);
  draw_error_bars();
  g_move(ox, oy);
  draw_markers();
}

void remind_to_draw() {
  msg_printf("You must specify in a DN command wether to draw LINES, or MARKERS\n");
  msg_printf("e.g.   D3 LINE    or    D2 MARKER TRIANGLE\n");
}

void draw_axes() {
  for (int a = axis_x; a <= axis_y2; ++a) {
    axis_rec& axis = graph.graph_axis[a];
    // A base of 0 means none was set; the graph's height is taken after graph_draw has adapted it
    // to a narrow graph.
    if (axis.base == 0) axis.base = graph.base_hei;
    axis.length = a == axis_x || a == axis_x2 ? graph.xlength : graph.ylength;
  }
  g_move(graph.xorig, graph.yorig);
  draw_axis(graph.graph_axis[axis_x]);
  if (user_stopped()) return;
  g_move(graph.xorig, graph.yorig);
  draw_axis(graph.graph_axis[axis_y]);
  g_move(graph.xorig, graph.yorig + graph.ylength);
  draw_axis(graph.graph_axis[axis_x2]);
  g_move(graph.xorig + graph.xlength, graph.yorig);
  draw_axis(graph.graph_axis[axis_y2]);
}

void fill_key_entry(key_entry& e, const dataset_rec& d) {
  // The style may fill its array without a closing zero, so strnlen stops at the array's size.
  e.lstyle.assign(d.lstyle, strnlen(d.lstyle, sizeof d.lstyle));
  // A dataset drawn with LINE alone has no style text; without "1" its key row would carry an
  // empty style.
  if (e.lstyle.empty() && d.line) e.lstyle = "1";
  e.color = d.color;
  e.fill = d.keyfill;
  e.marker = d.marker;
  e.msize = d.msize;
  e.lwidth = d.lwidth;
  e.text = d.key;
}

// One key row per dataset with a key text, in dataset order; the table
// refuses rows beyond its capacity with its own message.
int fill_key_table() {
  key_table_clear();
  for (int n = 1; n <= graph.ndata; ++n) {
    const dataset_rec* d = graph.datasets[n];
    if (!d || !d->key) continue;
    key_entry* e = key_table_add();
    if (!e) break;
    fill_key_entry(*e, *d);
  }
  return key_table_count();
}

void draw_key() {
  if (!graph.key_pos[0]) std::strcpy(graph.key_pos, "TR");
  if (graph.key_hei == 0) graph.key_hei = graph.base_hei;
  int count = fill_key_table();
  key_draw(count, graph.key_offx, graph.key_offy, graph.key_pos, graph.key_hei, graph.key_nobox);
  key_table_clear();
}

}  // namespace

void graph_draw() {
  graph.drawn = false;
  // One zero side replaces both: 12 by 0 has the product 0, so g_get_usersize sets width and
  // height.
  if (graph.xsize * graph.ysize == 0) g_get_usersize(graph.xsize, graph.ysize);
  step_note("begin");
  evaluate_lets();
  pre_read_bigfiles();
  step_note("step1 ");
  graph_autoscale();
  step_note("step2 ");
  double ox = 0, oy = 0;
  g_get_xy(ox, oy);
  g_gsave();
  graph_layout();
  key_set_graph_box(graph.xorig, graph.yorig, graph.xorig + graph.xlength,
                    graph.yorig + graph.ylength);
  grid_axis(axis_x, graph.ylength);
  grid_axis(axis_y, graph.xlength);
  // When the graph is narrower than high, the text height follows the width; this must precede
  // g_set_hei and the default marker, axis and key sizes derived from it.
  if (graph.xlength < graph.ylength) graph.base_hei = graph.xlength / base_hei_divisor;
  g_set_hei(graph.base_hei);
  if (!graph.nobox) draw_frame(ox, oy);
  graph_keep_window();
  step_note("step3 ");
  remove_missing_where_asked();
  step_note("step4 ");
  draw_datasets(ox, oy);
  step_note("step5 ");
  // A stop skips the axes and the key but still reaches the cleanup below, which both branches
  // share.
  if (user_stopped()) {
    graph_free_data();
  } else {
    g_move(ox, oy);
    if (!graph.drawn) remind_to_draw();
    graph_free_data();
    draw_axes();
    step_note("step56");
    if (!user_stopped()) {
      g_move(ox, oy);
      draw_key();
    }
  }
  g_move(ox, oy);
  bigfile_close();
  graph_free_datasets();
  g_grestore();
}
