// The graph under construction: one module-wide record with its axes,
// datasets, bar groups, fills, LET lines and key options, filled line by line
// while a graph block is read and drawn when the block ends. Datasets, bar
// groups and fills are zero-filled blocks of the tagged allocator; their texts
// and arrays are owned by the record that points to them.
#ifndef VUX_GRAPH_GRAPH_STATE_H
#define VUX_GRAPH_GRAPH_STATE_H

#include <cstddef>
#include <cstdint>
#include <limits>
#include <string_view>

// Dataset numbers 1 to 100; entry 0 of the table is the template new datasets copy.
constexpr int max_datasets = 100;
// Bar groups accept dataset numbers up to this.
constexpr int max_bar_dataset = 99;
// BAR, FILL and LET lines one graph keeps; a further line is refused.
constexpr int max_bar_groups = 19;
constexpr int max_fills = 19;
constexpr int max_lets = 19;
// Datasets of one bar group.
constexpr int max_bar_members = 20;
// NAMES and PLACES entries one axis keeps.
constexpr int max_axis_labels = 49;
// Datasets one DATA line fills.
constexpr int max_data_slots = 58;
// Short texts (line styles, error bar settings): 8 characters and the zero.
constexpr size_t short_text_size = 9;
// The key position code: 29 characters and the zero.
constexpr size_t key_pos_size = 30;
// The four axes: X, Y, X2 (top), Y2 (right).
constexpr int axis_x = 1, axis_y = 2, axis_x2 = 3, axis_y2 = 4;
// Fraction of the graph area the axes take when the script gives none.
constexpr double default_axis_scale = 0.7;
// Base text height: this fraction of the Y axis length.
constexpr double base_hei_divisor = 23;
// The title distance of an axis whose script gave none: the drawing keeps
// the title clear of the labels and ticks. Any number DIST gives is taken as
// it stands.
constexpr double title_dist_auto = std::numeric_limits<double>::quiet_NaN();

using short_text = char[short_text_size];

struct data_window {
  double xmin, xmax, ymin, ymax;
};

struct axis_rec {
  int type;       // axis number 1..4
  double length;  // set when drawing
  double base;    // base height of the axis text; 0: base_hei
  double shift;   // shift of the labels along the axis
  int font;       // 0 keeps the current font
  double hei;     // label height
  double labels_dist;
  bool log;
  double min, max;
  bool min_set, max_set;
  bool nofirst, nolast;
  int nticks, nsubticks;
  int dpoints;
  double dticks, dsubticks;
  double ticks_length, ticks_lwidth;
  short_text ticks_lstyle;
  double subticks_length, subticks_lwidth;
  short_text subticks_lstyle;
  bool off, labels_off, side_off, ticks_off, subticks_off;
  double side_lwidth;  // negative keeps the current line width
  short_text side_lstyle;
  uint32_t ticks_color, side_color, subticks_color, labels_color;
  int title_font;
  double title_dist;  // from the label band; title_dist_auto until DIST or TITLE sets it
  double title_hei;
  bool title_rot, title_off;
  uint32_t title_color;
  char* title;                         // owned
  char* names[max_axis_labels + 1];    // 1..nnames, owned
  double places[max_axis_labels + 1];  // 1..nplaces
  int nplaces, nnames;
  // Drawing's own fields.
  bool log_all, log_25;
  double labels_lwidth;
  short_text labels_lstyle;
};

struct dataset_rec {
  double* xv;      // np + 1 entries, owned
  double* yv;      // np + 1 entries, owned
  int16_t* miss;   // per point: 1 missing, 0 present; owned
  bool nomiss;     // missing points are left out before drawing
  int np;          // number of points
  bool autoscale;  // a BIGFILE is read once before drawing to widen the range
  short_text lstyle;
  char* bigfile;  // file name and columns of a streamed file, owned
  char* key;      // key text, owned
  uint32_t keyfill;
  short_text errup, errdown;
  double errwidth;
  short_text herrleft, herrright;
  double herrwidth;
  double msize;
  double lwidth;  // negative keeps the current line width
  int marker;     // 0: none
  bool smooth;
  int smooth_method;  // 0 SMOOTH, 1 SMOOTHM
  int mdata;          // dataset whose y values go to the marker routine
  uint32_t color;
  double xmin, ymin, xmax, ymax;  // the dataset's own window when max > min
  double mscale;
  bool line;
};

struct bar_rec {
  int ngrp;
  int from[max_bar_members];  // 0: from the axis
  int to[max_bar_members];    // 0 for a member whose number was refused
  double width, dist;         // 0: automatic
  double lwidth[max_bar_members];
  short_text lstyle[max_bar_members];
  uint32_t fill[max_bar_members];  // default: black, lighter along the group
  uint32_t color[max_bar_members];
  uint32_t side[max_bar_members], top[max_bar_members];
  bool notop;
  double x3d, y3d;
};

// Kinds of fill: below dataset d1 (X1,Dn), above it (Dn,X2), between two
// datasets (Dn,Dm), the area dataset d1 encloses (Dn); 0 is not valid.
enum fill_type : int {
  fill_none = 0,
  fill_below = 1,
  fill_above = 2,
  fill_between = 3,
  fill_enclosed = 4
};

struct fill_rec {
  int d1, d2;
  int type;  // fill_type
  uint32_t color;
  double xmin, ymin, xmax, ymax;  // clip window in data units
};

struct graph_state {
  double xsize, ysize;    // graph area in cm
  double hscale, vscale;  // share of xsize, ysize the axes take
  double xlength, ylength;
  double xorig, yorig;  // page point where the X and Y axes meet
  double base_hei;
  bool nobox;
  char key_pos[key_pos_size];
  double key_hei, key_offx, key_offy;
  bool key_nobox;
  bool grid[5];                             // 1..4
  axis_rec graph_axis[5];                   // 1..4
  dataset_rec* datasets[max_datasets + 1];  // 0 the template, 1..100 null while unused
  int ndata;                                // highest dataset number in use
  bar_rec* bars[max_bar_groups + 1];        // 1..nbar
  int nbar;
  fill_rec* fills[max_fills + 1];  // 1..nfill
  int nfill;
  char* let_text[max_lets + 1];  // 1..nlet, owned copies of the LET lines
  int nlet;
  data_window data_range;  // what all data read spans
  data_window graph_win;   // maps data to the axes; set when drawing
  bool drawn;
  // The DATA reader's value storage, 1-based, owned.
  double* tmp_values;
  int16_t* tmp_missing;
  int tmp_capacity;
  bool errors_on;  // sub-command option lists report unknown options
  // A block is being read or drawn: an expression of it may call a
  // subroutine, whose own graph block must not start over this one.
  bool in_block;
};

extern graph_state graph;

// What XGRAPH and YGRAPH map through: the page ends of axes X and Y and the
// data window of the last graph drawn. It outlives the graph.
struct graph_window_copy {
  double x1, x2, y1, y2;
  double wxmin, wxmax, wymin, wymax;
};

extern graph_window_copy graph_last_window;

// Frees everything the graph holds and clears the record, the window copy
// included (start of the program; tests).
void graph_reset();

// Zero-fills the four axes (freeing their texts): type = the axis number,
// the part colours = the current colour, side, ticks, subticks and labels
// widths -1, no labels on X2 and Y2, the title distance automatic.
void graph_axis_init();

// The start of a block: key options, LET lines, axes, grids, counts, data
// range, page-sized area and layout, a fresh template with line width -1,
// error reports on. Frees whatever an earlier graph left.
void graph_begin();

// Axis lengths, origin and base_hei from the size, the scales (0 becomes
// 0.7) and the current point, which is the lower left of the graph area.
void graph_layout();

// "X2" 3, "Y2" 4, else by the first letter X 1, Y 2; anything else is
// reported ("axis type did not match ...") and gives 1.
int axis_of(std::string_view word);

// True for 1..100; otherwise reports the number and gives false.
bool dataset_number_valid(int n);

// A new dataset in entry n (1..100), a copy of the template without data,
// key or file name; raises ndata to n. The caller checks n.
dataset_rec* dataset_new(int n);

// Entry n, made with dataset_new when it is null (n checked by the caller).
dataset_rec* dataset_get(int n);

// The k-th dataset number counting up from 1 whose entry is null or holds no
// data; numbers above ndata all count as free (the result may exceed 100).
int dataset_free_number(int k);

// Replaces the point arrays of d with zeroed ones of np + 1 entries.
void dataset_alloc_points(dataset_rec& d, int np);

// Widens data_range by a present point.
void graph_range_update(double x, double y, bool missing);

// Makes room in the DATA storage for entries n + room (1-based) and more:
// nothing while n is below capacity - 20 and the room fits, else capacity
// 2n + 50 (at least n + room + 50) with the first n + 2 entries kept. False
// when the storage cannot be had (a count past what an int can index).
bool tmp_grow(int n, int room = 0);

// Frees the point arrays of every dataset, the bar and fill records and the
// DATA storage; the dataset records stay (the key still reads them).
void graph_free_data();
// Frees every dataset record (the template included) with its texts, the
// axis titles and NAMES texts and the LET lines; entries become null.
void graph_free_datasets();
// Both of the above: nothing of the graph stays allocated.
void graph_free_all();

// Keeps the ends of axes X and Y and graph_win for XGRAPH and YGRAPH.
void graph_keep_window();

#endif
