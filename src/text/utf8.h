// UTF-8 in texts: a valid sequence is one character; any other byte keeps
// its 8-bit meaning, so texts written in an 8-bit code draw as they always did.
#ifndef VUX_TEXT_UTF8_H
#define VUX_TEXT_UTF8_H

#include <cstddef>
#include <string_view>

// The lowest byte that can start a sequence of two or more bytes; below it
// every byte is a character of its own.
constexpr unsigned char utf8_first_lead = 0xC2;

struct utf8_char {
  char32_t code_point = 0;
  size_t length = 0;  // bytes of the sequence; 0 when there is none
};

// The character of the valid UTF-8 sequence of two to four bytes that starts
// at text[pos] (pos inside text). Overlong forms, surrogates and values past
// U+10FFFF are no sequences.
inline utf8_char utf8_at(std::string_view text, size_t pos) {
  unsigned char lead = static_cast<unsigned char>(text[pos]);
  if (lead < utf8_first_lead || lead > 0xF4) return {};
  size_t length = lead < 0xE0 ? 2 : lead < 0xF0 ? 3 : 4;
  if (text.size() - pos < length) return {};
  char32_t cp = lead & (0x7F >> length);
  for (size_t i = 1; i < length; ++i) {
    unsigned char next = static_cast<unsigned char>(text[pos + i]);
    if ((next & 0xC0) != 0x80) return {};
    cp = cp << 6 | (next & 0x3F);
  }
  bool overlong = (length == 3 && cp < 0x800) || (length == 4 && cp < 0x10000);
  if (overlong || cp > 0x10FFFF || (cp >= 0xD800 && cp <= 0xDFFF)) return {};
  return {cp, length};
}

// The bytes of the character at text[pos]: its UTF-8 sequence, or one byte.
inline size_t utf8_length_at(std::string_view text, size_t pos) {
  size_t length = utf8_at(text, pos).length;
  return length > 0 ? length : 1;
}

#endif
