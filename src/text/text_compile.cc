#include "text/text_compile.h"

#include <algorithm>
#include <array>
#include <cstdio>
#include <cstdlib>
#include <initializer_list>
#include <limits>
#include <string_view>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graphics/device.h"
#include "graphics/glyph_planes.h"
#include "graphics/gstate.h"
#include "text/font_table.h"
#include "text/text_engine.h"
#include "text/text_math.h"
#include "text/text_pcode.h"
#include "text/text_tables.h"
#include "text/text_unicode.h"
#include "text/text_wrap.h"
#include "text/utf8.h"

namespace {

// A sub-text is broken only at its forced line ends.
constexpr double no_width_limit = 1e30;

bool debugging() { return (settings.debug_flags & debug_text) != 0; }

int category_of(char c) { return text_tables.category[static_cast<unsigned char>(c)]; }
bool is_letter(char c) { return category_of(c) == tcat_letter; }
bool is_ascii_letter(char c) { return (c >= 'A' && c <= 'Z') || (c >= 'a' && c <= 'z'); }
bool sets_character(char c) {
  int cat = category_of(c);
  return cat == tcat_letter || cat == tcat_other;
}
int value_of(char c) { return text_tables.value[static_cast<unsigned char>(c)] & 0xff; }

// ---- Control sequence names and arguments ----

// Reads the name after an escape at pos: a run of letters (at most 20) or the
// single next character. Blanks after a name of letters are stepped over.
std::string_view read_name(std::string_view text, size_t& pos) {
  size_t start = pos;
  if (pos >= text.size()) return {};
  if (is_ascii_letter(text[pos]) && is_letter(text[pos])) {
    while (pos < text.size() && is_letter(text[pos]) && pos - start < text_name_max) ++pos;
  } else {
    pos += utf8_length_at(text, pos);
  }
  std::string_view name = text.substr(start, pos - start);
  if (is_letter(name.back()))
    while (pos < text.size() && category_of(text[pos]) == tcat_space) ++pos;
  return name;
}

// One argument at pos: a braced group without its braces (nesting counted), the
// name of a control sequence, or the single next character. Longer than limit:
// cut there, and cut is set.
std::string_view read_argument(std::string_view text, size_t& pos, size_t limit, bool& cut) {
  std::string_view arg;
  if (pos >= text.size()) return arg;
  int cat = category_of(text[pos]);
  if (cat == tcat_begin) {
    size_t start = ++pos;
    int depth = 1;
    for (; pos < text.size(); ++pos) {
      int c = category_of(text[pos]);
      if (c == tcat_begin) ++depth;
      if (c == tcat_end && --depth == 0) break;
    }
    arg = text.substr(start, pos - start);
    if (pos < text.size()) ++pos;
  } else if (cat == tcat_escape) {
    ++pos;
    arg = read_name(text, pos);
  } else {
    size_t length = utf8_length_at(text, pos);
    arg = text.substr(pos, length);
    pos += length;
  }
  if (arg.size() > limit) {
    cut = true;
    arg = arg.substr(0, limit);
  }
  return arg;
}

// A float word of the p-code; sizes beyond a float's range are held at its largest.
int32_t word_of(double v) {
  constexpr double largest = std::numeric_limits<float>::max();
  return text_word(static_cast<float>(std::clamp(v, -largest, largest)));
}

// ---- Macro expansion ----

// The body with each "#n" replaced by argument n; "#" with anything else is dropped.
void build_replacement(const text_macro& m,
                       const std::array<std::string_view, text_macro_params_max>& args,
                       std::string& out) {
  out.clear();
  if (m.body.find('#') == std::string::npos) {
    out = m.body;
  } else {
    for (size_t j = 0; j < m.body.size(); ++j) {
      if (m.body[j] != '#') {
        out.push_back(m.body[j]);
        continue;
      }
      if (j + 1 < m.body.size()) {
        int n = m.body[j + 1] - '0';
        if (n >= 1 && n <= m.params) out.append(args[static_cast<size_t>(n - 1)]);
      }
      ++j;
    }
  }
  if (out.size() > text_replacement_capacity - 1) {
    msg_printf("Macro {%s} expands to too much text, cut \n", m.name.c_str());
    out.resize(text_replacement_capacity - 1);
  }
}

struct expander {
  std::string& buffer;
  size_t room;  // characters the buffer may hold
  int replacements = 0;

  void count() {
    if (++replacements > text_replacements_max) fatal_exit("Loop in text macros\n");
  }
  // Puts text in place of buffer[from, to); false when it did not fit (cut).
  bool splice(size_t from, size_t to, std::string_view text) {
    size_t kept = buffer.size() - (to - from);
    bool fits = kept + text.size() <= room;
    if (!fits) {
      msg_printf("Text too long after its macros, cut to %d characters \n", static_cast<int>(room));
      text = text.substr(0, room - kept);
    }
    buffer.replace(from, to - from, text);
    if (buffer.size() > room) buffer.resize(room);
    return fits;
  }
};

// ---- Compilation ----

// The code the font data keep a TeX character at (code 0 moved to 128).
int moved_code(int font, int c) {
  for (const tex_code_move& move : tex_code_moves)
    if (move.tex_code == c) return font_tex_code(font_get_name(font), c);
  return c;
}

double number_of(std::string_view arg) {
  std::string text(arg);
  return std::strtod(text.c_str(), nullptr);
}

// Character and math codes are 16-bit.
constexpr int max_code = 0xffff;

// A character or math code: decimal, or hexadecimal after "$".
int code_of(std::string_view arg) {
  std::string text(arg);
  bool hex = !text.empty() && text[0] == '$';
  long code = std::strtol(text.c_str() + (hex ? 1 : 0), nullptr, hex ? 16 : 10);
  return checked_int(static_cast<double>(code), "Character code", 0, max_code);
}

double space_of(int font) {
  font_load(font);
  const font_rec* f = font_record(font);
  return f && f->loaded() ? static_cast<double>(f->space) : 0.0;
}

// A length in cm; with "sp" in interword spaces of the font, with "em" in ems.
double dimension_of(std::string_view arg) {
  double v = number_of(arg);
  if (arg.find("sp") != std::string_view::npos)
    return v * space_of(text_engine.p_fnt) * text_engine.p_hei;
  if (arg.find("em") != std::string_view::npos) return v * text_engine.p_hei * 0.75;
  return v;
}

enum primitive : int {
  prim_parskip = 1,
  prim_char,
  prim_def,
  prim_defbegin,
  prim_delcode,
  prim_delimiter,
  prim_frac,
  prim_left,
  prim_lineskip,
  prim_mathchar,
  prim_mathchardef,
  prim_mathcode,
  prim_movexy,
  prim_nolimits,
  prim_overbrace,
  prim_overline,
  prim_right,
  prim_setfont,
  prim_sethei,
  prim_sfont,
  prim_ssfont,
  prim_sub,
  prim_sup,
  prim_tfont,
  prim_underbrace,
  prim_underline,
  prim_presave,
  prim_chardef,
  prim_newline,
  prim_hfill,
  prim_setstretch,
  prim_linegap,
  prim_rule,
  prim_accent,
  prim_sqrt,
};

struct primitive_entry {
  std::string_view name;
  primitive number;
};

// Searched by binary search.
constexpr primitive_entry primitives[] = {
    {"accent", prim_accent},
    {"char", prim_char},
    {"chardef", prim_chardef},
    {"def", prim_def},
    {"defbegin", prim_defbegin},
    {"delcode", prim_delcode},
    {"delimiter", prim_delimiter},
    {"frac", prim_frac},
    {"hfill", prim_hfill},
    {"left", prim_left},
    {"linegap", prim_linegap},
    {"lineskip", prim_lineskip},
    {"mathchar", prim_mathchar},
    {"mathchardef", prim_mathchardef},
    {"mathcode", prim_mathcode},
    {"movexy", prim_movexy},
    {"newline", prim_newline},
    {"nolimits", prim_nolimits},
    {"overbrace", prim_overbrace},
    {"overline", prim_overline},
    {"parskip", prim_parskip},
    {"presave", prim_presave},
    {"right", prim_right},
    {"rule", prim_rule},
    {"setfont", prim_setfont},
    {"sethei", prim_sethei},
    {"setstretch", prim_setstretch},
    {"sfont", prim_sfont},
    {"sqrt", prim_sqrt},
    {"ssfont", prim_ssfont},
    {"sub", prim_sub},
    {"sup", prim_sup},
    {"tfont", prim_tfont},
    {"underbrace", prim_underbrace},
    {"underline", prim_underline},
};
static_assert(std::size(primitives) == 35);
static_assert(std::is_sorted(std::begin(primitives), std::end(primitives),
                             [](const primitive_entry& a, const primitive_entry& b) {
                               return a.name < b.name;
                             }));

int find_primitive(std::string_view name) {
  auto it =
      std::lower_bound(std::begin(primitives), std::end(primitives), name,
                       [](const primitive_entry& e, std::string_view n) { return e.name < n; });
  return it != std::end(primitives) && it->name == name ? it->number : 0;
}

struct compiler {
  std::string_view text;
  std::vector<int32_t>& out;
  size_t pos = 0;
  int32_t last_item = 0;  // the code of the last item emitted; 0 after a category 9
  bool done = false;      // out of room, or too many end group brackets
  int planes_font = 0;    // the font shows_planes answered for last
  bool planes_shown = false;

  // ---- Emitting ----
  bool room_for(size_t words) {
    if (out.size() + words <= static_cast<size_t>(text_pcode_max)) return true;
    if (!done) msg_printf("Text too long, its p-code is cut at %d words \n", text_pcode_max);
    done = true;
    return false;
  }
  void emit(int32_t code, std::initializer_list<double> values) {
    if (!room_for(values.size() + 1)) return;
    out.push_back(code);
    for (double v : values) out.push_back(word_of(v));
    last_item = code;
  }
  void emit_size(double size) { emit(titem_size, {size}); }
  void emit_move(double dx, double dy) { emit(titem_move, {dx, dy}); }
  void emit_char(int font, int c, double width) {
    if (!room_for(3)) return;
    out.push_back(titem_char);
    out.push_back(text_char_code(font, c));
    out.push_back(word_of(width));
    last_item = titem_char;
  }
  // A character of font at size, without ligatures or kern.
  void emit_plain_char(int font, int c, double size) {
    c = moved_code(font, c);
    emit_char(font, c, font_char_width(font, c) * size);
  }
  void append(const std::vector<int32_t>& items) {
    if (items.empty() || !room_for(items.size())) return;
    out.insert(out.end(), items.begin(), items.end());
    last_item = 0;
  }

  // ---- Arguments ----
  std::string_view argument() {
    bool cut = false;
    std::string_view arg = read_argument(text, pos, text_argument_max, cut);
    if (cut)
      msg_printf("Argument longer than %d characters, cut \n", static_cast<int>(text_argument_max));
    return arg;
  }

  // ---- Categories ----
  void character() {
    if (static_cast<unsigned char>(text[pos]) >= utf8_first_lead) {
      if (utf8_char u = utf8_at(text, pos); u.length > 0) {
        unicode_character(u);
        return;
      }
    }
    char raw = text[pos++];
    int c = moved_code(text_engine.p_fnt, value_of(raw));
    int font = text_engine.p_fnt;
    while (pos < text.size() && sets_character(text[pos]) && !starts_utf8(pos) &&
           font_lig(font, c, value_of(text[pos])))
      ++pos;
    double kern = 0;
    if (pos < text.size()) font_kern(font, c, next_glyph(font), kern);
    double width = font_char_width(font, c);
    if (debugging()) {
      msg_printf("uchar %d, code %d  value %d \n", static_cast<unsigned char>(raw), c,
                 text_tables.value[static_cast<unsigned char>(raw)]);
      msg_printf("==char width %d %f %f \n", c, width, kern);
    }
    emit_char(font, c, (width + kern) * text_engine.p_hei);
  }

  // ---- Characters beyond ASCII ----
  bool starts_utf8(size_t at) const { return utf8_at(text, at).length > 0; }

  // Whether font shows the glyphs of its planes: a PostScript text font that
  // the device shows by name. Remembered for the font last asked about.
  bool shows_planes(int font) {
    if (font != planes_font) {
      planes_font = font;
      planes_shown = font_get_encoding(font) == font_encoding_standard &&
                     d_find_ps_font(font_get_name(font)) != nullptr;
    }
    return planes_shown;
  }

  // The glyph of font's planes that shows code_point, or -1.
  int plane_glyph(int font, char32_t code_point) {
    const glyph_plane_entry* e = glyph_plane_find(code_point);
    if (!e || !shows_planes(font) || !font_has_plane(font, e->plane)) return -1;
    return font_glyph(e->plane, e->code);
  }

  // The glyph at pos that a character before it kerns with: the character's
  // value, a glyph of a plane, or -1 for a character drawn otherwise.
  int next_glyph(int font) {
    utf8_char u = utf8_at(text, pos);
    return u.length == 0 ? value_of(text[pos]) : plane_glyph(font, u.code_point);
  }

  void unicode_character(utf8_char u) {
    pos += u.length;
    int font = text_engine.p_fnt;
    if (u.code_point == unicode_soft_hyphen) return;
    if (u.code_point == unicode_no_break_space) {
      emit_move(space_of(font) * text_engine.p_hei, 0);
      return;
    }
    if (int glyph = plane_glyph(font, u.code_point); glyph >= 0) {
      double kern = 0;
      if (pos < text.size()) font_kern(font, glyph, next_glyph(font), kern);
      emit_char(font, glyph, (font_char_width(font, glyph) + kern) * text_engine.p_hei);
      return;
    }
    const unicode_route* route = unicode_route_find(u.code_point);
    if (route && take_route(font, *route)) return;
    if (text_first_undrawable(u.code_point))
      msg_printf("No glyph for U+%04X in font %s, drawn as ? \n",
                 static_cast<unsigned>(u.code_point), font_get_name(font).c_str());
    // The "?" of a font without ASCII (a math font) is from the TeX text font.
    int tex = has_ascii(font) ? 0 : tex_text_font(font);
    emit_plain_char(tex > 0 ? tex : font, '?', text_engine.p_hei);
  }

  // The TeX text font the characters of a route come from: font itself when
  // it has the TeX text layout, else the roman math family's; 0 without one.
  static int tex_text_font(int font) {
    if (font_get_encoding(font) == font_encoding_tex_text) return font;
    int roman = text_tables.family_font[0];
    return font_get_encoding(roman) == font_encoding_tex_text ? roman : 0;
  }

  // Whether font has the printable ASCII characters at their codes.
  static bool has_ascii(int font) {
    int encoding = font_get_encoding(font);
    return encoding == font_encoding_standard || encoding == font_encoding_tex_text ||
           encoding == font_encoding_plotter || encoding == font_encoding_tex_typewriter;
  }

  static bool has_latin_letters(int font) {
    int encoding = font_get_encoding(font);
    return encoding != font_encoding_ps_specific && encoding != font_encoding_math_symbols &&
           encoding != font_encoding_math_extension && encoding != font_encoding_marker;
  }

  // Draws a character by its route; false when the fonts or the vocabulary
  // at hand cannot.
  bool take_route(int font, const unicode_route& route) {
    if (route.kind == unicode_route_kind::markup) return compile_markup(route.markup);
    int tex = tex_text_font(font);
    if (tex == 0) return false;
    if (route.kind == unicode_route_kind::tex_char) {
      if (text_is_accent_code(route.code))
        emit_mark(tex, route.code);
      else
        emit_plain_char(tex, route.code, text_engine.p_hei);
      return true;
    }
    if (!has_latin_letters(font)) return false;
    int base = route.code;
    // Only the TeX text layout has the dotless letters.
    if (tex != font && base == tex_dotless_i) base = 'i';
    if (tex != font && base == tex_dotless_j) base = 'j';
    accent_place place = route.accent == text_accent::stroke    ? accent_place::stroke
                         : route.accent == text_accent::cedilla ? accent_place::under
                                                                : accent_place::over;
    emit_accented(font, moved_code(font, base), tex,
                  moved_code(tex, text_accent_code(route.accent)), place);
    return true;
  }

  // An accent of the TeX layout drawn on its own (a degree sign, a spacing
  // acute): its glyph sits in a box as wide as a letter, so it keeps only a
  // thin space either side of its ink.
  void emit_mark(int font, int code) {
    constexpr double thin = 0.05;  // of the size
    double size = text_engine.p_hei;
    double x1, y1, x2, y2;
    font_char_bbox(font, code, x1, y1, x2, y2);
    emit_move((thin - x1) * size, 0);
    emit_char(font, code, (x2 + thin) * size);
  }

  // Whether every control sequence of markup is a primitive or in the vocabulary.
  static bool markup_known(std::string_view markup) {
    for (size_t i = 0; i < markup.size(); ++i) {
      if (markup[i] != '\\') continue;
      size_t end = i + 1;
      while (end < markup.size() && is_ascii_letter(markup[end])) ++end;
      std::string_view name = markup.substr(i + 1, end - i - 1);
      if (!name.empty() && find_primitive(name) == 0 && text_find_mathchar(name) < 0 &&
          !text_find_macro(name))
        return false;
      i = end - 1;
    }
    return true;
  }

  // Compiles markup in place of a character; false when it names what the
  // vocabulary does not hold.
  bool compile_markup(std::string_view markup) {
    if (!markup_known(markup)) return false;
    size_t depth = text_engine.script_items_depth++;
    if (text_engine.script_items.size() <= depth) text_engine.script_items.emplace_back();
    std::vector<int32_t>& items = text_engine.script_items[depth];
    text_subcompile(markup, items);
    append(items);
    --text_engine.script_items_depth;
    return true;
  }

  void space() {
    ++pos;
    if (last_item == titem_glue) return;
    font_load(text_engine.p_fnt);
    const font_rec* f = font_record(text_engine.p_fnt);
    if (!f || !f->loaded()) return;
    double size = text_engine.p_hei;
    emit(titem_glue, {static_cast<double>(f->space) * size,
                      static_cast<double>(f->space_stretch) * size * 10 * text_engine.stretch,
                      static_cast<double>(f->space_shrink) * size * 10});
  }

  void begin_group() {
    ++pos;
    if (text_tables.group_depth >= text_group_max) {
      msg_printf("Too many nested groups, at most %d \n", text_group_max);
      ++text_tables.group_refused;
      return;
    }
    text_tables.groups[text_tables.group_depth++] = {text_engine.p_hei, text_engine.p_fnt};
  }

  void end_group() {
    if (text_tables.group_refused > 0) {
      --text_tables.group_refused;
      ++pos;
      return;
    }
    if (text_tables.group_depth == 0) {
      std::string rest(text.substr(pos));
      msg_printf("%s\n", rest.c_str());
      msg_printf("Too many end group brackets \n");
      done = true;
      return;
    }
    ++pos;
    const text_group& saved = text_tables.groups[--text_tables.group_depth];
    text_engine.p_hei = saved.size;
    text_engine.p_fnt = saved.font;
    font_load(text_engine.p_fnt);
    emit_size(text_engine.p_hei);
  }

  // ---- Control sequences ----
  void control_sequence() {
    ++pos;
    std::string_view name = read_name(text, pos);
    if (int number = find_primitive(name)) {
      run_primitive(number);
      return;
    }
    if (int code = text_find_mathchar(name); code >= 0) {
      math_char(code);
      return;
    }
    std::string shown(name);
    msg_printf("Unrecognised control sequence {%s} \n", shown.c_str());
  }

  void run_primitive(int number) {
    switch (number) {
      case prim_char:
        emit_plain_char(text_engine.p_fnt, code_of(argument()) & 0xff, text_engine.p_hei);
        break;
      case prim_sethei: {
        double size = dimension_of(argument());
        emit_size(size);
        text_engine.p_hei = size;
        break;
      }
      case prim_setfont: {
        text_engine.p_fnt = cvtfont(std::string(argument()));
        font_load(text_engine.p_fnt);
        break;
      }
      case prim_movexy: {
        double dx = dimension_of(argument());
        double dy = dimension_of(argument());
        emit_move(dx, dy);
        break;
      }
      case prim_rule: {
        double w = dimension_of(argument());
        double h = dimension_of(argument());
        emit(titem_rule, {w, h});
        break;
      }
      case prim_newline: emit(titem_line_end, {0, 0}); break;
      case prim_hfill: emit(titem_glue, {0, 10 * text_engine.p_hei, 10 * text_engine.p_hei}); break;
      case prim_sup: script(0.8, -0.8); break;
      case prim_sub: script(-0.3, 0.3); break;
      case prim_frac: fraction(); break;
      case prim_sqrt: radical(); break;
      case prim_mathchar: math_char(code_of(argument())); break;
      case prim_accent: accent(); break;
      case prim_def: define_macro(); break;
      case prim_mathchardef: {
        std::string_view name = argument();
        int code = code_of(argument());
        if (!name.empty()) text_add_mathchar(name.substr(1), code);
        break;
      }
      case prim_chardef: {
        std::string_view c = argument();
        std::string_view replacement = argument();
        int code = c.empty() ? 0 : static_cast<unsigned char>(c[0]);
        if (code >= 1 && code <= text_char_count - 2) text_tables.active[code] = replacement;
        break;
      }
      case prim_delcode:
      case prim_mathcode: {
        std::string_view c = argument();
        int v = code_of(argument());
        if (!c.empty())
          text_tables.mathcode[static_cast<unsigned char>(c[0])] = static_cast<uint16_t>(v);
        break;
      }
      case prim_tfont: family(0); break;
      case prim_sfont: family(1); break;
      case prim_ssfont: family(2); break;
      case prim_parskip: text_engine.par_skip = dimension_of(argument()); break;
      case prim_lineskip: text_engine.line_skip = dimension_of(argument()); break;
      case prim_setstretch: text_engine.stretch = dimension_of(argument()); break;
      case prim_linegap: text_engine.line_gap = dimension_of(argument()); break;
      case prim_presave:
        msg_printf("Saving definitions\n");
        text_ini_write(text_ini_path());
        break;
      default:
        msg_printf("A valid VUX-TEX primitive which isn't implemented yet %d \n", number);
        break;
    }
  }

  // \def\name#1#2{body}: the parameter count is the highest mark given.
  void define_macro() {
    std::string_view name = argument();
    int params = 0;
    while (pos + 1 < text.size() && text[pos] == '#') {
      int n = text[pos + 1] - '0';
      if (n >= 1 && n <= text_macro_params_max) params = std::max(params, n);
      pos += 2;
    }
    std::string_view body = argument();
    if (!name.empty()) text_add_macro(name, body, params);
  }

  void family(int style) {
    double number = number_of(argument());
    // Any family outside 0 to 15 is family 1.
    int f = number >= 0 && number < text_families ? held_int(number) : 1;
    int font = cvtfont(std::string(argument()));
    double size = number_of(argument());
    text_set_family(f, style, font, size);
  }

  // Math code v: character in bits 0-7, family in 8-11; 0x1000-0x1fff are large
  // operators, centred on half the height of "b" of the text around them.
  void math_char(int v) {
    int c = v & 0xff;
    size_t slot = static_cast<size_t>(((v >> 8) & 0xf) * text_styles);
    int font = text_tables.family_font[slot];
    double old = text_engine.p_hei;
    double size = text_tables.family_size[slot] * text_engine.math_hei;
    emit_size(size);
    c = moved_code(font, c);
    if (v >= 0x1000 && v <= 0x1fff) {
      double x1, y1, x2, y2;
      font_char_bbox(text_engine.p_fnt, 'b', x1, y1, x2, y2);
      double a = y2 * old / 2;
      font_char_bbox(font, c, x1, y1, x2, y2);
      double lly = y1 * size, ury = y2 * size;
      double dy = a + (ury - lly) / 2 - ury;
      emit_move(0, dy);
      emit_char(font, c, font_char_width(font, c) * size);
      emit_move(0, -dy);
    } else {
      emit_char(font, c, font_char_width(font, c) * size);
    }
    emit_size(old);
  }

  // The argument of a script, fraction or radical; a control word is taken
  // as itself (x^\alpha raises the alpha), escape and all.
  std::string_view math_argument() {
    size_t start = pos;
    bool control_word = start + 1 < text.size() && category_of(text[start]) == tcat_escape &&
                        is_ascii_letter(text[start + 1]) && is_letter(text[start + 1]);
    std::string_view arg = argument();
    if (control_word) arg = text.substr(start, 1 + arg.size());
    return arg;
  }

  // The scratch p-code of the next nesting depth, kept from text to text;
  // each use gives its depth back with release_scratch.
  static std::vector<int32_t>& take_scratch() {
    size_t depth = text_engine.script_items_depth++;
    if (text_engine.script_items.size() <= depth) text_engine.script_items.emplace_back();
    return text_engine.script_items[depth];
  }
  static void release_scratch(size_t count) { text_engine.script_items_depth -= count; }

  // \sup and \sub: the argument at 0.7 of the size, raised by r0 and back by r1.
  void script(double r0, double r1) {
    std::string_view arg = math_argument();
    double saved = text_engine.p_hei;
    text_engine.p_hei *= 0.7;
    std::vector<int32_t>& items = take_scratch();
    text_subcompile(arg, items);
    emit_move(0, r0 * text_engine.p_hei);
    append(items);
    emit_move(0, r1 * text_engine.p_hei);
    release_scratch(1);
    text_engine.p_hei = saved;
    emit_size(saved);
  }

  // A part of a fraction or radical compiled at scale of the size into
  // scratch, its math characters at its own size too; like a group, it
  // leaves the font and size as they were.
  static std::vector<int32_t>& compile_part(std::string_view arg, double scale) {
    text_engine_state& e = text_engine;
    double size = e.p_hei, math_size = e.math_hei;
    int font = e.p_fnt;
    e.p_hei *= scale;
    e.math_hei = e.p_hei;
    std::vector<int32_t>& items = take_scratch();
    text_subcompile(arg, items);
    e.p_hei = size;
    e.math_hei = math_size;
    e.p_fnt = font;
    font_load(font);
    return items;
  }

  // Moves the pen from (x, y) to (to_x, to_y) of the same formula.
  void move_within(double& x, double& y, double to_x, double to_y) {
    emit_move(to_x - x, to_y - y);
    x = to_x;
    y = to_y;
  }
  // Emits a compiled part of extent e whose walk starts at (x, y); the pen
  // goes on from its end.
  void append_part(const std::vector<int32_t>& items, const text_extent& e, double& x, double& y) {
    append(items);
    x += e.advance;
    y += e.rise;
  }

  // \frac{a}{b}: a over b at 0.7 of the size, a bar between them on the
  // math axis.
  void fraction() {
    std::string_view num_text = math_argument();
    std::string_view den_text = math_argument();
    double size = text_engine.p_hei;
    const std::vector<int32_t>& num = compile_part(num_text, math_fraction_scale);
    const std::vector<int32_t>& den = compile_part(den_text, math_fraction_scale);
    text_extent num_extent = text_pcode_extent(num), den_extent = text_pcode_extent(den);
    fraction_layout f = layout_fraction(num_extent, den_extent, text_engine.p_fnt, size);
    double x = 0, y = 0;
    move_within(x, y, f.num_x, f.num_y);
    append_part(num, num_extent, x, y);
    move_within(x, y, f.bar_x, f.bar_y);
    emit(titem_bar, {f.bar_width, f.bar_height});
    move_within(x, y, f.den_x, f.den_y);
    append_part(den, den_extent, x, y);
    move_within(x, y, f.advance, 0);
    release_scratch(2);
    emit_size(size);
  }

  // \sqrt{x}: x under a radical sign of the math families 2 (symbols) and
  // 3 (extension), or of the fonts TEXSY and TEXEX when they have none.
  void radical() {
    std::string_view body_text = math_argument();
    double size = text_engine.p_hei;
    const std::vector<int32_t>& body = compile_part(body_text, 1);
    text_extent e = text_pcode_extent(body);
    radical_layout r =
        layout_radical(e, family_font_or(2, "TEXSY"), family_font_or(3, "TEXEX"), size);
    double x = 0, y = 0;
    emit_size(r.sign_size);
    move_within(x, y, 0, r.raise);
    emit_char(r.font, r.code, r.sign_advance);
    x += r.sign_advance;
    emit(titem_bar, {e.advance, r.bar_height});
    move_within(x, y, r.sign_advance, 0);
    append_part(body, e, x, y);
    move_within(x, y, r.sign_advance + e.advance, 0);
    release_scratch(1);
    emit_size(size);
  }

  // The style-0 font of a math family, or the font called name when the
  // family has none (no "inittex.ini").
  static int family_font_or(int family, const char* name) {
    int font = text_tables.family_font[static_cast<size_t>(family * text_styles)];
    return font != 0 ? font : cvtfont(name);
  }

  // \accent{font}{n}{c}: accent n of font over the first character of c,
  // raised when the base is taller than 0.45 of the size.
  void accent() {
    int accent_font = cvtfont(std::string(argument()));
    int n = code_of(argument()) & 0xff;
    std::string_view base_text = argument();
    int font = text_engine.p_fnt;
    if (base_text.empty()) {
      font_load(font);
      return;
    }
    int base = moved_code(font, static_cast<unsigned char>(base_text[0]));
    emit_accented(font, base, accent_font, moved_code(accent_font, n), accent_place::over);
    font_load(font);
  }

  // Where an accent goes on its base: centred over it (raised when the base
  // is taller than 0.45 of the size), centred on it at its own height (a
  // cedilla), or across the stem as TeX sets the bar of the Polish l.
  enum class accent_place { over, under, stroke };

  // Base character base of font with accent n of accent_font placed on it;
  // the pen moves on by the base's width.
  void emit_accented(int font, int base, int accent_font, int n, accent_place place) {
    double size = text_engine.p_hei;
    double bx1, by1, bx2, by2, ax1, ay1, ax2, ay2;
    font_char_bbox(font, base, bx1, by1, bx2, by2);
    font_char_bbox(accent_font, n, ax1, ay1, ax2, ay2);
    double bw = font_char_width(font, base) * size, aw = font_char_width(accent_font, n) * size;
    double base_llx = bx1 * size, base_urx = bx2 * size, base_ury = by2 * size,
           accent_urx = ax2 * size;
    double raise = base_ury > 0.45 * size ? base_ury - 0.45 * size : 0;
    double to_accent = base_llx - bw + base_urx / 2 - accent_urx / 2;
    double back = bw - aw - base_llx - base_urx / 2 + accent_urx / 2;
    if (place != accent_place::over) raise = 0;
    if (place == accent_place::stroke) {
      // TeX kerns the bar 1/24 of an em into a capital L and not into l.
      double shift = base >= 'A' && base <= 'Z' ? size / 24 : 0;
      to_accent = shift - bw;
      back = bw - aw - shift;
    }
    emit_char(font, base, bw);
    emit_move(to_accent, raise);
    emit_char(accent_font, n, aw);
    emit_move(back, -raise);
  }

  void run() {
    emit_size(text_engine.p_hei);
    while (pos < text.size() && !done) {
      switch (category_of(text[pos])) {
        case tcat_letter:
        case tcat_other: character(); break;
        case tcat_space: space(); break;
        case tcat_line_end:
          ++pos;
          emit(titem_line_end, {0, 0});
          break;
        case tcat_paragraph:
          ++pos;
          emit(titem_paragraph, {0, 0});
          break;
        case tcat_escape: control_sequence(); break;
        case tcat_begin: begin_group(); break;
        case tcat_end: end_group(); break;
        case tcat_ignored3:
        case tcat_ignored4: ++pos; break;
        case tcat_ignored9:
          ++pos;
          last_item = 0;
          break;
        default:
          msg_printf("error, not valid character \n");
          ++pos;
          break;
      }
    }
  }
};

// The blank after \newline ends its name, so that a letter right after the
// break is text of the next line, not part of the name. A backslash before
// "^" gives the caret itself, as it does for the braces and "_".
void add_builtin_macros() {
  text_add_macro(" ", "\\movexy{1sp}{}", 0);
  text_add_macro("\\", "\\newline ", 0);
  text_add_macro("{", "\\char{123}", 0);
  text_add_macro("}", "\\char{125}", 0);
  text_add_macro("_", "\\char{95}", 0);
  text_add_macro("$", "\\char{36}", 0);
  text_add_macro("^", "\\char{94}", 0);
}

}  // namespace

void text_init() {
  if (text_tables.initialised) return;
  text_tables.initialised = true;
  text_default_categories();
  text_ini_read(text_ini_path());
  add_builtin_macros();
}

bool text_expand(std::string_view source, std::string& buffer, size_t capacity) {
  text_init();
  size_t room = capacity > 0 ? capacity - 1 : 0;
  bool whole = source.size() <= room;
  buffer.assign(source.substr(0, room));
  if (!whole) msg_printf("Text too long, cut to %d characters \n", static_cast<int>(room));
  expander ex{buffer, room};
  std::array<std::string_view, text_macro_params_max> args{};
  // Kept from text to text, so that a macro allocates nothing once met.
  std::string& replacement = text_engine.expand_replacement;
  size_t i = 0;
  while (i < buffer.size()) {
    unsigned char c = static_cast<unsigned char>(buffer[i]);
    if (text_tables.category[c] == tcat_escape) {
      size_t end = i + 1;
      std::string_view name = read_name(buffer, end);
      const text_macro* m = name.empty() ? nullptr : text_find_macro(name);
      if (!m) {
        i += 1 + name.size();
        continue;
      }
      if (debugging()) msg_printf("Found macro {%s} \n", m->name.c_str());
      bool cut = false;
      for (int k = 0; k < m->params; ++k)
        args[static_cast<size_t>(k)] = read_argument(buffer, end, text_replacement_capacity, cut);
      build_replacement(*m, args, replacement);
      ex.count();
      if (!ex.splice(i, end, replacement)) return false;
      continue;
    }
    if (c >= 1 && c <= text_char_count - 2 && !text_tables.active[c].empty()) {
      if (debugging())
        msg_printf("Found char definition %d  {%s} \n", c, text_tables.active[c].c_str());
      replacement = text_tables.active[c];
      ex.count();
      if (!ex.splice(i, i + 1, replacement)) return false;
      continue;
    }
    ++i;
  }
  return whole;
}

void text_compile(std::string_view expanded, std::vector<int32_t>& pcode) {
  text_init();
  compiler{expanded, pcode}.run();
}

void text_subcompile(std::string_view text, std::vector<int32_t>& pcode) {
  pcode.clear();
  size_t depth = text_engine.script_texts_depth++;
  if (text_engine.script_texts.size() <= depth) text_engine.script_texts.emplace_back();
  std::string& buffer = text_engine.script_texts[depth];
  text_expand(text, buffer, text_sub_capacity);
  text_compile(buffer, pcode);
  // The line breaker sets the graphics state's height at each size it meets;
  // the text around the argument has not been drawn yet, so its height stays.
  double hei = 0;
  g_get_hei(hei);
  text_wrap(pcode.data(), static_cast<int>(pcode.size()), no_width_limit);
  g_set_hei(hei);
  --text_engine.script_texts_depth;
}

void text_define(std::string_view text) {
  text_init();
  g_get_font(text_engine.p_fnt);
  g_get_hei(text_engine.p_hei);
  text_engine.math_hei = text_engine.p_hei;
  text_engine.pcode.clear();
  text_compile(text, text_engine.pcode);
}

void text_set_category(int ch, int category) {
  if (ch < 0 || ch >= text_char_count || category < 0 || category > 255) return;
  text_tables.category[ch] = static_cast<uint8_t>(category);
}

void text_pcode_print(const int32_t* pcode, int length) {
  auto f = [&](int i) { return static_cast<double>(text_float(pcode[i])); };
  std::string listing;
  char piece[96];
  int i = 0;
  while (i < length) {
    int32_t code = pcode[i];
    int words = text_item_words(code);
    if (words == 0 || i + words > length) {
      std::snprintf(piece, sizeof piece, "(err=%4x pos=%d)\n ", static_cast<unsigned>(code), i);
      listing += piece;
      ++i;
      continue;
    }
    piece[0] = '\0';
    switch (code) {
      case titem_char:
        std::snprintf(piece, sizeof piece, "%c[%3.3g]", text_code_char(pcode[i + 1]), f(i + 2));
        break;
      case titem_glue:
        std::snprintf(piece, sizeof piece, "[sp %3.3f %3.3f %3.3f] \n# ", f(i + 1), f(i + 2),
                      f(i + 3));
        break;
      case titem_set_glue:
        std::snprintf(piece, sizeof piece, "(3 %3.3f %3.3f %3.3f) \n# ", f(i + 1), f(i + 2),
                      f(i + 3));
        break;
      case titem_move:
        std::snprintf(piece, sizeof piece, "(4 %3.3f %3.3f) \n# ", f(i + 1), f(i + 2));
        break;
      case titem_line_end: std::snprintf(piece, sizeof piece, "5 \n# "); break;
      case titem_rule:
        std::snprintf(piece, sizeof piece, "(rule %3.3f %3.3f) \n# ", f(i + 1), f(i + 2));
        break;
      case titem_bar:
        std::snprintf(piece, sizeof piece, "(bar %3.3f %3.3f) \n# ", f(i + 1), f(i + 2));
        break;
      case titem_color:
        std::snprintf(piece, sizeof piece, "(color %x) \n# ", static_cast<unsigned>(pcode[i + 1]));
        break;
      case titem_size: std::snprintf(piece, sizeof piece, "(p_hei %3.3f) \n# ", f(i + 1)); break;
      case titem_font: std::snprintf(piece, sizeof piece, "(font %d) \n", pcode[i + 1]); break;
      case titem_paragraph: std::snprintf(piece, sizeof piece, "\n10(paragraph)\n# "); break;
      case titem_nop: std::snprintf(piece, sizeof piece, "NOP "); break;
      default: break;
    }
    listing += piece;
    i += words;
  }
  // One message per line of the listing, so each line carries the line number.
  size_t from = 0;
  while (from < listing.size()) {
    size_t end = listing.find('\n', from);
    end = end == std::string::npos ? listing.size() : end + 1;
    std::string line = listing.substr(from, end - from);
    if (line.back() != '\n') line += '\n';
    msg_printf("%s", line.c_str());
    from = end;
  }
}
