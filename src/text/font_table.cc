#include "text/font_table.h"

#include <cctype>
#include <cerrno>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <vector>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "base/upper_case.h"
#include "language/eval.h"
#include "platform/platform.h"
#include "platform/text_file.h"
#include "text/binary_file.h"
#include "text/myfont.h"

font_state font_table;
namespace {

double eval_font_expression(const std::string& expression) {
  return eval_expression_text(expression);
}

constexpr font_test_seam_table default_font_seams = {.free_memory = platform_free_memory,
                                                     .eval_text = eval_font_expression};

}  // namespace

font_test_seam_table font_test_seams = default_font_seams;

void font_test_seams_reset() { font_test_seams = default_font_seams; }

namespace {

// The files every font gets in low-memory mode, and those of PLOTTER.
constexpr const char* simple_metric_file = "pstr.fmt";
constexpr const char* simple_vector_file = "plsr.fve";
constexpr const char* plotter_metric_file = "plsr.fmt";
constexpr const char* plotter_vector_file = "plsr.fve";
// PLOTTER unloads and redirects the text fonts 1 to 8; the plotter fonts 82
// to 85 get the same files and keep their metrics.
constexpr int plotter_first_text = 1, plotter_last_text = 8;
constexpr int plotter_first_own = 82, plotter_last_own = 85;
// Names per line of the list of fonts printed for an unknown name.
constexpr int cvtfont_names_per_line = 4;

// The metric files of the glyph planes 1 and 2 are the font's own with these
// ends, and hold these encoding numbers.
constexpr const char* plane_file_ends[glyph_plane_count] = {".fmt", "-latin1.fmt", "-latinext.fmt"};
constexpr int plane_encodings[glyph_plane_count] = {0, font_encoding_latin1,
                                                    font_encoding_latin_ext};

bool valid_number(int n) { return n > 0 && n < font_table_size; }

bool debugging() { return (settings.debug_flags & debug_fonts) != 0; }

void ensure_table() {
  if (!font_table.table_read) font_init();
}

long long free_bytes() { return font_test_seams.free_memory(); }

// What separates the fields of a "font.dat" line.
bool is_font_separator(char c) { return c == ' ' || c == '\t' || c == ','; }

// Next field of line from pos, skipping separators first; empty at the end.
std::string next_field(const std::string& line, size_t& pos) {
  size_t start = pos;
  while (start < line.size() && is_font_separator(line[start])) ++start;
  if (start >= line.size()) {
    pos = line.size();
    return {};
  }
  size_t end = start;
  while (end < line.size() && !is_font_separator(line[end])) ++end;
  pos = end < line.size() ? end + 1 : end;
  return line.substr(start, end - start);
}

std::string trimmed(const std::string& text) {
  size_t start = text.find_first_not_of(" \t,\r\n");
  if (start == std::string::npos) return {};
  size_t end = text.find_last_not_of(" \t\r\n");
  return text.substr(start, end - start + 1);
}

// One "font.dat" line: name, number, metric, vector, screen, second screen.
void read_font_line(std::string line) {
  strip_line_end(line);
  size_t bang = line.find('!');
  if (bang != std::string::npos) line.resize(bang);
  size_t pos = 0;
  std::string name = next_field(line, pos);
  if (name.empty()) return;
  std::string number = next_field(line, pos);
  std::string metric = next_field(line, pos);
  std::string vector = next_field(line, pos);
  std::string screen = next_field(line, pos);
  std::string screen2 = trimmed(line.substr(pos));
  int n = std::atoi(number.c_str());
  if (!valid_number(n)) return;
  font_rec& f = font_table.fonts[n];
  f.name = upper_case(name.substr(0, font_name_max));
  f.file_metric = metric;
  f.file_vector = vector;
  f.file_bitmap = screen2.empty() ? screen : screen2;
  if (settings.simple_fonts) {
    if (f.file_metric.empty()) f.file_metric = simple_metric_file;
    f.file_vector = simple_vector_file;
  }
  if (n > font_table.font_max) font_table.font_max = n;
}

void report_damaged(const std::string& path) {
  msg_printf("Font metric file {%s} is damaged \n", path.c_str());
}

// One string of a ligature and kerning record: count bytes, the text up to
// its NUL. A count of -1 is reported and leaves the part absent.
bool read_record_part(binary_cursor& in, int count, mem_vector<unsigned char>& out) {
  if (count == -1) {
    msg_printf("error -1 in get_str \n");
    return true;
  }
  if (count < 0 || !in.take(static_cast<size_t>(count))) return false;
  const unsigned char* p = in.bytes.data() + in.pos - count;
  size_t length = 0;
  while (length < static_cast<size_t>(count) && p[length] != 0) ++length;
  out.assign(p, p + length);
  return true;
}

bool read_kern_values(binary_cursor& in, int count, lig_kern_entry& entry) {
  if (count == -1) {
    msg_printf("error -1 in get_str \n");
    return true;
  }
  size_t bytes = static_cast<size_t>(count) * metric_kern_item_size;
  if (count < 0 || !in.take(bytes)) return false;
  binary_cursor item{in.bytes, in.pos - bytes};
  entry.kern_values.resize(entry.kern_chars.size());
  for (size_t i = 0; i < entry.kern_chars.size(); ++i) {
    item.pos = in.pos - bytes + i * metric_kern_item_size;
    // Kern characters past the values that the record holds get no kern.
    entry.kern_values[i] = i < static_cast<size_t>(count) ? item.float32() : 0.0f;
  }
  return true;
}

// Reads the records after the character metrics until a code 0; false when
// the file ends inside them or holds impossible counts.
bool read_lig_kern(binary_cursor& in, mem_vector<lig_kern_entry>& table) {
  for (;;) {
    int code = in.int16();
    if (in.bad) return false;
    if (code == 0) return true;
    if (code < 0 || code >= metric_char_count) return false;
    lig_kern_entry entry;
    int n = in.int16();
    if (in.bad || !read_record_part(in, n, entry.lig_chars)) return false;
    if (!read_record_part(in, n, entry.lig_results)) return false;
    entry.lig_results.resize(entry.lig_chars.size(), 0);
    int m = in.int16();
    if (in.bad || !read_record_part(in, m, entry.kern_chars)) return false;
    if (!read_kern_values(in, m, entry)) return false;
    table[static_cast<size_t>(code)] = std::move(entry);
  }
}

// The character metrics and the ligature and kerning records after the
// header; false when the file is damaged.
bool read_metric_body(binary_cursor& in, mem_vector<char_metric>& metric,
                      mem_vector<lig_kern_entry>& ligkern) {
  for (char_metric& m : metric) {
    m.width = in.float32();
    m.unused = in.float32();
    m.x1 = in.float32();
    m.y1 = in.float32();
    m.x2 = in.float32();
    m.y2 = in.float32();
  }
  return !in.bad && read_lig_kern(in, ligkern);
}

void read_metric_header(binary_cursor& in, font_rec& f) {
  f.encoding = in.int16();
  f.space = in.float32();
  f.space_stretch = in.float32();
  f.space_shrink = in.float32();
  in.take(4);
  f.slant = in.float32();
  in.take(8);
  for (float& v : f.box) v = in.float32();
  in.take(18);
}

// Opens the metric file of font n, falling back to font 1's; ends the run
// when that is missing too.
std::vector<unsigned char> read_metric_file(int n, std::string& path) {
  font_rec& f = font_table.fonts[n];
  std::vector<unsigned char> bytes;
  path = font_path(f.file_metric);
  if (!f.file_metric.empty() && binary_read_all(path, bytes)) return bytes;
  msg_printf("(Warning) Font Metric not found [%d] (%s), Spacing wrong \n", n,
             f.file_metric.c_str());
  f.file_metric = font_table.fonts[1].file_metric;
  path = font_path(f.file_metric);
  if (!f.file_metric.empty() && binary_read_all(path, bytes)) return bytes;
  msg_printf("Couldn't open {%s} \n", path.c_str());
  fatal_exit("Can't open font file \n");
}

void read_metrics(int n) {
  std::string path;
  std::vector<unsigned char> bytes = read_metric_file(n, path);
  ++font_table.metric_reads;
  font_rec& f = font_table.fonts[n];
  // Built apart and moved in at the end, so that a release of cached data
  // during these allocations cannot meet a half-read font.
  mem_vector<char_metric> metric(metric_char_count);
  mem_vector<lig_kern_entry> ligkern(metric_char_count);
  binary_cursor in{bytes};
  read_metric_header(in, f);
  if (debugging())
    msg_printf("Encoding %d  slant %f,  box %f %f %f %f \n", f.encoding,
               static_cast<double>(f.slant), static_cast<double>(f.box[0]),
               static_cast<double>(f.box[1]), static_cast<double>(f.box[2]),
               static_cast<double>(f.box[3]));
  if (!read_metric_body(in, metric, ligkern)) report_damaged(path);
  f.metric = std::move(metric);
  f.ligkern = std::move(ligkern);
}

// The metric file of glyph plane 1 or 2 beside the font's own metric file.
std::string plane_file(const std::string& metric_file, int plane) {
  std::string stem = metric_file;
  std::string_view own = plane_file_ends[0];
  if (stem.size() >= own.size() && stem.compare(stem.size() - own.size(), own.size(), own) == 0)
    stem.resize(stem.size() - own.size());
  return stem + plane_file_ends[plane];
}

// Reads glyph plane 1 or 2 of font n; a missing file leaves the font without it.
void read_plane(int n, int plane) {
  font_rec& f = font_table.fonts[n];
  f.planes[plane - 1].looked_for = true;
  std::string path = font_path(plane_file(f.file_metric, plane));
  std::vector<unsigned char> bytes;
  if (f.file_metric.empty() || !binary_read_all(path, bytes)) return;
  mem_vector<char_metric> metric(metric_char_count);
  mem_vector<lig_kern_entry> ligkern(metric_char_count);
  binary_cursor in{bytes};
  font_rec header;
  read_metric_header(in, header);
  if (header.encoding != plane_encodings[plane] || !read_metric_body(in, metric, ligkern)) {
    report_damaged(path);
    return;
  }
  font_plane& p = font_table.fonts[n].planes[plane - 1];
  p.metric = std::move(metric);
  p.ligkern = std::move(ligkern);
}

// The metrics of glyph c of font n (loaded if needed), or null.
const char_metric* glyph_metric(int n, int c) {
  if (!valid_number(n) || c < 0 || c >= font_glyph_count) return nullptr;
  int plane = font_glyph_plane(c);
  if (!font_has_plane(n, plane)) return nullptr;
  const font_rec& f = font_table.fonts[n];
  const mem_vector<char_metric>& metric = plane == 0 ? f.metric : f.planes[plane - 1].metric;
  return &metric[static_cast<size_t>(c % metric_char_count)];
}

void print_font_list() {
  int shown = 0;
  for (int i = 1; i <= font_table.font_max; ++i) {
    const std::string& name = font_table.fonts[i].name;
    if (name.empty()) continue;
    ++shown;
    msg_printf(shown % cvtfont_names_per_line == 0 ? "  {%s} \n" : "  {%s} ", name.c_str());
  }
  // The list ends its line, so that the next message starts on one of its own.
  if (shown % cvtfont_names_per_line != 0) msg_printf("\n");
}

int find_font(const std::string& upper_name) {
  ensure_table();
  for (int i = 1; i <= font_table.font_max; ++i)
    if (!font_table.fonts[i].name.empty() && font_table.fonts[i].name == upper_name) return i;
  return 0;
}

// The evaluator's answer as a font number; what no font number can be gives 1.
int font_number_of(double value) {
  if (!std::isfinite(value) || value < 0 || value >= font_table_size) return 1;
  return held_int(value);
}

const lig_kern_entry* lig_kern_of(int n, int c) {
  if (!valid_number(n) || c < 0 || c >= font_glyph_count) return nullptr;
  font_load(n);
  int plane = font_glyph_plane(c);
  if (plane > 0 && !font_has_plane(n, plane)) return nullptr;
  const font_rec& f = font_table.fonts[n];
  const mem_vector<lig_kern_entry>& table = plane == 0 ? f.ligkern : f.planes[plane - 1].ligkern;
  if (table.empty()) return nullptr;
  return &table[static_cast<size_t>(c % metric_char_count)];
}

// The lower half of the standard encoding is in every plane.
bool in_every_plane(int glyph) { return glyph >= 0 && glyph < glyph_plane_first_own; }

}  // namespace

void font_reset() {
  myfont_reset();
  font_table = font_state{};
}

void font_init() {
  font_table.table_read = true;
  std::string path = font_path("font.dat");
  text_reader in;
  if (!in.open(path)) {
    msg_printf("Unable to open font.dat file {%s} \n", path.c_str());
    msg_reason(in.error(), {}, "Reason : ");
    return;
  }
  std::string line;
  while (in.read_piece(line, font_dat_line_max)) read_font_line(line);
}

namespace {

// False, reported, for 0 and for a number the table cannot hold.
bool font_number_ok(int n) {
  if (n == 0) {
    msg_printf("There is no zero font, errorloading font \n");
    return false;
  }
  if (!valid_number(n)) {
    msg_printf("Invalid font number %d \n", n);
    return false;
  }
  return true;
}

}  // namespace

void font_select(int n) {
  if (font_number_ok(n)) ensure_table();
}

void font_load(int n) {
  if (!font_number_ok(n)) return;
  if (font_table.fonts[n].loaded()) return;
  ensure_table();
  // Without "font.dat" (already reported) the run goes on without fonts:
  // there is no file to read.
  if (font_table.font_max == 0) return;
  if (debugging()) {
    msg_printf("Load font number %d \n", n);
    msg_printf("Have loaded font.dat \n");
  }
  long long free_now = free_bytes();
  if (free_now >= 0 && free_now < font_low_memory) font_free_memory();
  if (debugging()) msg_printf("Loading metrics now \n");
  read_metrics(n);
}

void font_unload(int n) {
  if (!valid_number(n)) return;
  font_rec& f = font_table.fonts[n];
  f.metric = mem_vector<char_metric>();
  f.ligkern = mem_vector<lig_kern_entry>();
  for (font_plane& p : f.planes) p = font_plane{};
}

void font_free_memory() {
  auto short_of_memory = [](long long limit) {
    long long free_now = free_bytes();
    return free_now >= 0 && free_now <= limit;
  };
  if (!short_of_memory(font_enough_memory - 1)) return;
  myfont_free();
  if (!short_of_memory(font_low_memory)) return;
  for (int n = font_table_size - 1; n >= 1; --n) {
    if (!font_table.fonts[n].loaded()) continue;
    font_unload(n);
    if (!short_of_memory(font_low_memory)) return;
  }
}

void font_release_cache() {
  if (!myfont.busy) myfont_free();
  for (int n = 1; n < font_table_size; ++n) font_unload(n);
}

std::string font_get_name(int n) {
  if (!valid_number(n)) return {};
  ensure_table();
  return font_table.fonts[n].name;
}

int font_get_encoding(int n) {
  if (!valid_number(n)) return 0;
  font_load(n);
  return font_table.fonts[n].encoding;
}

std::string font_get_vector_file(int n) {
  if (!valid_number(n)) return {};
  ensure_table();
  return font_table.fonts[n].file_vector;
}

const font_rec* font_record(int n) {
  if (n < 0 || n >= font_table_size) return nullptr;
  ensure_table();
  return &font_table.fonts[n];
}

bool font_has_plane(int n, int plane) {
  if (!valid_number(n) || plane < 0 || plane >= glyph_plane_count) return false;
  font_load(n);
  font_rec& f = font_table.fonts[n];
  if (plane == 0 || !f.loaded()) return f.loaded();
  if (!f.planes[plane - 1].looked_for) read_plane(n, plane);
  return !font_table.fonts[n].planes[plane - 1].metric.empty();
}

void font_char_bbox(int n, int c, double& x1, double& y1, double& x2, double& y2) {
  x1 = y1 = x2 = y2 = 0;
  const char_metric* m = glyph_metric(n, c);
  if (!m) return;
  x1 = m->x1;
  y1 = m->y1;
  x2 = m->x2;
  y2 = m->y2;
}

double font_char_width(int n, int c) {
  const char_metric* m = glyph_metric(n, c);
  return m ? static_cast<double>(m->width) : 0.0;
}

bool font_lig(int n, int& c, int next) {
  if (c >= metric_char_count) return false;
  const lig_kern_entry* entry = lig_kern_of(n, c);
  if (!entry || next <= 0 || next >= metric_char_count) return false;
  for (size_t i = 0; i < entry->lig_chars.size(); ++i) {
    // A result 0 can only come from a damaged file: no character lives there.
    if (entry->lig_chars[i] != next || entry->lig_results[i] == 0) continue;
    if (debugging()) msg_printf("font p_fnt %d Lig pos %d \n ", n, static_cast<int>(i));
    c = entry->lig_results[i];
    return true;
  }
  return false;
}

void font_kern(int n, int c, int next, double& k) {
  k = 0;
  int plane = font_glyph_plane(c);
  if (next > 0 && next < font_glyph_count && font_glyph_plane(next) != plane) {
    // A pair across planes meets in the plane of its glyph that is not in every plane.
    if (plane == 0 && in_every_plane(c)) {
      plane = font_glyph_plane(next);
      c += font_glyph(plane, 0);
    } else if (in_every_plane(next)) {
      next += font_glyph(plane, 0);
    } else {
      return;
    }
  }
  const lig_kern_entry* entry = lig_kern_of(n, c);
  if (!entry || next <= 0 || next >= font_glyph_count) return;
  int code = next % metric_char_count;
  for (size_t i = 0; i < entry->kern_chars.size(); ++i) {
    if (entry->kern_chars[i] != code) continue;
    k = entry->kern_values[i];
    return;
  }
}

void font_replace_vector(int n) {
  if (!valid_number(n)) return;
  ensure_table();
  font_table.fonts[n].file_vector = font_table.fonts[1].file_vector;
}

void font_use_plotter() {
  ensure_table();
  auto redirect = [](int n) {
    font_table.fonts[n].file_vector = plotter_vector_file;
    font_table.fonts[n].file_metric = plotter_metric_file;
    // Characters copied from the old vector file must not be drawn again.
    myfont_forget(n);
  };
  for (int n = plotter_first_text; n <= plotter_last_text; ++n) {
    font_unload(n);
    redirect(n);
  }
  for (int n = plotter_first_own; n <= plotter_last_own; ++n) redirect(n);
}

int cvtfont(std::string_view name) {
  std::string key = upper_case(name.substr(0, cvtfont_name_max));
  // An expression whose value is again an expression is looked up as a name,
  // so that a variable naming itself cannot recurse without end.
  if (font_name_is_expression(key) && font_table.cvtfont_depth == 0) {
    ++font_table.cvtfont_depth;
    double value = font_test_seams.eval_text("cvtfont(" + key + ")");
    --font_table.cvtfont_depth;
    return font_number_of(value);
  }
  if (int n = find_font(key)) return n;
  msg_printf("Invalid font name {%s}, NFNT %d expecting one of: \n\t", key.c_str(),
             font_table.font_max);
  print_font_list();
  return 1;
}

font_operand cvtfont_compile(const std::string& token) {
  std::string key = upper_case(token.substr(0, cvtfont_name_max));
  if (font_name_is_expression(token)) return font_operand{0, "cvtfont(" + token + ")"};
  if (int n = find_font(key)) return font_operand{n, {}};
  msg_printf("Invalid font name {%s}, expecting one of: \n\t", key.c_str());
  print_font_list();
  return font_operand{1, {}};
}

int font_tex_code(const std::string& font_name, int tex_code) {
  for (const tex_code_move& move : tex_code_moves)
    if (move.tex_code == tex_code && font_name == move.font) return move.code;
  return tex_code;
}
