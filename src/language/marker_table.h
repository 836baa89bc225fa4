// The marker table: font markers (a character of a font, numbered 1 to 61)
// and subroutine markers (a script subroutine, numbered -1, -2, ...). The
// compiler turns marker names into numbers; drawing goes by number.
#ifndef VUX_LANGUAGE_MARKER_TABLE_H
#define VUX_LANGUAGE_MARKER_TABLE_H

#include <span>
#include <string>
#include <string_view>
#include <vector>

// Font markers: the 41 built-ins and those of DEFMARKER, numbered from 1.
constexpr int max_font_markers = 61;
// Subroutine markers of DEFINE MARKER, numbered -1, -2, ...
constexpr int max_sub_markers = 30;

// font: 0 not yet looked up; -1 not yet looked up and the offsets are to be
// centred on the character's box at first use; otherwise the font number.
struct font_marker {
  std::string name;
  std::string font_name;
  int font = 0;
  int ch = 0;
  double dx = 0, dy = 0;  // offset of the character, in character sizes
  double scale = 1;       // character size / marker size
};

struct sub_marker {
  std::string name;
  std::string sub_name;
  int sub = -1;  // subroutine slot once looked up, -1 before
};

struct marker_table_state {
  std::vector<font_marker> fonts;  // marker n is fonts[n - 1]
  std::vector<sub_marker> subs;    // marker -n is subs[n - 1]
  int builtin_count = 0;           // font markers registered as built-ins
};

extern marker_table_state markers;

// Empties both tables, built-ins included (start of the program; tests).
void marker_table_reset();

// Before a compile: drops the markers a script defined and keeps the
// built-ins (registered at the first call).
void marker_table_keep_builtins();

// One built-in font marker, as the compiler registers it before a script.
struct builtin_marker {
  std::string_view name;
  std::string_view font_name;
  int ch;
  double dx, dy, scale;
};
std::span<const builtin_marker> builtin_markers();

// Adds a font marker (font -1 when centre, else 0); "Too many markers defined \n"
// and nothing added when the table is full.
void g_defmarker(std::string_view name, std::string_view font_name, int ch, double dx, double dy,
                 double scale, bool centre);

// DEFINE MARKER: replaces the names of the subroutine marker called name, or
// adds one; its subroutine becomes unknown again.
void g_defmarker_sub(std::string_view name, std::string_view sub_name);

// Drops the font markers after the first count and every subroutine marker.
void marker_table_truncate(int count);

// Font markers and subroutine markers defined.
int marker_font_count();
int marker_sub_count();

// Font marker n (1 to marker_font_count()).
const font_marker& marker_font_entry(int n);
// Font marker n ready to draw: its font looked up by name (through the
// cvtfont hook) and, for a marker to be centred, its offsets moved onto the
// centre of the character's box; both at the first call and kept for the run.
const font_marker& marker_settle_font(int n);

// The subroutine slot of subroutine marker -n (n from 1 to marker_sub_count()),
// looked up by name until a subroutine of that name exists; 0 before.
int marker_sub_slot(int n);

// A marker number from a name: subroutine markers first (-1, -2, ...), then
// font markers from the last defined back; unknown names are reported, 0.
int cvtmarker(std::string_view name);

#endif
