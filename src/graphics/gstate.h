// The device-independent graphics state: the record g (saved and restored
// whole), the page, the bounding box of what was drawn, the save stack and the
// transformation from user centimetres to device points.
#ifndef VUX_GRAPHICS_GSTATE_H
#define VUX_GRAPHICS_GSTATE_H

#include <array>
#include <cstdint>
#include <string>

// Row-major 3 x 3: user (x, y) goes to (m00 x + m01 y + m02, m10 x + m11 y + m12).
using gmatrix = std::array<std::array<double, 3>, 3>;

// Colour values: kind in bits 24-31, then red, green, blue (or, for a hatch,
// line width and the two spacings in 1/160 cm).
constexpr uint32_t color_kind_solid = 1;
constexpr uint32_t color_kind_hatch = 2;
constexpr uint32_t color_kind_clear = 255;
constexpr uint32_t color_black = 0x01000000;
constexpr uint32_t color_white = 0x01FFFFFF;

// A line style is a string of at most this many digits.
constexpr int max_line_style = 8;

struct graphics_record {
  gmatrix image{};
  double fontn = 1;
  double hei = 1.0;
  uint32_t color = color_black;
  uint32_t fill = color_black;
  double lwidth = 0;
  double dashlen = 0.04;
  double curx = 0, cury = 0;
  int lcap = 0;
  int ljoin = 0;
  int just = 0x100;
  bool xinline = false;  // a connected line is started in the device, not yet stroked
  bool inpath = false;   // path mode: primitives add to one path
  char lstyle[max_line_style + 1] = "1";
};

extern graphics_record g;

// Nested GSAVEs kept; a deeper save is refused with a message (a loop, most likely).
constexpr int max_gsave = 98;

struct graphics_core {
  bool identity = true;  // image is exactly the identity
  // image maps the plane onto a line or a point (or holds no finite numbers):
  // nothing is drawn and the matrix is not written until a usable one returns.
  bool flat = false;
  // PostScript can invert the matrix in its single precision (arcto needs
  // to): the determinant is not lost to rounding and the inverse is finite.
  bool invertible = true;
  // PostScript can take a point back through the matrix (currentpoint, as
  // the procedures of markers and characters do): it is invertible and not
  // stretched too far. Otherwise those are drawn inline.
  bool point_readable = true;
  bool matrix_unwritten = false;
  // The PostScript path has a current point: a line or curve may continue it.
  bool has_point = false;  // the device still holds the matrix before the flat one
  bool opened = false;
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
  double path_x = 0, path_y = 0;  // start of the current subpath
  double page_width = 0, page_height = 0;
  std::array<graphics_record, max_gsave + 1> saved{};  // slots 1..98
  int depth = 0;
  double font_width = -1.0;  // SET FONTLWIDTH, for the vector fonts
  double base_angle = 0;     // direction of the device image of the user x axis
};

extern graphics_core gcore;

// Back to the start-of-program state of g, the core and the device (tests).
void graphics_reset();

// Page: opens it once (size in cm; zero becomes 10 x 10), writes the header and
// the set-up. g_clear sets the defaults; g_close strokes and closes the output.
void g_open(double width, double height);
void g_clear();
void g_close();
void g_get_usersize(double& width, double& height);
// "HARDCOPY, PS, FILLPATH", with ", EPS," added for EPS output.
void g_get_type(std::string& buffer);

// Transforms; each installs its matrix with g_set_matrix.
void g_translate(double dx, double dy);
void g_rotate(double angle);         // about the current point
void g_scale(double sx, double sy);  // about the current point, along the rotated axes
// Installs m, writes it only when it differs, carries the bounding box over.
void g_set_matrix(const gmatrix& m);
gmatrix g_matrix_product(const gmatrix& a, const gmatrix& b);

// User point / vector to device and back.
void g_dev(double x, double y, double& dx, double& dy);
void g_undev(double dx, double dy, double& x, double& y);
void g_rdev(double x, double y, double& dx, double& dy);
void g_rundev(double dx, double dy, double& x, double& y);

// Bounding box of drawn points, in user coordinates.
void g_init_bounds();
void g_update_bounds(double x, double y);
void g_get_bounds(double& xmin, double& ymin, double& xmax, double& ymax);

// Setters store into g and tell the device where it must know; see each for
// what is ignored.
void g_set_color(uint32_t c);  // 0 is ignored
void g_get_color(uint32_t& c);
void g_set_fill(uint32_t c);
void g_get_fill(uint32_t& c);
uint32_t g_grey(double level);    // solid grey, 0 black .. 1 white
void g_set_line_width(double w);  // negative is ignored
void g_get_line_width(double& w);
void g_set_line_style(const std::string& s);  // keeps at most 8 characters
void g_get_line_style(std::string& s);
void g_set_dash_len(double d);  // 0 is ignored
void g_get_dash_len(double& d);
void g_set_line_cap(int n);  // outside 0..2 reported, still used
void g_get_line_cap(int& n);
void g_set_line_join(int n);  // outside 0..2 reported, still used
void g_get_line_join(int& n);
void g_set_font(int n);  // 0 is ignored
void g_get_font(int& n);
void g_set_hei(double h);  // exactly 0 is reported and ignored
void g_get_hei(double& h);
void g_set_just(int j);
void g_get_just(int& j);
void g_set_font_width(double w);
void g_get_font_width(double& w);
void g_get_xy(double& x, double& y);

// Saves g in the program (no PostScript gsave); restores it and writes the
// drawing state again.
void g_gsave();
void g_grestore();
// Writes g's colour, fill, line width and style to the device again, and the
// cap and join where PostScript holds others; no line may be pending.
void g_rewrite_drawing_state();

// Writes the source line into the output as a comment under the device debug bit.
void g_source(const std::string& line);
// A device font request; PostScript output ignores it.
void g_dfont(const std::string& name);

// Whether drawing is suspended because the current matrix is flat.
bool g_drawing_suspended();

#endif
