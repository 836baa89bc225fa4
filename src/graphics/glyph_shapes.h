// Glyph shapes: the outline of a vector character in its design units, taken
// once from the character's p-code, with what drawing it leaves in the core's
// state (the bounds it reaches, the path segments the device counts). The
// device writes a shape once on a page as a PostScript procedure, and each
// use of it is a call with the text height at the current point: the page
// shows what the character drawn through the path primitives shows, and the
// core ends in the state that drawing leaves.
#ifndef VUX_GRAPHICS_GLYPH_SHAPES_H
#define VUX_GRAPHICS_GLYPH_SHAPES_H

#include <cstdint>
#include <vector>

// What drawing a shape does, step by step, in the order of the p-code.
enum class glyph_op : uint8_t {
  move,        // the pen to v[0], v[1]: a new subpath
  line,        // a line to v[0], v[1]
  curve,       // a Bezier curve: control points v[0..3], end v[4], v[5]
  close,       // closes the subpath; the pen goes back to its start
  fill,        // fills the path in the drawing colour (outside a path only)
  stroke,      // strokes the path
  fill_white,  // fills the path white
  line_width,  // line width v[0] design units
};

// Coordinates are absolute, in design units from the character's origin.
struct glyph_step {
  glyph_op op = glyph_op::close;
  int v[6] = {};
};

// A box of design-unit points; empty until a point is added.
struct glyph_box {
  bool any = false;
  int xmin = 0, xmax = 0, ymin = 0, ymax = 0;
  void add(int x, int y);
};

// A shape's procedure on a page: written on page `page` under the number
// `number`; a mark of another page is not written on this one.
struct glyph_page_mark {
  uint64_t page = 0;
  int number = 0;
};

struct glyph_shape {
  // False when the p-code holds what only the inline drawing reports (an
  // unknown operation): such a character is always drawn inline.
  bool compact = true;
  double units = 1000;  // design units per text height
  std::vector<glyph_step> steps;
  int lines = 0;                      // line steps: the device counts each as a segment
  int white_fills = 0;                // each saves the graphics state once
  bool strokes = false;               // a stroke step: the line join matters
  bool scaled_widths = false;         // a line width step of a nonzero width
  int widest = 0;                     // the largest line width of a step, in design units
  glyph_box reach{true, 0, 0, 0, 0};  // every point the steps name, and the origin
  // The points the bounds take, in pieces: between two pieces the bounds are
  // carried through the matrix, as the state restored after a white fill does.
  std::vector<glyph_box> bounds = std::vector<glyph_box>(1);
  glyph_page_mark outside, inside;  // the procedures outside and inside a path
};

// Builds a shape from its steps.
glyph_shape glyph_shape_of(std::vector<glyph_step> steps, double units, bool compact);

// The PostScript path operators the shape's procedure performs, in design
// units: the steps with the moves the device writes before a line or curve
// that does not continue the path. Outside a path (in_path false) the path
// starts empty and fills are kept; inside, it goes on from the current point
// and fills are left out.
std::vector<glyph_step> glyph_path_ops(const glyph_shape& shape, bool in_path);

// Draws the shape at the current point at text height hei outside a path,
// with the font line width when one is set, as one call of its procedure,
// and leaves the core's state as drawing it inline does. False, with nothing
// written, when the call would not draw exactly the same or the state would
// differ (inline output asked for, a line pending, a colour that is not
// solid, points PostScript cannot take, a path past the segment limit): the
// caller then draws it inline.
bool g_glyph(glyph_shape& shape, double hei);

// Inside a path: whether the shape can be added at the current point at
// height hei by a call (asked before anything of the character is written),
// and the call, which leaves the state the steps leave. The caller writes the
// line join and width around it and moves back to the origin, as inline.
bool g_glyph_in_path_ready(const glyph_shape& shape, double hei);
void g_glyph_in_path(glyph_shape& shape, double hei);

// Whether the shape drawn at origin (x, y) at height hei outside a path can
// be a call: compact output, every point writable, room on the save stack
// for its white fills, its lines within the segment limit, a solid colour.
bool g_glyph_callable(const glyph_shape& shape, double x, double y, double hei);

// The bounds the shape reaches at origin (x, y) at height hei, carried
// through the matrix after each white fill.
void g_glyph_bounds(const glyph_shape& shape, double x, double y, double hei);

// Whether markers and glyphs are written as calls (not inline for debugging).
bool g_compact_output();

#endif
