// Math layout: where the parts of a fraction (\frac) and of a radical
// (\sqrt) go, set as TeX sets them in text style. The parts are compiled
// text p-code; these operations measure them and place them, and the text
// compiler emits the items.
#ifndef VUX_TEXT_TEXT_MATH_H
#define VUX_TEXT_TEXT_MATH_H

#include <cstdint>
#include <vector>

// Size of a fraction's numerator and denominator, of the size around it.
constexpr double math_fraction_scale = 0.7;

// The advance and the ink of compiled text, from its start point (cm).
struct text_extent {
  double advance = 0;  // x where a walk of the text ends
  double rise = 0;     // y where it ends
  double height = 0;   // the highest ink above the baseline, at least 0
  double depth = 0;    // the lowest ink below it, as a distance, at least 0
};

// Walks pcode as the renderer would, without drawing.
text_extent text_pcode_extent(const std::vector<int32_t>& pcode);

// A fraction: every position from its start point on the baseline (cm).
// The bar lies on the math axis; numerator and denominator are centred on
// it, with a clear space on either side of the fraction.
struct fraction_layout {
  double num_x = 0, num_y = 0;  // start point of the numerator
  double den_x = 0, den_y = 0;  // start point of the denominator
  double bar_x = 0, bar_y = 0, bar_width = 0, bar_height = 0;
  double advance = 0;  // where the text goes on
};

// Lays out num over den in the text's font at size (the numerator and
// denominator are compiled at math_fraction_scale of it). The math axis is
// the middle of the font's "+", or a quarter of the size when the font has
// no "+".
fraction_layout layout_fraction(const text_extent& num, const text_extent& den, int font,
                                double size);

// A radical: the radical sign, raised, and the bar over the body, which
// starts where the sign's advance ends.
struct radical_layout {
  int font = 0, code = 0;  // the sign
  double sign_size = 0;    // the size it is set at
  double sign_advance = 0;
  double raise = 0;  // the sign's baseline and the bar's bottom above the text's
  double bar_height = 0;
};

// Chooses the smallest radical sign that covers a body of extent body at size:
// character 0x70 of small_font (the symbol font), then 0x70 to 0x73 of
// large_font (the extension font), the largest scaled up beyond its size.
radical_layout layout_radical(const text_extent& body, int small_font, int large_font, double size);

#endif
