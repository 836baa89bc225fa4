/*
 * Owns the memory and the defaults of the one graph record that the other code fills and reads.
 * graph_begin empties it, sets the defaults and builds the template in entry 0, which dataset_new
 * copies for each dataset made later. dataset_alloc_points gives a dataset its arrays, and
 * tmp_grow enlarges the shared value storage. Release has two stages: graph_free_data drops
 * arrays, bars and fills while the dataset records stay, then graph_free_datasets drops the rest.
 * graph_keep_window copies the mapping into graph_last_window, which graph_begin leaves alone.
 */
#include "graph/graph_state.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <string>
#include <type_traits>

#include "base/memory.h"
#include "base/messages.h"
#include "graphics/gstate.h"
#include "text/font_table.h"

// The records are zero-filled blocks and copied whole.
static_assert(std::is_trivially_copyable_v<graph_state>);
static_assert(std::is_trivially_copyable_v<dataset_rec>);
static_assert(std::is_trivially_copyable_v<bar_rec>);
static_assert(std::is_trivially_copyable_v<fill_rec>);

graph_state graph;
graph_window_copy graph_last_window;

namespace {

// What data_range holds before any point was read.
constexpr data_window empty_range = {1e30, -1e30, 1e30, -1e30};
// The DATA storage keeps this many entries spare before it grows.
constexpr int tmp_spare = 20;

// No constructor runs, so all-zero bytes must be a valid start for T: null pointers and counts of
// 0.
template <class T>
T* zeroed_record() {
  return static_cast<T*>(mem_zalloc(sizeof(T)));
}

void free_text(char*& text, const char* tag) {
  mem_free(text, tag);
  text = nullptr;
}

// np keeps its old value, so a null xv, not the count, tells that a dataset holds no data.
void free_points(dataset_rec& d) {
  mem_free(d.xv, "dataset x");
  mem_free(d.yv, "dataset y");
  mem_free(d.miss, "dataset miss");
  d.xv = d.yv = nullptr;
  d.miss = nullptr;
}

void free_axis_texts(axis_rec& a) {
  free_text(a.title, "axis title");
  for (char*& name : a.names) free_text(name, "axis names");
}

void free_tmp() {
  mem_free(graph.tmp_values, "tmp values");
  mem_free(graph.tmp_missing, "tmp missing");
  graph.tmp_values = nullptr;
  graph.tmp_missing = nullptr;
  graph.tmp_capacity = 0;
}

void free_lets() {
  for (char*& text : graph.let_text) free_text(text, "let text");
  graph.nlet = 0;
}

}  // namespace

void graph_reset() {
  graph_free_all();
  for (axis_rec& a : graph.graph_axis) free_axis_texts(a);
  graph = graph_state{};
  graph_last_window = graph_window_copy{};
}

void graph_axis_init() {
  uint32_t colour = 0;
  g_get_color(colour);
  for (int i = axis_x; i <= axis_y2; ++i) {
    axis_rec& a = graph.graph_axis[i];
    // The texts go first, since the assignment below overwrites the pointers to them.
    free_axis_texts(a);
    a = axis_rec{};
    a.type = i;
    a.ticks_color = a.side_color = a.subticks_color = a.labels_color = colour;
    a.side_lwidth = a.ticks_lwidth = a.subticks_lwidth = a.labels_lwidth = -1;
    a.labels_off = i == axis_x2 || i == axis_y2;
    // NaN equals nothing, itself included, so a test for the automatic distance needs isnan, not
    // ==.
    a.title_dist = title_dist_auto;
  }
}

void graph_begin() {
  graph_free_all();
  graph.key_offx = graph.key_offy = graph.key_hei = 0;
  graph.key_pos[0] = '\0';
  graph.key_nobox = false;
  font_free_memory();
  graph.hscale = graph.vscale = default_axis_scale;
  graph.errors_on = true;
  for (bool& grid : graph.grid) grid = false;
  graph_axis_init();
  graph.data_range = empty_range;
  graph.ndata = graph.nfill = graph.nbar = 0;
  graph.nobox = false;
  g_get_usersize(graph.xsize, graph.ysize);
  graph_layout();
  dataset_rec* model = zeroed_record<dataset_rec>();
  model->lwidth = -1;
  graph.datasets[0] = model;
}

void graph_layout() {
  double cx = 0, cy = 0;
  g_get_xy(cx, cy);
  if (graph.hscale == 0) graph.hscale = default_axis_scale;
  if (graph.vscale == 0) graph.vscale = default_axis_scale;
  graph.xlength = graph.xsize * graph.hscale;
  graph.ylength = graph.ysize * graph.vscale;
  // Centres the axes in the area: with xsize 10 and hscale 0.7 the length is 7, so xorig is cx + 5
  // - 3.5 = cx + 1.5.
  graph.xorig = cx + graph.xsize / 2 - graph.xlength / 2;
  graph.yorig = cy + graph.ysize / 2 - graph.ylength / 2;
  graph.base_hei = graph.ylength / base_hei_divisor;
}

int axis_of(std::string_view word) {
  // The two-character names are tested first, as the single letters would also match them.
  if (word.substr(0, 2) == "X2") return axis_x2;
  if (word.substr(0, 2) == "Y2") return axis_y2;
  if (!word.empty() && word[0] == 'X') return axis_x;
  if (!word.empty() && word[0] == 'Y') return axis_y;
  msg_printf("axis type did not match {%s} assuming xaxis \n", std::string(word).c_str());
  return axis_x;
}

bool dataset_number_valid(int n) {
  if (n >= 1 && n <= max_datasets) return true;
  msg_printf("Dataset number %d out of range, expecting 1 to %d \n", n, max_datasets);
  return false;
}

dataset_rec* dataset_new(int n) {
  dataset_rec* d = zeroed_record<dataset_rec>();
  // The whole-record copy brings the template's pointers along; they are cleared below so that two
  // records never own one block.
  if (graph.datasets[0]) *d = *graph.datasets[0];
  d->xv = d->yv = nullptr;
  d->miss = nullptr;
  d->np = 0;
  d->bigfile = nullptr;
  d->key = nullptr;
  graph.datasets[n] = d;
  if (n > graph.ndata) graph.ndata = n;
  return d;
}

dataset_rec* dataset_get(int n) {
  if (graph.datasets[n]) {
    if (n > graph.ndata) graph.ndata = n;
    return graph.datasets[n];
  }
  return dataset_new(n);
}

int dataset_free_number(int k) {
  int found = 0;
  for (int n = 1;; ++n) {
    // With ndata 3 and data in 1 and 3, k = 1 gives 2 and k = 2 gives 4. The bounds are tested
    // before the table is indexed.
    bool free = n > graph.ndata || n > max_datasets || !graph.datasets[n] || !graph.datasets[n]->xv;
    if (free && ++found >= k) return n;
  }
}

void dataset_alloc_points(dataset_rec& d, int np) {
  free_points(d);
  size_t entries = static_cast<size_t>(np) + 1;
  d.xv = static_cast<double*>(mem_zalloc_n(entries, sizeof(double)));
  d.yv = static_cast<double*>(mem_zalloc_n(entries, sizeof(double)));
  d.miss = static_cast<int16_t*>(mem_zalloc_n(entries, sizeof(int16_t)));
  d.np = 0;
}

void graph_range_update(double x, double y, bool missing) {
  if (missing) return;
  data_window& r = graph.data_range;
  // The bounds start inverted, so a first point must set both ends; hence no else before the max
  // tests. A NaN fails each comparison and changes nothing.
  if (x < r.xmin) r.xmin = x;
  if (x > r.xmax) r.xmax = x;
  if (y < r.ymin) r.ymin = y;
  if (y > r.ymax) r.ymax = y;
}

bool tmp_grow(int n, int room) {
  long long need = static_cast<long long>(n) + room;
  if (graph.tmp_values && n < graph.tmp_capacity - tmp_spare && need < graph.tmp_capacity)
    return true;
  // At n = 30 with no room asked, a capacity of 50 becomes 110; n = 10 with room 200 needs 210 and
  // gets 260.
  long long capacity = 2LL * n + 50;
  if (capacity < need + 50) capacity = need + 50;
  // Refusing here, before anything is allocated or freed, leaves the old storage usable.
  if (capacity > INT_MAX / 2) return false;
  auto entries = static_cast<size_t>(capacity);
  auto* values = static_cast<double*>(mem_zalloc_n(entries, sizeof(double)));
  auto* missing = static_cast<int16_t*>(mem_zalloc_n(entries, sizeof(int16_t)));
  if (graph.tmp_values) {
    // Slots 0 to n + 1 are kept, cut to the old capacity so that memcpy stays inside the old
    // arrays.
    size_t keep = static_cast<size_t>(n) + 2;
    if (keep > static_cast<size_t>(graph.tmp_capacity))
      keep = static_cast<size_t>(graph.tmp_capacity);
    std::memcpy(values, graph.tmp_values, keep * sizeof(double));
    std::memcpy(missing, graph.tmp_missing, keep * sizeof(int16_t));
  }
  // Must follow the copy and precede the assignments, because it also nulls the pointers and
  // zeroes the capacity.
  free_tmp();
  graph.tmp_values = values;
  graph.tmp_missing = missing;
  graph.tmp_capacity = static_cast<int>(capacity);
  return true;
}

void graph_free_data() {
  for (dataset_rec* d : graph.datasets)
    if (d) free_points(*d);
  for (bar_rec*& bar : graph.bars) {
    mem_free(bar, "bar record");
    bar = nullptr;
  }
  for (fill_rec*& fill : graph.fills) {
    mem_free(fill, "fill record");
    fill = nullptr;
  }
  graph.nbar = graph.nfill = 0;
  free_tmp();
}

void graph_free_datasets() {
  for (dataset_rec*& d : graph.datasets) {
    if (!d) continue;
    free_points(*d);
    free_text(d->key, "dataset key");
    free_text(d->bigfile, "dataset bigfile");
    mem_free(d, "dataset");
    d = nullptr;
  }
  for (axis_rec& a : graph.graph_axis) free_axis_texts(a);
  free_lets();
}

void graph_free_all() {
  graph_free_data();
  graph_free_datasets();
}

// Call it once graph_win is set and before the layout changes; the copy holds plain numbers, so
// freeing the graph does not affect it.
void graph_keep_window() {
  graph_window_copy& c = graph_last_window;
  c.x1 = graph.xorig;
  c.x2 = graph.xorig + graph.xlength;
  c.y1 = graph.yorig;
  c.y2 = graph.yorig + graph.ylength;
  c.wxmin = graph.graph_win.xmin;
  c.wxmax = graph.graph_win.xmax;
  c.wymin = graph.graph_win.ymin;
  c.wymax = graph.graph_win.ymax;
}
