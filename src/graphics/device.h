// The PostScript device: owns the output file and writes every operation of
// the graphics core as PostScript text at once, in user coordinates.
#ifndef VUX_GRAPHICS_DEVICE_H
#define VUX_GRAPHICS_DEVICE_H

#include <array>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "graphics/ps_writer.h"

// Pairs of the font name table: the built-in ones and those of "psfont.dat".
constexpr int max_ps_fonts = 70;
// Lines of "psfont.dat" are read this many characters at a time.
constexpr size_t psfont_line_length = 200;

struct ps_font_pair {
  std::string short_name;
  std::string ps_name;
};

struct device_state {
  ps_writer out;
  std::string file_name;
  int segments = 0;  // moves and lines since the path was started or stroked
  uint32_t color = 0;
  uint32_t fill = 0;
  int cache_font = 0;
  double cache_size = 0.0;
  std::vector<ps_font_pair> fonts;  // empty until the first character
  bool psfont_read = false;
  double dash_period = 0;  // of the dashes last written; 0 solid
};

extern device_state dev;

// Closes an open output without a trailer and forgets all device state (tests).
void device_reset();

// Name of the output file from the run settings (out_name, script_name, eps_mode).
std::string d_output_name();

// The output file this run opened; empty when no page was opened.
const std::string& d_file_name();

// Opens the output (exit status 2 when it cannot), writes header and prolog.
void d_open(double width, double height);
// Page set-up of the coordinate system (scales, translate, landscape turn).
void d_init();
// Strokes what is pending, writes the trailer, closes the file.
void d_close();

void d_newpath();
void d_move(double x, double y);
void d_line(double x, double y);
void d_closepath();
void d_reverse();
void d_arcto(double x1, double y1, double x2, double y2, double r);
void d_arc(double r, double a1, double a2, double cx, double cy);
void d_narc(double r, double a1, double a2, double cx, double cy);
void d_bezier(double x1, double y1, double x2, double y2, double x3, double y3);
void d_box_stroke(double x1, double y1, double x2, double y2);
void d_box_fill(double x1, double y1, double x2, double y2);
void d_circle_stroke(double r);
void d_circle_fill(double r);
void d_stroke();
void d_fill_path();
void d_clip();
// Fills the current path with the device's fill value (colour, hatch or clear).
void d_fill();
// In immediate mode writes "stroke" and starts counting segments again.
void d_flush();
void d_gsave();
void d_grestore();
void d_set_path(int onoff);
void d_set_matrix(const std::array<std::array<double, 3>, 3>& m);
void d_set_color(uint32_t c);
void d_set_fill(uint32_t c);
void d_set_line_cap(int n);
void d_set_line_join(int n);
void d_set_line_width(double w);
void d_set_line_style(std::string_view s);
// The length, in user units, after which the dashes last written repeat;
// 0 for a solid line.
double d_dash_period();
// One character of a font at the PostScript current point, at the height hei.
void d_char(int font, int ch);
void d_source(const std::string& line);
void d_get_type(std::string& buffer);
// Writes text to the output unchanged (EPS inclusion).
void d_write(std::string_view text);

// The PostScript font name for a short name, or null; reads "psfont.dat" first.
const ps_font_pair* d_find_ps_font(const std::string& short_name);

#endif
