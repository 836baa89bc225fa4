// Text p-code: the flat array of 32-bit words that the text compiler emits,
// the line breaker rewrites in place and the renderer walks. Each item starts
// with its code word; the other words are 32-bit floats (bit images in the
// array) unless said otherwise.
#ifndef VUX_TEXT_TEXT_PCODE_H
#define VUX_TEXT_TEXT_PCODE_H

#include <bit>
#include <cstdint>

enum text_item : int32_t {
  titem_char = 1,        // code (bits 0-7 character, 8-15 font, 16-17 plane), advance incl. kern
  titem_glue = 2,        // natural width, stretch, shrink
  titem_set_glue = 3,    // width set by the line breaker, stretch, shrink
  titem_move = 4,        // dx, dy
  titem_line_end = 5,    // two zero words
  titem_rule = 6,        // width, height
  titem_color = 7,       // one word; understood, never produced
  titem_size = 8,        // new size
  titem_font = 9,        // one word; understood, never produced
  titem_paragraph = 10,  // two zero words
  titem_bar = 11,        // width, height: a rule in the text's colour (\frac, \sqrt)
  titem_nop = 20,        // left by the line breaker
};

// Words of an item including its code word; 0 for an unknown code.
constexpr int text_item_words(int32_t code) {
  switch (code) {
    case titem_char: return 3;
    case titem_glue: return 4;
    case titem_set_glue: return 4;
    case titem_move: return 3;
    case titem_line_end: return 3;
    case titem_rule: return 3;
    case titem_color: return 2;
    case titem_size: return 2;
    case titem_font: return 2;
    case titem_paragraph: return 3;
    case titem_bar: return 3;
    case titem_nop: return 1;
    default: return 0;
  }
}

// The float words are stored as their bit images.
inline int32_t text_word(float value) { return std::bit_cast<int32_t>(value); }
inline float text_float(int32_t word) { return std::bit_cast<float>(word); }

// The character word of an item: character in bits 0-7, font in bits 8-15,
// and for a glyph of a PostScript font's plane 1 or 2 (glyph number code +
// 256 x plane, text/font_table.h) the plane in bits 16-17.
constexpr int32_t text_char_code(int font, int ch) {
  return (ch & 0xff) + 256 * (font & 0xff) + ((ch >> 8) & 0x3) * 0x10000;
}
constexpr int text_code_char(int32_t code) { return (code & 0xff) | ((code >> 16) & 0x3) << 8; }
constexpr int text_code_font(int32_t code) { return (code >> 8) & 0xff; }

#endif
