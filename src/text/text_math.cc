#include "text/text_math.h"

#include <algorithm>
#include <iterator>

#include "text/font_table.h"
#include "text/text_pcode.h"

namespace {

// TeX's text-style constants, in units of the size around the formula: the
// default rule thickness, the least shifts of numerator and denominator
// (num2 and denom2 of its symbol font), and the null delimiter space.
constexpr double rule_thickness = 0.04;
constexpr double numerator_shift = 0.394;
constexpr double denominator_shift = 0.345;
constexpr double fraction_side = 0.12;
// The math axis of a font without a "+", and where the radical signs are.
constexpr double axis_of_size = 0.25;
constexpr int radical_code = 0x70;

double float_at(const std::vector<int32_t>& p, size_t i) {
  return static_cast<double>(text_float(p[i]));
}

// The middle of the ink of the font's "+", in units of the size.
double axis_height(int font) {
  double x1, y1, x2, y2;
  font_char_bbox(font, '+', x1, y1, x2, y2);
  return y2 > y1 ? (y1 + y2) / 2 : axis_of_size;
}

// Height plus depth of a character at size 1.
double total_height(int font, int code) {
  double x1, y1, x2, y2;
  font_char_bbox(font, code, x1, y1, x2, y2);
  return y2 - y1;
}

}  // namespace

text_extent text_pcode_extent(const std::vector<int32_t>& p) {
  text_extent e;
  double x = 0, y = 0, size = 1, top = 0, bottom = 0;
  auto ink = [&](double low, double high) {
    bottom = std::min(bottom, low);
    top = std::max(top, high);
  };
  for (size_t i = 0; i < p.size();) {
    int words = text_item_words(p[i]);
    if (words == 0) {
      ++i;  // reported when the text was broken into lines
      continue;
    }
    if (i + static_cast<size_t>(words) > p.size()) break;
    switch (p[i]) {
      case titem_char: {
        double x1, y1, x2, y2;
        font_char_bbox(text_code_font(p[i + 1]), text_code_char(p[i + 1]), x1, y1, x2, y2);
        ink(y + y1 * size, y + y2 * size);
        x += float_at(p, i + 2);
        break;
      }
      case titem_glue:
      case titem_set_glue: x += float_at(p, i + 1); break;
      case titem_move:
        x += float_at(p, i + 1);
        y += float_at(p, i + 2);
        break;
      case titem_rule:
      case titem_bar: ink(y, y + float_at(p, i + 2)); break;
      case titem_size: size = float_at(p, i + 1); break;
      default: break;
    }
    i += static_cast<size_t>(words);
  }
  e.advance = x;
  e.rise = y;
  e.height = top;
  e.depth = -bottom;
  return e;
}

fraction_layout layout_fraction(const text_extent& num, const text_extent& den, int font,
                                double size) {
  fraction_layout f;
  double axis = axis_height(font) * size;
  double rule = rule_thickness * size;
  double clearance = rule;
  // Each part keeps at least the clearance from the bar.
  double up = std::max(numerator_shift * size, axis + rule / 2 + clearance + num.depth);
  double down = std::max(denominator_shift * size, den.height + clearance - (axis - rule / 2));
  double width = std::max(num.advance, den.advance);
  double side = fraction_side * size;
  f.num_x = side + (width - num.advance) / 2;
  f.num_y = up;
  f.den_x = side + (width - den.advance) / 2;
  f.den_y = -down;
  f.bar_x = side;
  f.bar_y = axis - rule / 2;
  f.bar_width = width;
  f.bar_height = rule;
  f.advance = width + 2 * side;
  return f;
}

radical_layout layout_radical(const text_extent& body, int small_font, int large_font,
                              double size) {
  radical_layout r;
  double rule = rule_thickness * size;
  double clearance = rule + rule / 4;
  double room = body.height + body.depth + clearance;  // what the sign's depth must cover
  double needed = room + rule;
  struct sign {
    int font, code;
  };
  const sign signs[] = {{small_font, radical_code},
                        {large_font, radical_code},
                        {large_font, radical_code + 1},
                        {large_font, radical_code + 2},
                        {large_font, radical_code + 3}};
  const sign* chosen = &signs[std::size(signs) - 1];
  for (const sign& s : signs)
    if (total_height(s.font, s.code) * size >= needed) {
      chosen = &s;
      break;
    }
  r.font = chosen->font;
  r.code = chosen->code;
  double x1, y1, x2, y2;
  font_char_bbox(r.font, r.code, x1, y1, x2, y2);
  // Scaled up, the sign's depth alone covers the body and the clearance.
  r.sign_size = size;
  if ((y2 - y1) * size < needed && y1 < 0) r.sign_size = std::max(size, room / -y1);
  // The sign's top is one rule thick; the bar continues it.
  r.bar_height = y2 > 0 ? y2 * r.sign_size : rule;
  double sign_depth = -y1 * r.sign_size;
  // Depth the sign has beyond that is shared above and below the body.
  if (sign_depth > room) clearance += (sign_depth - room) / 2;
  r.raise = body.height + clearance;
  r.sign_advance = font_char_width(r.font, r.code) * r.sign_size;
  return r;
}
