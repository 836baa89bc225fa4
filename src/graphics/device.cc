#include "graphics/device.h"

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/ps_limits.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

device_state dev;

namespace {

constexpr char ctrl_d_line[] = "\x04 \n";

constexpr std::string_view prolog[] = {
    "%%EndComments \n",
    "%%EndProlog \n",
    "gsave \n",
    " \n",
    "/f {findfont exch scalefont setfont} bind def \n",
    "/s {show} bind def \n",
    "/ps {true charpath} bind def \n",
    "/l {lineto} bind def \n",
    "/m {newpath moveto} bind def \n",
    "matrix currentmatrix /originmat exch def \n",
    "/umatrix {originmat matrix concatmatrix setmatrix} def \n",
    " \n",
};

// Dash patterns of the one-character styles "0" to "=".
constexpr std::string_view line_style_table[] = {
    "", "", "12", "41", "14", "92", "1282", "9229", "4114", "54", "73", "7337", "6261", "2514",
};

struct font_name_pair {
  std::string_view short_name;
  std::string_view ps_name;
};

// Searched in this order; the first equal short name wins.
constexpr font_name_pair builtin_fonts[] = {
    {"PSTR", "Times-Roman"},
    {"PSTI", "Times-Italic"},
    {"PSTB", "Times-Bold"},
    {"PSTBI", "Times-BoldItalic"},
    {"RM", "Times-Roman"},
    {"RMI", "Times-Italic"},
    {"RMB", "Times-Bold"},
    {"RMBI", "Times-BoldItalic"},
    {"SS", "Helvetica"},
    {"SSB", "Helvetica-Bold"},
    {"SSI", "Helvetica-Oblique"},
    {"SSBI", "Helvetica-BoldOblique"},
    {"PSH", "Helvetica"},
    {"PSHB", "Helvetica-Bold"},
    {"PSHBO", "Helvetica-BoldOblique"},
    {"PSHO", "Helvetica-Oblique"},
    {"PSAGB", "AvantGarde-Book"},
    {"PSAGBO", "AvantGarde-BookOblique"},
    {"PSAGD", "AvantGarde-Demi"},
    {"PSAGDO", "AvantGarde-DemiOblique"},
    {"PSBD", "Bookman-Demi"},
    {"PSBDI", "Bookman-DemiItalic"},
    {"PSBL", "Bookman-Light"},
    {"PSBLI", "Bookman-LightItalic"},
    {"PSC", "Courier"},
    {"PSCB", "Courier-Bold"},
    {"PSCBO", "Courier-BoldOblique"},
    {"PSCO", "Courier-Oblique"},
    {"TT", "Courier"},
    {"TTB", "Courier-Bold"},
    {"TTBI", "Courier-BoldOblique"},
    {"TTI", "Courier-Oblique"},
    {"PSNCSB", "NewCenturySchlbk-Bold"},
    {"PSNCSBI", "NewCenturySchlbk-BoldItalic"},
    {"PSNCSI", "NewCenturySchlbk-Italic"},
    {"PSNCSR", "NewCenturySchlbk-Roman"},
    {"PSPB", "Palatino-Bold"},
    {"PSPBI", "Palatino-BoldItalic"},
    {"PSPI", "Palatino-Italic"},
    {"PSPR", "Palatino-Roman"},
    {"PSZCMI", "ZapfChancery-MediumItalic"},
    {"PSZD", "ZapfDingbats"},
    {"PSSYM", "Symbol"},
};
static_assert(std::size(builtin_fonts) == 43);
static_assert(std::size(builtin_fonts) <= max_ps_fonts);

// Line widths below this are written as 0, the device's thinnest line.
constexpr double min_line_width = 0.0002;
// A zero line width means a thin line of this width.
constexpr double thin_line_width = 0.02;
// Hatch spacing and line width are given in 1/160 cm.
constexpr double hatch_unit = 160.0;

// Pages opened by this process: each page has a serial of its own, so that a
// procedure marked as written on an earlier page is written again.
uint64_t pages_opened = 0;

bool eps() { return settings.eps_mode; }
bool in_path() { return dev.in_path; }
bool device_debug() { return (settings.debug_flags & debug_device) != 0; }

// A figure that cannot be written whole is no figure: the failure is reported
// once, with the system's reason and the file, the unfinished file removed and
// the run ended with status 2.
[[noreturn]] void end_with_write_failure(int error) {
  dev.out.close();
  output_abandon(output_slot::figure);
  std::fflush(stdout);
  std::fprintf(stderr, "=========Unable to write to output file %s {%s}\n", std::strerror(error),
               output_target(output_slot::figure).c_str());
  std::exit(2);
}

void report_write_failure() {
  if (dev.out.take_failure()) end_with_write_failure(dev.out.error());
}

// Whether name is the file of the script being run (also through another
// path or a link), which the figure must never overwrite.
bool is_the_script(const std::string& name) {
  struct stat out_info {
  }, script_info{};
  if (stat(name.c_str(), &out_info) != 0) return false;
  if (stat(resolve_name_case(settings.script_name).c_str(), &script_info) != 0) return false;
  return out_info.st_dev == script_info.st_dev && out_info.st_ino == script_info.st_ino;
}

void put_color(uint32_t c) {
  double r = (c >> 16 & 0xFF) / 255.0;
  double gr = (c >> 8 & 0xFF) / 255.0;
  double b = (c & 0xFF) / 255.0;
  if (settings.grey_mode) {
    dev.out.put_g(((c >> 16 & 0xFF) * 3 + (c >> 8 & 0xFF) * 2 + (c & 0xFF)) / 255.0 / 6);
    dev.out.put(" setgray \n");
    return;
  }
  dev.out.put_gs({r, gr, b});
  dev.out.put("setrgbcolor \n");
}

void put_box_path(double x1, double y1, double x2, double y2) {
  dev.out.put(' ');
  dev.out.put_gs({x1, y1});
  dev.out.put("moveto ");
  dev.out.put_gs({x2, y1});
  dev.out.put("l ");
  dev.out.put_gs({x2, y2});
  dev.out.put("l ");
  dev.out.put_gs({x1, y2});
  dev.out.put("l closepath \n");
}

void put_circle(double cx, double cy, double r) {
  dev.out.put_gs({cx, cy, r});
  dev.out.put("0 360 arc \n");
}

void put_hatch_loop(double from, double step, double to, std::string_view line) {
  dev.out.put_gs({from, step, to});
  dev.out.put("{ /x exch def \n");
  dev.out.put(line);
  dev.out.put("} for \n");
}

void put_hatch(uint32_t c) {
  dev.out.put("gsave \n");
  dev.out.put("clip \n");
  dev.out.put("newpath  \n");
  dev.out.put("0 setgray \n");
  dev.out.put_g((c >> 16 & 0xFF) / hatch_unit);
  dev.out.put(" setlinewidth\n");
  double rising_right = (c & 0xFF) / hatch_unit;
  double rising_left = (c >> 8 & 0xFF) / hatch_unit;
  if (rising_right > 0)
    put_hatch_loop(-40, rising_right, 40, "x 0 moveto 40 x add 40 lineto stroke\n");
  if (rising_left > 0)
    put_hatch_loop(0, rising_left, 80, "x 0 moveto -40 x add 40 lineto stroke\n");
  dev.out.put("grestore \n");
}

void put_arc(double r, double a1, double a2, double cx, double cy, std::string_view op) {
  dev.out.put_gs({cx, cy, r, a1, a2});
  dev.out.put(op);
}

// Splits a "psfont.dat" line into its first two fields; false when it has fewer.
bool psfont_fields(std::string line, std::string& first, std::string& second) {
  size_t bang = line.find('!');
  if (bang != std::string::npos) line.resize(bang);
  constexpr const char* separators = " \t,\n\r";
  size_t a = line.find_first_not_of(separators);
  if (a == std::string::npos) return false;
  size_t a_end = line.find_first_of(separators, a);
  if (a_end == std::string::npos) return false;
  size_t b = line.find_first_not_of(separators, a_end);
  if (b == std::string::npos) return false;
  size_t b_end = line.find_first_of(separators, b);
  first = line.substr(a, a_end - a);
  second = line.substr(b, b_end == std::string::npos ? std::string::npos : b_end - b);
  return true;
}

void read_psfont() {
  dev.psfont_read = true;
  for (const font_name_pair& p : builtin_fonts)
    dev.fonts.push_back({std::string(p.short_name), std::string(p.ps_name)});
  text_reader file;
  if (!file.open(font_path("psfont.dat"))) return;
  std::string line, first, second;
  while (dev.fonts.size() < static_cast<size_t>(max_ps_fonts) &&
         file.read_piece(line, psfont_line_length)) {
    if (psfont_fields(line, first, second)) dev.fonts.push_back({first, second});
  }
}

// Defines, once a page: a procedure that copies font `base` with an encoding
// vector as font `name` (used as: /name encoding /base vuxrecode), the
// encoding vector of the plane (the standard one with the plane's own glyphs
// from 128 on), and the plane's re-encoding of the font called ps_name.
constexpr std::string_view recode_procedure =
    "/vuxrecode {findfont dup length dict begin {1 index /FID ne {def} {pop pop} ifelse} "
    "forall /Encoding exch def currentdict end definefont pop} bind def \n";
constexpr int encoding_names_per_line = 8;

void write_plane_encoding(int plane) {
  std::string_view encoding = glyph_plane_encoding(plane);
  dev.out.put("/");
  dev.out.put(encoding);
  dev.out.put(" StandardEncoding 256 array copy def \n");
  dev.out.put(encoding);
  dev.out.put(" 128 [");
  for (int code = glyph_plane_first_own; code < 256; ++code) {
    if ((code - glyph_plane_first_own) % encoding_names_per_line == 0) dev.out.put("\n");
    dev.out.put(" /");
    dev.out.put(glyph_plane_name(plane, code));
  }
  dev.out.put(" \n] putinterval \n");
}

void define_plane_font(const std::string& ps_name, int plane) {
  std::string name = ps_name + std::string(glyph_plane_font_suffix(plane));
  for (const std::string& defined : dev.plane_fonts)
    if (defined == name) return;
  if (!dev.recode_written) dev.out.put(recode_procedure);
  dev.recode_written = true;
  if (!dev.plane_encoding_written[plane]) write_plane_encoding(plane);
  dev.plane_encoding_written[plane] = true;
  dev.out.put("/");
  dev.out.put(name);
  dev.out.put(" ");
  dev.out.put(glyph_plane_encoding(plane));
  dev.out.put(" /");
  dev.out.put(ps_name);
  dev.out.put(" vuxrecode \n");
  dev.plane_fonts.push_back(std::move(name));
}

bool plain_char(int ch) {
  return ch < 127 &&
         ((ch >= '0' && ch <= '9') || (ch >= 'A' && ch <= 'Z') || (ch >= 'a' && ch <= 'z'));
}

void put_char(int ch, std::string_view op) {
  dev.out.put('(');
  if (plain_char(ch)) {
    dev.out.put(static_cast<char>(ch));
  } else {
    char octal[8];
    int n = std::snprintf(octal, sizeof octal, "\\%o", static_cast<unsigned>(ch) & 0xFFu);
    dev.out.put(std::string_view(octal, static_cast<size_t>(n)));
  }
  dev.out.put(op);
}

}  // namespace

void device_reset() {
  dev.out.close();
  output_discard_all();
  output_file_reset();
  dev.file_name.clear();
  dev.segments = 0;
  dev.color = 0;
  dev.fill = 0;
  dev.written = ps_written_state{};
  dev.gsaves.clear();
  dev.cache_font = 0;
  dev.cache_plane = 0;
  dev.cache_size = 0.0;
  dev.fonts.clear();
  dev.psfont_read = false;
  dev.recode_written = false;
  for (bool& written : dev.plane_encoding_written) written = false;
  dev.plane_fonts.clear();
  dev.in_path = false;
  dev.page = 0;
  dev.procedures = 0;
  dev.marker_procs.clear();
  dev.last_call = procedure_call{};
  dev.moved_at = SIZE_MAX;
  dev.moved_x = dev.moved_y = 0;
  dev.moved_in_path = false;
  dev.dash_period = 0;
}

std::string d_output_name() {
  if (!settings.out_name.empty()) return settings.out_name;
  const std::string& script = settings.script_name;
  const char* extension = eps() ? ".eps" : ".ps";
  if (script.find('.') == std::string::npos) return eps() ? "out.eps" : "out.ps";
  // Only a dot in the file's own name starts its extension: "../figs/plot" keeps its folders.
  size_t base = script.rfind('/');
  base = base == std::string::npos ? 0 : base + 1;
  size_t dot = script.rfind('.');
  if (dot == std::string::npos || dot < base) return script + extension;
  return script.substr(0, dot) + extension;
}

const std::string& d_file_name() { return dev.file_name; }

void d_report_open_failure(int error, const std::string& name) {
  std::fflush(stdout);
  std::fprintf(stderr, "PS open file VUX_OUTPUT: %s {%s}\n", std::strerror(error), name.c_str());
}

void d_open(double width, double height) {
  dev.file_name = d_output_name();
  if (is_the_script(dev.file_name)) {
    msg_printf("Output file {%s} is the script being run, not written \n", dev.file_name.c_str());
    std::fflush(stdout);
    std::exit(2);
  }
  int fd = output_begin(output_slot::figure, dev.file_name);
  if (fd < 0 || !dev.out.open(fd)) {
    int error = errno;
    if (fd >= 0) output_abandon(output_slot::figure);
    d_report_open_failure(error, output_target(output_slot::figure));
    std::exit(2);
  }
  dev.page = ++pages_opened;
  dev.procedures = 0;
  // A notice on the console, not a message: it carries no line number.
  std::printf("\n Writing output to file (%s) \n", dev.file_name.c_str());
  if (eps()) {
    dev.out.put("%!PS-Adobe-2.0 EPSF-2.0 \n");
  } else {
    if (settings.add_ctrl_d) dev.out.put(ctrl_d_line);
    dev.out.put("%!PS-Adobe-1.0 \n");
  }
  dev.out.put("%%BoundingBox: -1 -1 ");
  dev.out.put_gs({width * 72 / 2.54 + 1, height * 72 / 2.54 + 1});
  dev.out.put("\n");
  for (std::string_view line : prolog) dev.out.put(line);
}

void d_close() {
  dev.out.put("showpage \n");
  dev.out.put("grestore \n");
  dev.out.put("%%Trailer \n");
  if (!eps() && settings.add_ctrl_d) dev.out.put(ctrl_d_line);
  dev.out.close();
  report_write_failure();
  if (!output_commit(output_slot::figure)) end_with_write_failure(errno);
}

void d_newpath() {
  dev.out.put(" newpath ");
  dev.segments = 0;
}

void d_move(double x, double y) {
  dev.out.put_gs({x, y});
  if (in_path()) {
    dev.out.put("moveto \n");
  } else {
    ++dev.segments;
    dev.out.put("m \n");
  }
  dev.moved_at = dev.out.position();
  dev.moved_x = x;
  dev.moved_y = y;
  dev.moved_in_path = in_path();
}

void d_line(double from_x, double from_y, bool pending, double x, double y) {
  if (device_debug()) msg_printf("in d_line  g.curx,y  %g %g ", from_x, from_y);
  if (!pending) d_move(from_x, from_y);
  ++dev.segments;
  if (dev.segments > settings.max_path) {
    msg_printf("Warning, complex path, if filling fails then try /nomaxpath \n");
    dev.segments = 0;
    // The line so far is stroked and a new one goes on from the same point.
    if (pending) d_flush();
    d_move(from_x, from_y);
  }
  dev.out.put_gs({x, y});
  dev.out.put("l \n");
  report_write_failure();
}

void d_closepath() { dev.out.put("closepath \n"); }
void d_reverse() { dev.out.put("reversepath \n"); }

void d_arcto(double from_x, double from_y, bool pending, double x1, double y1, double x2, double y2,
             double r) {
  if (!pending) d_move(from_x, from_y);
  dev.out.put_gs({x1, y1, x2, y2, r});
  dev.out.put("arcto ");
  dev.out.put_gs({x2, y2});
  dev.out.put("l \n");
}

void d_arc(double r, double a1, double a2, double cx, double cy) {
  put_arc(r, a1, a2, cx, cy, "arc \n");
}

void d_narc(double r, double a1, double a2, double cx, double cy) {
  put_arc(r, a1, a2, cx, cy, "arcn \n");
}

void d_curve_start(double x, double y) {
  dev.out.put_gs({x, y});
  dev.out.put("moveto ");
}

void d_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  dev.out.put_gs({x1, y1, x2, y2, x3, y3});
  dev.out.put("curveto \n");
}

void d_box_stroke(double x1, double y1, double x2, double y2) {
  if (in_path()) {
    put_box_path(x1, y1, x2, y2);
    return;
  }
  dev.out.put(" newpath ");
  put_box_path(x1, y1, x2, y2);
  dev.out.put("stroke \n");
  dev.segments = 0;
}

void d_box_fill(double x1, double y1, double x2, double y2) {
  if (in_path()) {
    put_box_path(x1, y1, x2, y2);
    return;
  }
  dev.out.put(" newpath ");
  put_box_path(x1, y1, x2, y2);
  d_fill();
  dev.out.put("newpath \n");
}

void d_circle_stroke(double cx, double cy, double r) {
  if (in_path()) {
    dev.out.put(' ');
    put_circle(cx, cy, r);
    return;
  }
  dev.out.put(" newpath  ");
  put_circle(cx, cy, r);
  dev.out.put("stroke \n");
}

void d_circle_fill(double cx, double cy, double r) {
  if (in_path()) {
    dev.out.put(' ');
    put_circle(cx, cy, r);
    return;
  }
  dev.out.put("newpath ");
  put_circle(cx, cy, r);
  d_fill();
  dev.out.put("newpath \n");
}

void d_stroke() {
  dev.out.put("gsave \n");
  dev.out.put("stroke \n");
  dev.out.put("grestore \n");
}

void d_fill_path() {
  dev.out.put("gsave \n");
  d_fill();
  dev.out.put("grestore \n");
}

void d_clip() { dev.out.put("clip \n"); }

void d_fill() {
  uint32_t kind = dev.fill >> 24;
  if (kind == color_kind_clear) return;
  if (kind == color_kind_hatch) {
    put_hatch(dev.fill);
    return;
  }
  put_color(dev.fill);
  dev.out.put("fill \n");
  put_color(dev.color);
}

void d_flush() {
  if (in_path()) return;
  dev.out.put("stroke \n");
  dev.segments = 0;
}

void d_gsave() {
  dev.out.put("gsave \n");
  dev.gsaves.push_back(dev.written);
}

void d_grestore() {
  dev.out.put("grestore \n");
  // PostScript's grestore brings back the font of its gsave: the next
  // character must select its own again.
  dev.cache_font = 0;
  dev.cache_size = 0.0;
  if (!dev.gsaves.empty()) {
    dev.written = dev.gsaves.back();
    dev.gsaves.pop_back();
  }
}

void d_restore_matrix(const ps_matrix& m) {
  if (m != dev.written.matrix) d_set_matrix(m);
}

void d_set_path(bool on) { dev.in_path = on; }

void d_set_matrix(const ps_matrix& m) {
  dev.written.matrix = m;
  dev.out.put(" [");
  dev.out.put_gs({m[0][0], m[1][0], m[0][1], m[1][1], m[0][2]});
  dev.out.put_g(m[1][2]);
  dev.out.put("] umatrix \n ");
}

void d_set_color(uint32_t c) {
  dev.color = c;
  put_color(c);
}

void d_set_fill(uint32_t c) { dev.fill = c; }

void d_set_line_cap(int n) {
  dev.written.cap = n;
  dev.out.put_d(n);
  dev.out.put(" setlinecap \n");
}

void d_set_line_join(int n) {
  dev.written.join = n;
  dev.out.put_d(n);
  dev.out.put(" setlinejoin \n");
}

void d_match_line_ends(int cap, int join) {
  if (cap != dev.written.cap) d_set_line_cap(cap);
  if (join != dev.written.join) d_set_line_join(join);
}

void d_set_line_width(double w) {
  if (w == 0) w = thin_line_width;
  if (w < min_line_width) w = 0;
  dev.out.put_g(w);
  dev.out.put(" setlinewidth \n");
}

void d_set_line_style(std::string_view s, double dashlen) {
  if (s.size() == 1 && s[0] >= '0' && s[0] <= '=') s = line_style_table[s[0] - '0'];
  // Dashes too small for PostScript's reals are written as 0, and setdash
  // refuses a pattern of zeros alone: dashes that short draw a solid line.
  bool any_dash = false;
  for (char c : s) any_dash = any_dash || ps_written((c - '0') * dashlen) != 0;
  if (!any_dash) s = {};
  dev.out.put('[');
  dev.dash_period = 0;
  for (char c : s) {
    double dash = (c - '0') * dashlen;
    dev.out.put_g(dash);
    dev.out.put(' ');
    dev.dash_period += dash;
  }
  dev.out.put("] 0 setdash \n");
}

double d_dash_period() { return dev.dash_period; }

const ps_font_pair* d_find_ps_font(const std::string& short_name) {
  if (!dev.psfont_read) read_psfont();
  for (const ps_font_pair& pair : dev.fonts) {
    if (device_debug())
      msg_printf("font match  {%s} {%s} \n", short_name.c_str(), pair.short_name.c_str());
    if (pair.short_name == short_name) return &pair;
  }
  return nullptr;
}

bool d_font_selected(int font, int plane, double hei) {
  return font == dev.cache_font && plane == dev.cache_plane && hei == dev.cache_size;
}

ps_font_choice d_select_font(int font, int plane, double hei, const std::string& short_name) {
  if (hei < min_font_size) {
    msg_printf("Font size is zero, error ********* \n");
    return ps_font_choice::too_small;
  }
  const ps_font_pair* pair = d_find_ps_font(short_name);
  if (!pair || plane < 0 || plane >= glyph_plane_count) return ps_font_choice::unnamed;
  if (plane > 0) define_plane_font(pair->ps_name, plane);
  dev.cache_font = font;
  dev.cache_plane = plane;
  dev.cache_size = hei;
  dev.out.put(' ');
  dev.out.put_f(hei);
  dev.out.put(" /");
  dev.out.put(pair->ps_name);
  dev.out.put(glyph_plane_font_suffix(plane));
  dev.out.put(" f ");
  return ps_font_choice::selected;
}

void d_show_char(int ch) { put_char(ch & 0xff, in_path() ? ") ps " : ") s "); }

bool d_at_moved_point(double x, double y) {
  return dev.out.is_open() && dev.moved_at == dev.out.position() && dev.moved_x == x &&
         dev.moved_y == y && dev.moved_in_path == in_path();
}

int d_segment_count() { return dev.segments; }
void d_set_segment_count(int n) { dev.segments = n; }

namespace {

// A procedure named prefix + number: glyph procedures begin with G, marker
// procedures with M.
void put_procedure_name(char prefix, int number) {
  dev.out.put(prefix);
  dev.out.put_d(number);
}

void put_point(int x, int y, std::string_view op) {
  dev.out.put_d(x);
  dev.out.put(' ');
  dev.out.put_d(y);
  dev.out.put(op);
}

// A line width step: the width in design units times the scale the
// procedure keeps on the stack, under the rules of d_set_line_width (a
// negative width is ignored, 0 is the thin line, a tiny one the thinnest).
void put_scaled_width(int w) {
  if (w == 0) {
    dev.out.put_g(thin_line_width);
    dev.out.put(" setlinewidth \n");
    return;
  }
  dev.out.put("dup ");
  dev.out.put_d(w);
  dev.out.put(" mul dup 0 lt {pop} {dup ");
  dev.out.put_g(min_line_width);
  dev.out.put(" lt {pop 0} if setlinewidth} ifelse \n");
}

// The procedure of a shape: called with the text height at PostScript's
// current point, it draws in design units from there, strokes in the
// caller's matrix (kept on the stack), and leaves the graphics state as it
// found it; inside a path it adds to the caller's path and puts the matrix
// back.
void write_glyph_procedure(const glyph_shape& shape, bool in_path, int number) {
  bool matrix = in_path || shape.strokes;
  bool scale = shape.scaled_widths;
  dev.out.put('/');
  put_procedure_name('G', number);
  dev.out.put(in_path ? " {" : " {gsave ");
  if (matrix) dev.out.put("matrix currentmatrix exch ");
  dev.out.put("currentpoint translate ");
  dev.out.put_g(shape.units);
  dev.out.put(scale ? " div dup dup scale" : " div dup scale");
  if (!in_path) dev.out.put(shape.strokes ? " 1 setlinejoin newpath" : " newpath");
  dev.out.put(" \n");
  std::vector<glyph_step> ops = glyph_path_ops(shape, in_path);
  for (size_t i = 0; i < ops.size(); ++i) {
    const glyph_step& op = ops[i];
    switch (op.op) {
      case glyph_op::move: put_point(op.v[0], op.v[1], " moveto \n"); break;
      case glyph_op::line: put_point(op.v[0], op.v[1], " lineto \n"); break;
      case glyph_op::curve:
        put_point(op.v[0], op.v[1], " ");
        put_point(op.v[2], op.v[3], " ");
        put_point(op.v[4], op.v[5], " curveto \n");
        break;
      case glyph_op::close: dev.out.put("closepath \n"); break;
      // The last fill may use the path up; an earlier one leaves it to what follows.
      case glyph_op::fill:
        dev.out.put(i + 1 == ops.size() ? "fill \n" : "gsave fill grestore \n");
        break;
      case glyph_op::stroke:
        dev.out.put(scale ? "gsave 1 index setmatrix stroke grestore \n"
                          : "gsave dup setmatrix stroke grestore \n");
        break;
      case glyph_op::fill_white:
        dev.out.put("gsave ");
        put_color(color_white);
        dev.out.put("fill grestore \n");
        break;
      case glyph_op::line_width: put_scaled_width(op.v[0]); break;
    }
  }
  if (scale) dev.out.put("pop ");
  if (in_path) {
    dev.out.put("setmatrix");
  } else {
    dev.out.put(matrix ? "pop grestore" : "grestore");
  }
  dev.out.put("} bind def \n");
}

// The number of the shape's procedure on this page, written at its first use.
int glyph_procedure(glyph_shape& shape, bool in_path) {
  glyph_page_mark& mark = in_path ? shape.inside : shape.outside;
  if (mark.page != dev.page) {
    mark.page = dev.page;
    mark.number = ++dev.procedures;
    write_glyph_procedure(shape, in_path, mark.number);
  }
  return mark.number;
}

// Whether the call about to be written (after any definitions it needs)
// draws at the point of the last move.
bool call_at_move() { return d_at_moved_point(dev.moved_x, dev.moved_y); }

// A call that leaves PostScript's current point and path as it found them:
// made at the point of the last move, a call after it may draw from there.
void put_call(double size, char prefix, int number, bool at_move) {
  procedure_call& call = dev.last_call;
  if (call.prefix != prefix || call.number != number ||
      std::bit_cast<uint64_t>(call.size) != std::bit_cast<uint64_t>(size)) {
    call.size = size;
    call.prefix = prefix;
    call.number = number;
    char text[ps_number_room];
    call.text.assign(text, ps_format_g(text, ps_written(size)));
    call.text += ' ';
    call.text += prefix;
    call.text += std::to_string(number);
    call.text += " \n";
  }
  dev.out.put(call.text);
  if (at_move) dev.moved_at = dev.out.position();
}

marker_proc& marker_record(int n) {
  size_t slot = n > 0 ? static_cast<size_t>(n) : 0;
  if (dev.marker_procs.size() <= slot) dev.marker_procs.resize(slot + 1);
  return dev.marker_procs[slot];
}

// Starts the definition of a marker procedure that moves by (dx, dy)
// character sizes from the current point, the size staying on the stack.
void begin_marker_procedure(marker_proc& m, std::string_view start) {
  m.page = dev.page;
  m.number = ++dev.procedures;
  dev.out.put('/');
  put_procedure_name('M', m.number);
  dev.out.put(" {");
  dev.out.put(start);
  dev.out.put("dup ");
  dev.out.put_g(m.dx);
  dev.out.put(" mul 1 index ");
  dev.out.put_g(m.dy);
  dev.out.put(" mul rmoveto ");
}

bool marker_written(const marker_proc& m, double dx, double dy) {
  return m.page == dev.page && m.dx == dx && m.dy == dy;
}

}  // namespace

void d_glyph_call(glyph_shape& shape, bool in_path, double hei) {
  // Inside a path the procedure adds to the path and leaves its end point.
  bool at_move = !in_path && call_at_move();
  put_call(hei, 'G', glyph_procedure(shape, in_path), at_move);
}

const ps_font_pair* d_marker_font(int n, int font, std::string (*short_name)(int)) {
  marker_proc& m = marker_record(n);
  if (m.font_page != dev.page || m.font != font) {
    m.font_page = dev.page;
    m.font = font;
    m.font_pair = d_find_ps_font(short_name(font));
  }
  return m.font_pair;
}

void d_marker_glyph_call(int n, glyph_shape& shape, double dx, double dy, double size) {
  bool at_move = call_at_move();
  int glyph = glyph_procedure(shape, false);
  marker_proc& m = marker_record(n);
  if (!marker_written(m, dx, dy) || m.glyph != glyph) {
    m.glyph = glyph;
    m.ps_font = nullptr;
    m.dx = dx;
    m.dy = dy;
    // The glyph's procedure leaves the state as it found it; the marker's
    // puts the current point back.
    begin_marker_procedure(m, "gsave ");
    put_procedure_name('G', glyph);
    dev.out.put(" grestore} bind def \n");
  }
  put_call(size, 'M', m.number, at_move);
}

void d_marker_char_call(int n, int font, const ps_font_pair& pair, int ch, double dx, double dy,
                        double size) {
  bool at_move = call_at_move();
  marker_proc& m = marker_record(n);
  if (!marker_written(m, dx, dy) || m.ps_font != &pair || m.ch != ch) {
    m.glyph = 0;
    m.ps_font = &pair;
    m.ch = ch;
    m.dx = dx;
    m.dy = dy;
    // The character is shown from the offset point in the font at the size,
    // and a new path begins at the marker's point, as after a move there.
    begin_marker_procedure(m, "currentpoint 3 -1 roll ");
    dev.out.put('/');
    dev.out.put(pair.ps_name);
    dev.out.put(" f ");
    put_char(ch, ") s m} bind def \n");
  }
  put_call(size, 'M', m.number, at_move);
  dev.cache_font = font;
  dev.cache_plane = 0;
  dev.cache_size = size;
}

void d_source(const std::string& line) {
  if (!device_debug()) return;
  dev.out.put("% SOURCE, ");
  dev.out.put(line);
}

void d_get_type(std::string& buffer) {
  buffer = "HARDCOPY, PS, FILLPATH";
  if (eps()) buffer += ", EPS,";
}

void d_write(std::string_view text) { dev.out.put(text); }
