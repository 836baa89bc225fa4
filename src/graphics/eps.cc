#include "graphics/eps.h"

#include <sys/stat.h>

#include <charconv>
#include <cmath>
#include <cstdio>
#include <cstring>
#include <filesystem>
#include <string_view>

#include "base/messages.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "platform/output_file.h"
#include "platform/text_file.h"

namespace {

constexpr std::string_view bounding_box_tag = "%%BoundingBox:";

// Isolates the included file from the figure and makes its page operators harmless.
constexpr std::string_view frame_open[] = {
    "/VUXSTATE save def \n",
    "gsave\n",
    "/a4small {} def /legal {} def\n",
    "/letter {} def /note {} def /copypage {} def \n",
    "/erasepage {} def /showpage {} def \n",
};

// The graphics state an EPS file may assume when it starts.
constexpr std::string_view eps_initial_state[] = {
    "0 setgray 0 setlinecap 0 setlinewidth 0 setlinejoin\n",
    "10 setmiterlimit [] 0 setdash\n",
};

constexpr std::string_view frame_close = "grestore VUXSTATE restore \n";

// Field separators of a bounding box line; the line end too, as pieces keep it.
bool is_separator(char c) { return c == ' ' || c == ':' || c == '\t' || c == '\n' || c == '\r'; }

// A whole field as a finite number; PostScript allows a leading "+".
bool parse_number(std::string_view field, double& value) {
  if (!field.empty() && field.front() == '+') field.remove_prefix(1);
  const char* end = field.data() + field.size();
  auto result = std::from_chars(field.data(), end, value);
  return result.ec == std::errc() && result.ptr == end && std::isfinite(value);
}

void report_unreadable(const std::string& name, int error) {
  msg_printf("Unable to open input file {%s} \n", name.c_str());
  msg_reason(error);
}

// The box of the last bounding box line that starts a line of the file; false
// when the file could not be read to its end.
bool scan_bounding_box(text_reader& file, eps_box& box) {
  std::string piece;
  bool line_start = true;
  while (file.read_piece(piece, eps_scan_piece)) {
    // A piece in the middle of a long line only looks like the start of one.
    if (line_start && piece.starts_with(bounding_box_tag)) box = eps_parse_bounding_box(piece);
    line_start = piece.back() == '\n';
  }
  return !file.failed();
}

// Copies the file unchanged; true when its text ended with a line end.
bool copy_lines(text_reader& file) {
  std::string piece;
  bool ended = true;
  while (file.read_piece(piece, eps_copy_piece)) {
    d_write(piece);
    ended = piece.back() == '\n';
  }
  return ended;
}

}  // namespace

eps_box eps_parse_bounding_box(const std::string& line) {
  if (!line.starts_with(bounding_box_tag)) return {};
  double numbers[4];
  int field = 0, taken = 0;
  size_t i = 0;
  while (i < line.size() && taken < 4) {
    while (i < line.size() && is_separator(line[i])) ++i;
    if (i == line.size()) break;
    size_t start = i;
    while (i < line.size() && !is_separator(line[i])) ++i;
    // The first field is the tag itself.
    if (field++ == 0) continue;
    if (!parse_number(std::string_view(line).substr(start, i - start), numbers[taken])) return {};
    ++taken;
  }
  if (taken < 4) return {};
  return {numbers[0], numbers[1], numbers[2], numbers[3]};
}

namespace {

// The figure being written cannot be placed into itself: the copy would read
// what it has just written, for ever.
// The figure is written under a temporary name until the page closes, so its
// final name may not exist yet or still hold an earlier figure: both count.
bool same_file(const std::string& a, const std::string& b) {
  struct stat info_a {
  }, info_b{};
  if (stat(a.c_str(), &info_a) == 0 && stat(b.c_str(), &info_b) == 0)
    return info_a.st_dev == info_b.st_dev && info_a.st_ino == info_b.st_ino;
  std::error_code error_a, error_b;
  std::filesystem::path path_a = std::filesystem::weakly_canonical(a, error_a);
  std::filesystem::path path_b = std::filesystem::weakly_canonical(b, error_b);
  return !error_a && !error_b && path_a == path_b;
}

bool is_the_output_file(const std::string& name) {
  if (same_file(name, dev.file_name)) return true;
  std::string temp = output_temp_name(output_slot::figure);
  return !temp.empty() && same_file(name, temp);
}

// Whether scaling the current matrix by s in both directions, as the inclusion
// does, leaves it flat (or without finite numbers), so that nothing can be drawn.
bool flat_after_scale(double s) {
  const gmatrix& m = g.image;
  double det = (m[0][0] * s) * (m[1][1] * s) - (m[0][1] * s) * (m[1][0] * s);
  return !std::isfinite(det) || det == 0;
}

}  // namespace

void g_postscript(const std::string& name, double width, double height) {
  if (g_drawing_suspended()) return;
  double cx, cy;
  g_get_xy(cx, cy);
  std::string type;
  g_get_type(type);
  if (type.find("PS") == std::string::npos) {
    g_box_stroke(cx, cy, cx + width, cy + height);
    return;
  }

  if (is_the_output_file(name)) {
    msg_printf("Invalid EPS file\n");
    return;
  }
  text_reader file;
  eps_box box;
  if (!file.open(name) || !scan_bounding_box(file, box)) {
    report_unreadable(name, file.error());
    return;
  }
  double w = box.urx - box.llx;
  double h = box.ury - box.lly;
  // Checked before anything is written, so a bad file leaves no trace in the output.
  if (w == 0 || h == 0 || !std::isfinite(w) || !std::isfinite(h)) {
    msg_printf("Invalid EPS file\n");
    return;
  }
  // Scaled to nothing the picture is not drawn, as nothing is under a flat
  // matrix: copied anyway it would come out under the last usable one.
  if (flat_after_scale(width / w)) {
    msg_printf("Image matrix FLAT, a 1D world, giving up \n");
    return;
  }
  if (!file.open(name)) {
    report_unreadable(name, file.error());
    return;
  }

  // A pending line is stroked now, outside the frame, so the restore cannot bring it back.
  g_flush();
  int depth = gcore.depth;
  g_gsave();
  if (gcore.depth != depth + 1) return;  // refused and reported: there would be nothing to restore

  for (std::string_view line : frame_open) d_write(line);
  g_translate(cx, cy);
  g_move(0, 0);
  g_scale(width / w, width / w);
  g_translate(-box.llx, -box.lly);
  for (std::string_view line : eps_initial_state) d_write(line);
  // A last line without its line end (often "%%EOF") would swallow the closing line.
  if (!copy_lines(file)) d_write("\n");
  file.close();
  d_write(frame_close);
  g_grestore();
}
