#include "graphics/device.h"

#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>

#include <sys/stat.h>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "graphics/primitives.h"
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

// Font sizes below this cannot be shown.
constexpr double min_font_size = 0.00001;
// Line widths below this are written as 0, the device's thinnest line.
constexpr double min_line_width = 0.0002;
// A zero line width means a thin line of this width.
constexpr double thin_line_width = 0.02;
// Hatch spacing and line width are given in 1/160 cm.
constexpr double hatch_unit = 160.0;

bool eps() { return settings.eps_mode; }
bool in_path() { return g.inpath; }
bool device_debug() { return (settings.debug_flags & debug_device) != 0; }

void end_with_output_failure() {
  dev.out.close();
  output_discard();
  std::fflush(stdout);
  std::exit(2);
}

// A figure that cannot be written whole is no figure: the failure is reported
// once, the unfinished file removed and the run ended with status 2.
void report_write_failure() {
  if (!dev.out.take_failure()) return;
  std::fprintf(stderr, "=========Unable to write to output file %s\n",
               std::strerror(dev.out.error()));
  end_with_output_failure();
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

void put_circle(double r) {
  dev.out.put_gs({g.curx, g.cury, r});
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
  if (!file.open(settings.exe_dir + "font/psfont.dat")) return;
  std::string line, first, second;
  while (dev.fonts.size() < static_cast<size_t>(max_ps_fonts) &&
         file.read_piece(line, psfont_line_length)) {
    if (psfont_fields(line, first, second)) dev.fonts.push_back({first, second});
  }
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
  output_discard();
  output_file_reset();
  dev.file_name.clear();
  dev.segments = 0;
  dev.color = 0;
  dev.fill = 0;
  dev.cache_font = 0;
  dev.cache_size = 0.0;
  dev.fonts.clear();
  dev.psfont_read = false;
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

void d_open(double width, double height) {
  dev.file_name = d_output_name();
  if (is_the_script(dev.file_name)) {
    msg_printf("Output file {%s} is the script being run, not written \n", dev.file_name.c_str());
    std::fflush(stdout);
    std::exit(2);
  }
  if (!dev.out.open(output_begin(dev.file_name))) {
    output_discard();
    std::fprintf(stderr, "PS open file VUX_OUTPUT: %s\n", std::strerror(errno));
    std::fflush(stdout);
    std::exit(2);
  }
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

void d_init() {
  g_scale(72, 72);
  g_scale(0.393701, 0.393701);
  if (eps()) return;
  g_translate(1.5, 1.01);
  double width, height;
  g_get_usersize(width, height);
  if (width > height) {
    dev.out.put("% Flipping coord system \n");
    g_move(0, 0);
    g_rotate(90);
    g_translate(0, -height);
    g_move(0, 0);
  }
}

void d_close() {
  g_flush();
  dev.out.put("showpage \n");
  dev.out.put("grestore \n");
  dev.out.put("%%Trailer \n");
  if (!eps() && settings.add_ctrl_d) dev.out.put(ctrl_d_line);
  dev.out.close();
  report_write_failure();
  if (!output_commit()) {
    std::fprintf(stderr, "=========Unable to write to output file %s\n", std::strerror(errno));
    end_with_output_failure();
  }
}

void d_newpath() {
  dev.out.put(" newpath ");
  dev.segments = 0;
}

void d_move(double x, double y) {
  dev.out.put_gs({x, y});
  if (in_path()) {
    dev.out.put("moveto \n");
    return;
  }
  ++dev.segments;
  dev.out.put("m \n");
}

void d_line(double x, double y) {
  if (device_debug()) msg_printf("in d_line  g.curx,y  %g %g ", g.curx, g.cury);
  if (!g.xinline) d_move(g.curx, g.cury);
  ++dev.segments;
  if (dev.segments > settings.max_path) {
    msg_printf("Warning, complex path, if filling fails then try /nomaxpath \n");
    dev.segments = 0;
    g_flush();
    d_move(g.curx, g.cury);
  }
  dev.out.put_gs({x, y});
  dev.out.put("l \n");
  report_write_failure();
}

void d_closepath() { dev.out.put("closepath \n"); }
void d_reverse() { dev.out.put("reversepath \n"); }

void d_arcto(double x1, double y1, double x2, double y2, double r) {
  if (!g.xinline) d_move(g.curx, g.cury);
  dev.out.put_gs({x1, y1, x2, y2, r});
  dev.out.put("arcto ");
  dev.out.put_gs({x2, y2});
  dev.out.put("l \n");
  g.xinline = true;
}

void d_arc(double r, double a1, double a2, double cx, double cy) {
  put_arc(r, a1, a2, cx, cy, "arc \n");
  g.xinline = true;
}

void d_narc(double r, double a1, double a2, double cx, double cy) {
  put_arc(r, a1, a2, cx, cy, "arcn \n");
  g.xinline = true;
}

void d_bezier(double x1, double y1, double x2, double y2, double x3, double y3) {
  if (!in_path()) {
    g_flush();
    dev.out.put_gs({g.curx, g.cury});
    dev.out.put("moveto ");
  }
  dev.out.put_gs({x1, y1, x2, y2, x3, y3});
  dev.out.put("curveto \n");
  if (!in_path()) g.xinline = true;
}

void d_box_stroke(double x1, double y1, double x2, double y2) {
  if (in_path()) {
    put_box_path(x1, y1, x2, y2);
    return;
  }
  g_flush();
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
  g_flush();
  dev.out.put(" newpath ");
  put_box_path(x1, y1, x2, y2);
  d_fill();
  dev.out.put("newpath \n");
}

void d_circle_stroke(double r) {
  if (in_path()) {
    dev.out.put(' ');
    put_circle(r);
    return;
  }
  g_flush();
  dev.out.put(" newpath  ");
  put_circle(r);
  dev.out.put("stroke \n");
}

void d_circle_fill(double r) {
  if (in_path()) {
    dev.out.put(' ');
    put_circle(r);
    return;
  }
  g_flush();
  dev.out.put("newpath ");
  put_circle(r);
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

void d_gsave() { dev.out.put("gsave \n"); }

void d_grestore() {
  g_flush();
  dev.out.put("grestore \n");
  // PostScript's grestore brings back the font of its gsave: the next
  // character must select its own again.
  dev.cache_font = 0;
  dev.cache_size = 0.0;
  graphics_record state = g;
  d_set_color(state.color);
  d_set_fill(state.fill);
  d_set_line_width(state.lwidth);
  d_set_line_style(state.lstyle);
}

void d_set_path(int) {}

void d_set_matrix(const std::array<std::array<double, 3>, 3>& m) {
  dev.out.put(" [");
  dev.out.put_gs({m[0][0], m[1][0], m[0][1], m[1][1], m[0][2]});
  dev.out.put_g(m[1][2]);
  dev.out.put("] umatrix \n ");
}

void d_set_color(uint32_t c) {
  g_flush();
  dev.color = c;
  put_color(c);
}

void d_set_fill(uint32_t c) { dev.fill = c; }

void d_set_line_cap(int n) {
  if (!in_path()) g_flush();
  dev.out.put_d(n);
  dev.out.put(" setlinecap \n");
}

void d_set_line_join(int n) {
  if (!in_path()) g_flush();
  dev.out.put_d(n);
  dev.out.put(" setlinejoin \n");
}

void d_set_line_width(double w) {
  if (!in_path()) g_flush();
  if (w == 0) w = thin_line_width;
  if (w < min_line_width) w = 0;
  dev.out.put_g(w);
  dev.out.put(" setlinewidth \n");
}

void d_set_line_style(std::string_view s) {
  if (!in_path()) g_flush();
  if (s.size() == 1 && s[0] >= '0' && s[0] <= '=') s = line_style_table[s[0] - '0'];
  dev.out.put('[');
  dev.dash_period = 0;
  for (char c : s) {
    double dash = (c - '0') * g.dashlen;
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

void d_char(int font, int ch) {
  if (!dev.psfont_read) read_psfont();
  if (ghooks.font_get_encoding(font) > 2) {
    ghooks.mychar(font, ch);
    return;
  }
  if (!ps_glyphs_in_range(g.image)) {
    report_glyphs_from_outlines();
    ghooks.mychar(font, ch);
    return;
  }
  if (font != dev.cache_font || g.hei != dev.cache_size) {
    if (g.hei < min_font_size) {
      msg_printf("Font size is zero, error ********* \n");
      return;
    }
    const ps_font_pair* pair = d_find_ps_font(ghooks.font_get_name(font));
    if (!pair) {
      ghooks.mychar(font, ch);
      return;
    }
    dev.cache_font = font;
    dev.cache_size = g.hei;
    dev.out.put(' ');
    dev.out.put_f(g.hei);
    dev.out.put(" /");
    dev.out.put(pair->ps_name);
    dev.out.put(" f ");
  }
  put_char(ch, in_path() ? ") ps " : ") s ");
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
