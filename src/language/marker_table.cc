/*
 * Turns marker names into numbers and numbers into something that can be drawn. All state is in
 * the global markers: fonts holds the built-ins first and a script's own after them, subs holds
 * the subroutine markers. marker_table_keep_builtins has to run before a script's definitions,
 * since it fills the built-in part and cuts off the rest. Looking up a font or subroutine by name
 * is left until marker_settle_font or marker_sub_slot asks for that entry.
 */
#include "language/marker_table.h"

#include <string>

#include "base/messages.h"
#include "language/hooks.h"
#include "language/subroutines.h"

marker_table_state markers;

namespace {

// Built-in font markers in number order; dx 0 means centre at first use.
constexpr builtin_marker builtin_table[] = {
    {"DOT", "RM", 46, -0.125, -0.0435, 3.0},
    {"CROSS", "TEXSY", 2, -0.375, -0.24, 1.0},
    {"FCIRCLE", "VUXMARK", 4, -0.5, -0.5, 0.7},
    {"FSQUARE", "VUXMARK", 6, -0.5, -0.5, 0.7},
    {"FTRIANGLE", "VUXMARK", 5, -0.5, -0.433, 0.7},
    {"FDIAMOND", "VUXMARK", 7, -0.5, -0.7, 0.7},
    {"CIRCLE", "VUXMARK", 12, -0.5, -0.5, 0.7},
    {"SQUARE", "VUXMARK", 2, -0.5, -0.5, 0.7},
    {"TRIANGLE", "VUXMARK", 1, -0.5, -0.433, 0.7},
    {"DIAMOND", "VUXMARK", 3, -0.5, -0.7, 0.7},
    // TeX text fonts hold "+" at 43 (math italic has a harpoon there).
    {"PLUS", "TEXCMR", 43, -0.375, -0.24, 1.0},
    {"CLUB", "TEXSY", 124, -0.38, -0.3, 1.0},
    {"HEART", "TEXSY", 126, -0.38, -0.34, 1.0},
    {"DIAMONDZ", "TEXSY", 125, -0.38, -0.26, 1.0},
    {"SPADE", "TEXSY", 127, -0.375, -0.24, 1.0},
    {"STAR", "TEXMI", 63, -0.25, -0.21, 1.0},
    {"SNAKE", "TEXSY", 120, -0.21, -0.22, 1.0},
    {"DAG", "TEXSY", 121, -0.21, -0.22, 1.0},
    {"DDAG", "TEXSY", 122, -0.21, -0.22, 1.0},
    {"ASTERIX", "TEXSY", 3, -0.25, -0.24, 1.0},
    {"ASTERISK", "TEXSY", 3, -0.25, -0.24, 1.0},
    {"OPLUS", "TEXSY", 8, -0.4, -0.24, 1.0},
    {"OMINUS", "TEXSY", 9, -0.4, -0.24, 1.0},
    {"OTIMES", "TEXSY", 10, -0.4, -0.24, 1.0},
    {"ODOT", "TEXSY", 12, -0.4, -0.24, 1.0},
    {"TRIANGLEZ", "TEXSY", 52, -0.44, -0.26, 1.0},
    {"DIAMONDZ", "TEXSY", 125, -0.38, -0.26, 1.0},
    {"WCIRCLE", "VUXMARK", 8, -0.5, -0.5, 0.7},
    {"WTRIANGLE", "VUXMARK", 9, -0.5, -0.433, 0.7},
    {"WSQUARE", "VUXMARK", 10, -0.5, -0.5, 0.7},
    {"WDIAMOND", "VUXMARK", 11, -0.5, -0.7, 0.7},
    {"PLANE", "PSZD", 40, 0, 0, 1.0},
    {"HANDPEN", "PSZD", 45, 0, 0, 1.0},
    {"SCIRCLE", "PSZD", 109, 0, 0, 1.0},
    {"SSQUARE", "PSZD", 111, 0, 0, 1.0},
    {"PHONE", "PSZD", 37, 0, 0, 1.0},
    {"LETTER", "PSZD", 41, 0, 0, 1.0},
    {"STAR2", "PSZD", 69, 0, 0, 1.0},
    {"STAR3", "PSZD", 79, 0, 0, 1.0},
    {"STAR4", "PSZD", 98, 0, 0, 1.0},
    {"FLOWER", "PSZD", 96, 0, 0, 1.0},
};
static_assert(std::size(builtin_table) == 41);
// g_defmarker refuses entries past the limit, so a longer table would lose its last built-ins; 61
// - 41 leaves 20 places for a script.
static_assert(std::size(builtin_table) <= max_font_markers);

}  // namespace

std::span<const builtin_marker> builtin_markers() { return builtin_table; }

void marker_table_reset() { markers = marker_table_state{}; }

void marker_table_keep_builtins() {
  if (markers.builtin_count == 0) {
    markers.fonts.clear();
    for (const builtin_marker& m : builtin_markers())
      g_defmarker(m.name, m.font_name, m.ch, m.dx, m.dy, m.scale, m.dx == 0);
    markers.builtin_count = static_cast<int>(markers.fonts.size());
  }
  // Built-ins keep a font number and centred offsets already settled, so a later compile does not
  // look them up again.
  marker_table_truncate(markers.builtin_count);
}

void g_defmarker(std::string_view name, std::string_view font_name, int ch, double dx, double dy,
                 double scale, bool centre) {
  if (static_cast<int>(markers.fonts.size()) >= max_font_markers) {
    msg_printf("Too many markers defined \n");
    return;
  }
  font_marker m;
  m.name = name;
  m.font_name = font_name;
  m.font = centre ? -1 : 0;
  m.ch = ch;
  m.dx = dx;
  m.dy = dy;
  m.scale = scale;
  markers.fonts.push_back(std::move(m));
}

void g_defmarker_sub(std::string_view name, std::string_view sub_name) {
  for (sub_marker& m : markers.subs) {
    if (m.name == name) {
      m.name = name;
      m.sub_name = sub_name;
      // A redefinition keeps the entry's place, so numbers already compiled into p-code still fit;
      // -1 makes the next marker_sub_slot call look up the new subroutine.
      m.sub = -1;
      return;
    }
  }
  // Checked only after the search, so a full table still accepts a new subroutine for a known
  // name.
  if (static_cast<int>(markers.subs.size()) >= max_sub_markers) {
    msg_printf("Too many subroutine markers defined \n");
    return;
  }
  markers.subs.push_back(sub_marker{std::string(name), std::string(sub_name), -1});
}

void marker_table_truncate(int count) {
  if (count < 0) count = 0;
  if (static_cast<size_t>(count) < markers.fonts.size())
    markers.fonts.resize(static_cast<size_t>(count));
  markers.subs.clear();
}

int marker_font_count() { return static_cast<int>(markers.fonts.size()); }
int marker_sub_count() { return static_cast<int>(markers.subs.size()); }

const font_marker& marker_font_entry(int n) { return markers.fonts[static_cast<size_t>(n - 1)]; }

const font_marker& marker_settle_font(int n) {
  font_marker& m = markers.fonts[static_cast<size_t>(n - 1)];
  if (m.font > 0) return m;
  // Read before the lookup overwrites the -1 that carries this flag.
  bool centre = m.font == -1;
  m.font = language_hooks.cvtfont(m.font_name);
  if (!centre) return m;
  double x1, y1, x2, y2;
  language_hooks.font_char_bbox(m.font, m.ch, x1, y1, x2, y2);
  // Offsets given with the marker count from the box's centre: for a box from 0.1 to 0.7 and dx 0
  // the result is 0 - 0.1 - 0.3 = -0.4.
  m.dx = m.dx - x1 - (x2 - x1) / 2;
  m.dy = m.dy - y1 - (y2 - y1) / 2;
  return m;
}

int marker_sub_slot(int n) {
  sub_marker& m = markers.subs[static_cast<size_t>(n - 1)];
  if (m.sub <= 0) m.sub = sub_find(m.sub_name);
  if (m.sub > 0) return m.sub;
  // Back to unknown, so a subroutine defined later is found at the next call.
  m.sub = -1;
  return 0;
}

int cvtmarker(std::string_view name) {
  // Index 0 gives -1 and index 1 gives -2; names are unique here because g_defmarker_sub replaces.
  for (size_t i = 0; i < markers.subs.size(); ++i)
    if (markers.subs[i].name == name) return -static_cast<int>(i + 1);
  // A repeated name is not refused when defined. With the 41 built-ins in place a script's first
  // DEFMARKER is 42, so one named DOT is found before built-in 1.
  for (size_t i = markers.fonts.size(); i > 0; --i)
    if (markers.fonts[i - 1].name == name) return static_cast<int>(i);
  msg_printf("Invalid marker name {%s} \n", std::string(name).c_str());
  return 0;
}
