// Hand-built text p-code for the line breaker and renderer tests, and a
// readable listing of p-code to compare whole.
#ifndef VUX_TESTS_TEXT_TEXT_PCODE_BUILDER_H
#define VUX_TESTS_TEXT_TEXT_PCODE_BUILDER_H

#include <cstdint>
#include <cstdio>
#include <string>
#include <vector>

#include "text/text_pcode.h"

struct pcode_builder {
  std::vector<int32_t> words;

  pcode_builder& size(double s) { return code(titem_size).num(s); }
  pcode_builder& ch(int font, int c, double advance) {
    return code(titem_char).raw(text_char_code(font, c)).num(advance);
  }
  // Characters of one font, each with the same advance.
  pcode_builder& word(int font, const std::string& text, double advance) {
    for (char c : text) ch(font, static_cast<unsigned char>(c), advance);
    return *this;
  }
  pcode_builder& glue(double w, double st, double sh) {
    return code(titem_glue).num(w).num(st).num(sh);
  }
  pcode_builder& move(double dx, double dy) { return code(titem_move).num(dx).num(dy); }
  pcode_builder& line_end() { return code(titem_line_end).raw(0).raw(0); }
  pcode_builder& paragraph() { return code(titem_paragraph).raw(0).raw(0); }
  pcode_builder& rule(double w, double h) { return code(titem_rule).num(w).num(h); }
  pcode_builder& code(int32_t c) { return raw(c); }
  pcode_builder& raw(int32_t w) {
    words.push_back(w);
    return *this;
  }
  pcode_builder& num(double v) { return raw(text_word(static_cast<float>(v))); }
  int length() const { return static_cast<int>(words.size()); }
};

inline std::string number_text(int32_t word) {
  char buf[32];
  std::snprintf(buf, sizeof buf, "%.4g", static_cast<double>(text_float(word)));
  std::string s = buf;
  return s == "-0" ? "0" : s;
}

// One item per line: its code and operands ("char c font" for characters).
inline std::string pcode_listing(const std::vector<int32_t>& p) {
  std::string out;
  for (size_t i = 0; i < p.size();) {
    int32_t c = p[i];
    int n = text_item_words(c);
    if (n == 0 || i + static_cast<size_t>(n) > p.size()) {
      out += "? " + std::to_string(c) + "\n";
      ++i;
      continue;
    }
    if (c == titem_char) {
      // A glyph of a plane shows its plane after the code.
      int glyph = text_code_char(p[i + 1]);
      std::string plane = glyph >= 256 ? "/" + std::to_string(glyph / 256) : "";
      out += "char " + std::string(1, static_cast<char>(glyph)) + plane + " " +
             std::to_string(text_code_font(p[i + 1])) + " " + number_text(p[i + 2]) + "\n";
    } else {
      out += std::to_string(c);
      for (int k = 1; k < n; ++k) out += " " + number_text(p[i + static_cast<size_t>(k)]);
      out += "\n";
    }
    i += static_cast<size_t>(n);
  }
  return out;
}

#endif
