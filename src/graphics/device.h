// The PostScript device: owns the output file and writes every operation of
// the graphics core as PostScript text at once, in user coordinates. It
// calls nothing above it: the core passes the current point, whether a line
// is pending and the sizes it needs, and flushes a pending line itself
// before an operation that must not continue it.
#ifndef VUX_GRAPHICS_DEVICE_H
#define VUX_GRAPHICS_DEVICE_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/glyph_planes.h"
#include "graphics/glyph_shapes.h"
#include "graphics/ps_writer.h"

// Pairs of the font name table: the built-in ones and those of "psfont.dat".
constexpr int max_ps_fonts = 70;
// Lines of "psfont.dat" are read this many characters at a time.
constexpr size_t psfont_line_length = 200;

struct ps_font_pair {
  std::string short_name;
  std::string ps_name;
};

using ps_matrix = std::array<std::array<double, 3>, 3>;

// What PostScript's own gsave keeps of what the device writes and the figure
// must see again after the grestore: line cap, line join and the matrix.
struct ps_written_state {
  int cap = 0;  // PostScript's initial butt caps and mitre joins
  int join = 0;
  ps_matrix matrix = {{{1, 0, 0}, {0, 1, 0}, {0, 0, 1}}};  // as last given to umatrix
};

// Font sizes below this cannot be shown.
constexpr double min_font_size = 0.00001;

// The procedure of a font marker on a page: what it draws (the glyph
// procedure it calls, or a character of a PostScript font) and its number.
// The PostScript font of the marker's font, once looked up on the page, is
// kept beside it.
struct marker_proc {
  uint64_t page = 0;
  int number = 0;
  int glyph = 0;
  const ps_font_pair* ps_font = nullptr;
  int ch = 0;
  double dx = 0, dy = 0;
  uint64_t font_page = 0;
  int font = 0;
  const ps_font_pair* font_pair = nullptr;
};

// The text of the last call of a procedure, written again as it is while
// the size and the procedure stay the same.
struct procedure_call {
  double size = 0;
  char prefix = 0;  // 0 for no call yet
  int number = 0;
  std::string text;
};

struct device_state {
  ps_writer out;
  std::string file_name;
  int segments = 0;  // moves and lines since the path was started or stroked
  uint32_t color = 0;
  uint32_t fill = 0;
  ps_written_state written;
  std::vector<ps_written_state> gsaves;  // one for each d_gsave not yet restored
  int cache_font = 0;
  int cache_plane = 0;  // the glyph plane of cache_font last selected
  double cache_size = 0.0;
  std::vector<ps_font_pair> fonts;  // empty until the first character
  bool psfont_read = false;
  // Written on the page at their first use: the re-encoding procedure, the
  // encoding vector of each glyph plane and each re-encoded font.
  bool recode_written = false;
  bool plane_encoding_written[glyph_plane_count] = {};
  std::vector<std::string> plane_fonts;
  bool in_path = false;  // the core's path mode, as d_set_path gives it
  // The page: procedures marked with another page were not written on it.
  uint64_t page = 0;
  int procedures = 0;                     // procedures defined on the page, which number them
  std::vector<marker_proc> marker_procs;  // by marker number
  procedure_call last_call;
  // Where the last move was written: at that position of the output, to
  // (moved_x, moved_y), inside a path or not.
  size_t moved_at = SIZE_MAX;
  double moved_x = 0, moved_y = 0;
  bool moved_in_path = false;
  double dash_period = 0;  // of the dashes last written; 0 solid
};

extern device_state dev;

// Closes an open output without a trailer and forgets all device state (tests).
void device_reset();

// Name of the output file from the run settings (out_name, script_name, eps_mode).
std::string d_output_name();

// The output file this run opened; empty when no page was opened.
const std::string& d_file_name();

// Tells on standard error why the output name could not be opened.
void d_report_open_failure(int error, const std::string& name);
// Opens the output (exit status 2 when it cannot), writes header and prolog.
void d_open(double width, double height);
// Writes the trailer and closes the file (the core has stroked what was pending).
void d_close();

void d_newpath();
void d_move(double x, double y);
// A line to (x, y). pending: it continues the line the device is drawing;
// otherwise it starts with a move to (from_x, from_y), the current point. Past
// the segments of one path the line so far is stroked and a new one begun.
void d_line(double from_x, double from_y, bool pending, double x, double y);
void d_closepath();
void d_reverse();
// PostScript arcto from the current point (from_x, from_y), then a line to
// (x2, y2); pending as for d_line.
void d_arcto(double from_x, double from_y, bool pending, double x1, double y1, double x2, double y2,
             double r);
void d_arc(double r, double a1, double a2, double cx, double cy);
void d_narc(double r, double a1, double a2, double cx, double cy);
// A curve outside a path begins a subpath of its own at the current point.
void d_curve_start(double x, double y);
void d_bezier(double x1, double y1, double x2, double y2, double x3, double y3);
void d_box_stroke(double x1, double y1, double x2, double y2);
void d_box_fill(double x1, double y1, double x2, double y2);
// Circles of radius r about (cx, cy), the current point.
void d_circle_stroke(double cx, double cy, double r);
void d_circle_fill(double cx, double cy, double r);
void d_stroke();
void d_fill_path();
void d_clip();
// Fills the current path with the device's fill value (colour, hatch or clear).
void d_fill();
// In immediate mode writes "stroke" and starts counting segments again.
void d_flush();
void d_gsave();
// PostScript's grestore: the device's record of what PostScript holds goes
// back to that of the matching gsave. The core writes its drawing state again.
void d_grestore();
// Writes m as the matrix when PostScript holds another one.
void d_restore_matrix(const ps_matrix& m);
// The core enters (true) or leaves path mode: primitives add to one path.
void d_set_path(bool on);
void d_set_matrix(const ps_matrix& m);
void d_set_color(uint32_t c);
void d_set_fill(uint32_t c);
void d_set_line_cap(int n);
void d_set_line_join(int n);
// Writes the cap and the join that differ from those PostScript holds.
void d_match_line_ends(int cap, int join);
void d_set_line_width(double w);
// A style of at most 8 characters, each a dash length in units of dashlen.
void d_set_line_style(std::string_view s, double dashlen);
// The length, in user units, after which the dashes last written repeat;
// 0 for a solid line.
double d_dash_period();

// Whether font at height hei, in glyph plane plane, is the PostScript font
// selected last.
bool d_font_selected(int font, int plane, double hei);
// Selects the PostScript font of a font's short name at height hei, when
// PostScript knows the name (the built-in pairs and "psfont.dat"); a plane
// above 0 selects the font re-encoded as that plane, defined on the page at
// its first use.
enum class ps_font_choice { selected, unnamed, too_small };
ps_font_choice d_select_font(int font, int plane, double hei, const std::string& short_name);
// One character code (0 to 255) of the selected font at the PostScript
// current point.
void d_show_char(int ch);
// Whether the last thing written is the move to (x, y) in the present mode:
// PostScript's current point is there (and outside a path it is all the
// path holds).
bool d_at_moved_point(double x, double y);
// The segments counted since the path was started or stroked, and a count
// set by the core for what a call drew.
int d_segment_count();
void d_set_segment_count(int n);

// Calls the procedure of a glyph shape (inside a path its path-mode one)
// with the text height hei, at PostScript's current point as its origin;
// the definition is written first at the shape's first use on the page.
void d_glyph_call(glyph_shape& shape, bool in_path, double hei);
// The PostScript font of marker n's font (short names from short_name), from
// the font name table at the marker's first use with the font on the page;
// null when PostScript has no name for it.
const ps_font_pair* d_marker_font(int n, int font, std::string (*short_name)(int));
// Calls the procedure of marker n with the character size: the shape, or
// character ch of the PostScript font (which stays selected, as font at that
// size), drawn offset by (dx, dy) character sizes from PostScript's current
// point, which stays where it is; defined at first use on the page.
void d_marker_glyph_call(int n, glyph_shape& shape, double dx, double dy, double size);
void d_marker_char_call(int n, int font, const ps_font_pair& pair, int ch, double dx, double dy,
                        double size);

void d_source(const std::string& line);
void d_get_type(std::string& buffer);
// Writes text to the output unchanged (EPS inclusion).
void d_write(std::string_view text);

// The PostScript font name for a short name, or null; reads "psfont.dat" first.
const ps_font_pair* d_find_ps_font(const std::string& short_name);

#endif
