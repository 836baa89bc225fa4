// Keys (legends): rows of an optional marker, line sample, fill swatch and
// text in fixed columns, boxed on a white background. BEGIN KEY blocks and
// the KEY texts of graph datasets fill the one key table; key_draw lays the
// rows out and places the key in the axis box of the last graph or at an
// offset from the current point.
#ifndef VUX_KEY_KEY_H
#define VUX_KEY_KEY_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Rows one key holds (entries 1 to 99); a further entry is refused.
constexpr int max_key_entries = 99;
// Characters of a position code (TL, BR, ...) a key block keeps.
constexpr size_t max_key_position = 33;
// Characters of a line style an entry keeps, as the graphics state does.
constexpr size_t max_key_line_style = 8;
// The line style of a solid line.
constexpr char solid_line = '1';
// The key's background, drawn under the rows unless NOBOX.
constexpr uint32_t key_background = 0x01FFFFFF;

struct key_entry {
  std::string lstyle;  // line style of the line sample; empty: no sample
  uint32_t color = 0;  // marker, line and swatch outline colour; 0: the current colour
  uint32_t fill = 0;   // fill of the swatch; 0: no swatch
  int marker = 0;      // marker number; 0: no marker
  double msize = 0;    // marker size in cm; 0: the key's text height
  double lwidth = 0;   // line width of the sample; 0: the current width
  std::string text;    // the row's text; empty: none
};

// The axis box of the most recent graph: xorig to xorig + xlength, yorig to
// yorig + ylength. Not set until a graph has been laid out.
struct key_axis_box {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
  bool set = false;
};

struct key_state {
  std::vector<key_entry> table;  // key_table: entry k is table[k - 1]
  key_axis_box graph;
};

extern key_state keys;

// No entries, no graph box (start of the program; tests).
void key_reset();

// Frees every entry: the table is empty for the next key.
void key_table_clear();
// Appends a zero-filled entry and returns it; when the table already holds
// 99, reports "Too many key entries, entry ignored (limit 99)" and returns null.
key_entry* key_table_add();
// Entries now in the table.
int key_table_count();
// Entry k, 1 <= k <= key_table_count().
key_entry& key_table_entry(int k);

// The graph module calls this whenever it lays out a graph, with the corners
// of the axis box; the keys of later BEGIN KEY blocks are placed in it.
void key_set_graph_box(double x1, double y1, double x2, double y2);

// Draws entries 1 to n of the key table (n is held to the table). With offx
// and offy both 0 the key goes where pos (TL, BL, BR, TR, TC, BC, RC, LC, CC)
// puts it in the graph's axis box, or in the page before any graph has been
// laid out; any other code goes top right, and a
// non-empty one is reported first. Otherwise its lower-left corner is the
// current point plus the offset. hei 0 means the current text height. With
// nobox neither the white background nor the outline is drawn. The current
// point is kept; the text height becomes hei, the justification 0x100, the
// fill the last one set. The entries are not freed.
void key_draw(int n, double offx, double offy, std::string_view pos, double hei, bool nobox);

#endif
