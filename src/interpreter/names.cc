#include "interpreter/names.h"

#include <cmath>
#include <utility>

#include "base/messages.h"
#include "base/upper_case.h"
#include "graphics/geometry.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "language/pass.h"

name_table names;

namespace {

// The box-edge calculation has always used this value of pi.
constexpr double edge_pi = 3.1415925;
// ...and the arrow heads this one.
constexpr double head_pi = 3.14159;
// A zero line width is drawn this wide, and the heads are sized for it.
constexpr double thin_line_width = 0.02;
// A name without a justification joins at the box edge.
constexpr char default_join_just[] = "BO";

name_box ordered(double x1, double y1, double x2, double y2) {
  if (x1 > x2) std::swap(x1, x2);
  if (y1 > y2) std::swap(y1, y2);
  return {x1, y1, x2, y2};
}

named_object* find(const std::string& name) {
  for (int i = 0; i < names.count; ++i)
    if (names.entries[static_cast<size_t>(i)].name == name)
      return &names.entries[static_cast<size_t>(i)];
  return nullptr;
}

// Polar form of d; false (and reported) for a zero vector, which has no direction.
bool direction(double dx, double dy, double& r, double& angle) {
  r = 0;
  angle = 0;
  xy_polar(dx, dy, r, angle);
  return dx != 0 || dy != 0;
}

plane_point offset(const plane_point& from, double r, double angle) {
  double dx, dy;
  polar_xy(r, angle, dx, dy);
  return {from.x + dx, from.y + dy};
}

bool is_horizontal_or_vertical(int code) {
  return code == just_vertical || code == just_horizontal;
}

double clamp(double v, double lo, double hi) { return v < lo ? lo : v > hi ? hi : v; }

// Distance from the centre of a box of half sizes hw, hh to its edge along a
// line at a degrees (0..180).
double centre_to_edge(double hw, double hh, double a) {
  double t = std::atan(hh / hw) * 180 / edge_pi;
  double to_radians = edge_pi / 180;
  if (a < 90) return a > t ? hh / std::sin(a * to_radians) : hw / std::cos(a * to_radians);
  double b = a - 90;
  return b > 90 - t ? hw / std::sin(b * to_radians) : hh / std::cos(b * to_radians);
}

// "NAME.JUST" into its object name and justification name.
void split_name(const std::string& full, std::string& object, std::string& just) {
  size_t dot = full.find('.');
  if (dot == std::string::npos) {
    object = full;
    just = default_join_just;
    return;
  }
  object = full.substr(0, dot);
  just = full.substr(dot + 1);
}

int swapped_ends(int type) {
  return type == join_forward ? join_back : type == join_back ? join_forward : type;
}

void filled_head(const arrow_head& head, const plane_point& tip) {
  g_move(head.plus.x, head.plus.y);
  g_line(tip.x, tip.y);
  g_line(head.minus.x, head.minus.y);
  g_closepath();
}

}  // namespace

void names_reset() { names = name_table{}; }

void name_register(const std::string& name, double x1, double y1, double x2, double y2) {
  std::string key = upper_case(name);
  named_object* entry = find(key);
  if (!entry) {
    if (names.count >= max_names) {
      msg_printf("Too many names in vux file, reuse them\n");
      return;
    }
    entry = &names.entries[static_cast<size_t>(names.count++)];
    entry->name = key;
  }
  double dx1, dy1, dx2, dy2;
  g_dev(x1, y1, dx1, dy1);
  g_dev(x2, y2, dx2, dy2);
  entry->box = ordered(dx1, dy1, dx2, dy2);
}

bool name_lookup(const std::string& name, name_box& box) {
  const named_object* entry = find(name);
  if (!entry) {
    msg_printf("Name not defined {%s} \n", name.c_str());
    return false;
  }
  // A flat transform leaves these as they are: the device coordinates, not garbage.
  double x1 = entry->box.x1, y1 = entry->box.y1, x2 = entry->box.x2, y2 = entry->box.y2;
  g_undev(entry->box.x1, entry->box.y1, x1, y1);
  g_undev(entry->box.x2, entry->box.y2, x2, y2);
  box = ordered(x1, y1, x2, y2);
  return true;
}

void name_save(const std::string& name) {
  double x, y;
  g_get_xy(x, y);
  name_register(name, x, y, x, y);
}

void name_move(const std::string& name) {
  name_box box;
  if (name_lookup(name, box)) g_move(box.x1, box.y1);
}

void name_join(const std::string& name1, int type, const std::string& name2, bool can_fillpath) {
  std::string first = upper_case(name1), second = upper_case(name2);
  const std::string as_written1 = first, as_written2 = second;
  // A ".H" or ".V" end starts from the other end's point, so it must come second.
  if (first.find(".H") != std::string::npos || first.find(".V") != std::string::npos) {
    std::swap(first, second);
    type = swapped_ends(type);
  }
  std::string object1, just1, object2, just2;
  split_name(first, object1, just1);
  split_name(second, object2, just2);
  name_box box1, box2;
  bool found1 = name_lookup(object1, box1);
  bool found2 = name_lookup(object2, box2);
  if (!found1 || !found2) return;
  int j1 = cvtjust(just1), j2 = cvtjust(just2);
  if (is_horizontal_or_vertical(j1)) {
    msg_printf("Cannot join two .H or .V points {%s} {%s} \n", as_written1.c_str(),
               as_written2.c_str());
    return;
  }

  plane_point p1;
  join_point(j1, p1, box1);
  plane_point p2 = p1;
  join_point(j2, p2, box2);
  join_edge(j1, p1, p2, box1);
  join_edge(j2, p2, p1, box2);

  g_move(p1.x, p1.y);
  line_arrow(p2.x, p2.y, swapped_ends(type), can_fillpath);
}

void join_point(int code, plane_point& p, const name_box& box) {
  if (code == just_vertical) {
    p.y = clamp(p.y, box.y1, box.y2);
  } else if (code == just_horizontal) {
    p.x = clamp(p.x, box.x1, box.x2);
  } else {
    int h = code >> 4 & 0xF;
    int v = code & 0xF;
    p = {box.x1 + h * (box.x2 - box.x1) / 2, box.y1 + v * (box.y2 - box.y1) / 2};
  }
}

void join_edge(int code, plane_point& p, const plane_point& o, const name_box& box) {
  bool box_edge = (code & 0xF000) == (just_box_edge & 0xF000);
  bool circle = (code & 0xFF00) == (just_circle & 0xFF00);
  if (!box_edge && !circle) return;
  double hw = (box.x2 - box.x1) / 2;
  double hh = (box.y2 - box.y1) / 2;
  if (box_edge && hw == 0) return;  // a named point: the line ends on it
  double r, angle;
  // Both ends at one place: there is no direction to cut along.
  if (!direction(p.x - o.x, p.y - o.y, r, angle)) return;
  double cut = hw;
  if (box_edge) {
    double a = angle - 180;
    while (a < 0) a += 180;
    while (a > 180) a -= 180;
    cut = centre_to_edge(hw, hh, a);
  }
  p = offset(o, r - cut, angle);
}

void line_arrow(double x, double y, int bits, bool can_fillpath) {
  plane_point s, e{x, y};
  g_get_xy(s.x, s.y);
  if (!(bits & (arrow_start | arrow_end))) {
    g_line(x, y);
    return;
  }
  if (!can_fillpath) {
    if (bits & arrow_start) arrow_head_stroke(e.x - s.x, e.y - s.y);
    g_line(x, y);
    if (bits & arrow_end) arrow_head_stroke(s.x - e.x, s.y - e.y);
    return;
  }

  arrow_head start_head = arrow_head_points(s, e.x - s.x, e.y - s.y);
  g_set_path(1);
  g_newpath();
  plane_point shaft_start = s, shaft_end = e;
  if (bits & arrow_start) {
    filled_head(start_head, s);
    shaft_start = start_head.base;
  }
  arrow_head end_head = arrow_head_points(e, s.x - e.x, s.y - e.y);
  if (bits & arrow_end) {
    filled_head(end_head, e);
    shaft_end = end_head.base;
  }
  uint32_t color;
  g_get_color(color);
  g_set_fill(color);
  g_fill();
  g_set_path(0);
  g_newpath();
  // The shaft stops at the heads' bases, so a wide line does not blunt the tips.
  g_move(shaft_start.x, shaft_start.y);
  g_line(shaft_end.x, shaft_end.y);
  g_move(e.x, e.y);
}

void arrow_head_stroke(double dx, double dy) {
  plane_point tip;
  g_get_xy(tip.x, tip.y);
  double r, angle;
  direction(dx, dy, r, angle);
  double hei;
  g_get_hei(hei);
  double length = hei / 2;
  for (double side : {angle + 10, angle - 10}) {
    plane_point end = offset(tip, length, side);
    g_line(end.x, end.y);
    g_move(tip.x, tip.y);
  }
}

arrow_head arrow_head_points(const plane_point& tip, double dx, double dy) {
  double lw;
  g_get_line_width(lw);
  if (lw == 0) lw = thin_line_width;
  double half_angle = lw > 0.3 ? 30 : lw > 0.1 ? 20 : 10;
  double sin_a = std::sin(half_angle * head_pi / 180);
  double cos_a = std::cos(half_angle * head_pi / 180);
  double hei;
  g_get_hei(hei);
  double length = hei / 2;
  if (sin_a * length < lw / 1.5) length = lw / 1.5 / sin_a;
  double r, angle;
  direction(dx, dy, r, angle);
  return {offset(tip, length, angle - half_angle), offset(tip, length, angle + half_angle),
          offset(tip, length * cos_a, angle)};
}
