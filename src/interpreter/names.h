// Named boxes and points of the figure, the joins drawn between them and the
// arrow heads of joins and of ALINE and RLINE.
#ifndef VUX_INTERPRETER_NAMES_H
#define VUX_INTERPRETER_NAMES_H

#include <array>
#include <string>

#include "language/pcode.h"

// Names a script can hold at once; nothing removes a name, so a script reuses them.
constexpr int max_names = 39;

struct name_box {
  double x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};

struct plane_point {
  double x = 0, y = 0;
};

struct named_object {
  std::string name;  // upper case
  name_box box;      // device coordinates, x1 <= x2 and y1 <= y2
};

// Kept in device coordinates so that a name made inside a scaled, rotated or
// translated block is found in the coordinates of any later line.
struct name_table {
  std::array<named_object, max_names> entries;
  int count = 0;
};

extern name_table names;

// Empties the table (start of program; tests).
void names_reset();

// Justification codes that stand for more than a point of a box.
constexpr int just_box_edge = 0x5011;    // "BOX", "BO": on the box's edge, aimed at its centre
constexpr int just_circle = 0x1011;      // "CI", "C": on the circle inscribed in its width
constexpr int just_vertical = 0x2000;    // "VI", "V": a vertical line into the box
constexpr int just_horizontal = 0x3000;  // "HO", "H": a horizontal line into the box

// Stores the box (user coordinates of the current transform) under the name in
// upper case; a known name gets the new box. A 40th name is reported and not stored.
void name_register(const std::string& name, double x1, double y1, double x2, double y2);

// The box of a name (compared exactly) in the current user coordinates, ordered;
// false and "Name not defined" when there is none.
bool name_lookup(const std::string& name, name_box& box);

// SAVE: names the current point.
void name_save(const std::string& name);

// MOVE: to the lower left corner of the named object; an unknown name is
// reported and the current point stays.
void name_move(const std::string& name);

// JOIN and INPUT: a line between two named objects, "NAME" or "NAME.JUST", with
// heads at the objects the join type points to; JUST is a justification name
// of the command compiler's table. Unknown names draw nothing; so does a join
// whose two ends are both ".H" or ".V" (reported: it has no start).
void name_join(const std::string& name1, int type, const std::string& name2, bool can_fillpath);

// The point of the box that the code names; ".V" and ".H" move p into the box
// vertically or horizontally.
void join_point(int code, plane_point& p, const name_box& box);

// Shortens the segment o-p at p to the box edge or the circle the code names;
// other codes leave p.
void join_edge(int code, plane_point& p, const plane_point& o, const name_box& box);

// A line from the current point to (x, y) with heads by the arrow bits: filled
// when the device can fill paths, else two strokes each.
void line_arrow(double x, double y, int bits, bool can_fillpath);

// Two strokes from the current point (the tip) back along the direction d.
void arrow_head_stroke(double dx, double dy);

struct arrow_head {
  plane_point minus, plus;  // the two back corners
  plane_point base;         // where the head meets the shaft
};

// The corners of a filled head whose sides run from the tip along d; its
// length follows the text height, but it is never narrower than the line.
arrow_head arrow_head_points(const plane_point& tip, double dx, double dy);

#endif
