// Characters beyond ASCII in fonts without a glyph plane for them (the TeX
// layouts, the plotter fonts, the math fonts), and Greek letters and math
// symbols in every font: each has a route. Latin letters are a TeX text
// font's accent over the base letter; letters and marks the TeX text layout
// holds are its characters; Greek letters, math symbols and the rest are
// markup compiled in their place, mostly a control word of the math vocabulary.
#ifndef VUX_TEXT_TEXT_UNICODE_H
#define VUX_TEXT_TEXT_UNICODE_H

#include <cstdint>
#include <string_view>

// Characters the compiler handles itself: a space no line breaks at, and a
// hyphen that shows only where a line is broken (never, here).
constexpr char32_t unicode_no_break_space = 0x00A0;
constexpr char32_t unicode_soft_hyphen = 0x00AD;

enum class unicode_route_kind : uint8_t { accent, tex_char, markup };

// The accents of the TeX text layout; the stroke is the bar of the Polish l.
enum class text_accent : uint8_t {
  grave,
  acute,
  circumflex,
  tilde,
  dieresis,
  ring,
  cedilla,
  caron,
  breve,
  macron,
  dot,
  double_acute,
  stroke,
};

// The TeX layout's dotless i and j, the bases of i and j with accents above.
constexpr uint8_t tex_dotless_i = 16;
constexpr uint8_t tex_dotless_j = 17;

struct unicode_route {
  char32_t code_point;
  unicode_route_kind kind;
  text_accent accent;       // accent: the mark
  uint8_t code;             // accent: the base letter; tex_char: the code in the TeX text layout
  std::string_view markup;  // markup: the text compiled in the character's place
};

// The route of code_point, or null when it has none.
const unicode_route* unicode_route_find(char32_t code_point);

// The code of an accent in the TeX text layout.
int text_accent_code(text_accent accent);
// Whether code is that of an accent above or below a letter in the TeX text layout.
bool text_is_accent_code(int code);

#endif
