// Run settings: written at start-up from the command line and the
// environment, read by every subsystem.
#ifndef VUX_BASE_SETTINGS_H
#define VUX_BASE_SETTINGS_H

#include <string>
#include <string_view>

// Bits of debug_flags; each names who prints debug output for it.
constexpr unsigned debug_eval = 0x2;
constexpr unsigned debug_polish = 0x4;
constexpr unsigned debug_pass = 0x8;
constexpr unsigned debug_do_pcode = 0x10;
constexpr unsigned debug_fonts = 0x20;
constexpr unsigned debug_device = 0x40;
constexpr unsigned debug_sub_call = 0x80;
constexpr unsigned debug_memory = 0x100;
constexpr unsigned debug_text = 0x400;
// Not output but its form: markers and vector characters written out in
// full at each use instead of as calls of procedures defined once a page,
// to compare the two forms.
constexpr unsigned debug_inline_glyphs = 0x800;

// PostScript path segments per path; /NOMAXPATH lifts the printer-safe limit.
constexpr int default_max_path = 500;
constexpr int unlimited_max_path = 16959;

// Resolution of the PNG copy of the figure, in dots per inch: the default
// suits a screen or a slide; beyond the maximum one page's bitmap runs to
// gigabytes.
constexpr int default_png_dpi = 150;
constexpr int max_png_dpi = 2400;

struct run_settings {
  unsigned debug_flags = 0;
  bool trace_on = false;
  bool batch_mode = true;
  bool eps_mode = false;
  bool add_ctrl_d = true;
  int max_path = default_max_path;
  bool grey_mode = false;
  std::string out_name;
  std::string script_name;
  std::string exe_dir;  // the program's directory, ending with "/"
  bool menu_mode = false;
  bool draw_now = false;
  bool file_given = false;
  int paper_size = 3;
  bool print_on = false;      // /PRINT and /DEV: kept, nothing reads them
  bool simple_fonts = false;  // low memory in menu mode: the font tables use simple fonts
  bool pdf_copy = false;      // /PDF: a PDF copy of the figure beside the PostScript
  int png_dpi = 0;            // /PNG: a PNG copy at this resolution; 0 for none
  bool svg_copy = false;      // /SVG: an SVG copy, made from a PDF of the figure
  // The question after compiling takes its default answer without reading a
  // key: standard input holds the script, or nobody is there to answer.
  bool answer_by_default = false;
};

extern run_settings settings;

// Back to the defaults (used by tests and at start-up).
void settings_reset();

// The full name of a data file beside the program: name in its font folder
// and in its exe folder (below exe_dir).
std::string font_path(std::string_view name);
std::string exe_path(std::string_view name);

#endif
