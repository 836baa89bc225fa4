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
#include "graphics/gstate.h"
#include "text/font_table.h"
#include "text/text_engine.h"
#include "text/text_pcode.h"
#include "text/text_tables.h"
#include "text/text_wrap.h"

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
    ++pos;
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
    arg = text.substr(pos++, 1);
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
    {"ssfont", prim_ssfont},
    {"sub", prim_sub},
    {"sup", prim_sup},
    {"tfont", prim_tfont},
    {"underbrace", prim_underbrace},
    {"underline", prim_underline},
};
static_assert(std::size(primitives) == 34);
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
    char raw = text[pos++];
    int c = moved_code(text_engine.p_fnt, value_of(raw));
    int font = text_engine.p_fnt;
    while (pos < text.size() && sets_character(text[pos]) && font_lig(font, c, value_of(text[pos])))
      ++pos;
    double kern = 0;
    if (pos < text.size()) font_kern(font, c, value_of(text[pos]), kern);
    double width = font_char_width(font, c);
    if (debugging()) {
      msg_printf("uchar %d, code %d  value %d \n", static_cast<unsigned char>(raw), c,
                 text_tables.value[static_cast<unsigned char>(raw)]);
      msg_printf("==char width %d %f %f \n", c, width, kern);
    }
    emit_char(font, c, (width + kern) * text_engine.p_hei);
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

  // \sup and \sub: the argument at 0.7 of the size, raised by r0 and back by r1.
  void script(double r0, double r1) {
    size_t start = pos;
    bool control_word = start + 1 < text.size() && category_of(text[start]) == tcat_escape &&
                        is_ascii_letter(text[start + 1]) && is_letter(text[start + 1]);
    std::string_view arg = argument();
    // A control word is raised as itself (x^\alpha raises the alpha), escape and all.
    if (control_word) arg = text.substr(start, 1 + arg.size());
    double saved = text_engine.p_hei;
    text_engine.p_hei *= 0.7;
    size_t depth = text_engine.script_items_depth++;
    if (text_engine.script_items.size() <= depth) text_engine.script_items.emplace_back();
    std::vector<int32_t>& items = text_engine.script_items[depth];
    text_subcompile(arg, items);
    emit_move(0, r0 * text_engine.p_hei);
    append(items);
    emit_move(0, r1 * text_engine.p_hei);
    --text_engine.script_items_depth;
    text_engine.p_hei = saved;
    emit_size(saved);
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
    double size = text_engine.p_hei;
    int base = moved_code(font, static_cast<unsigned char>(base_text[0]));
    n = moved_code(accent_font, n);
    double bx1, by1, bx2, by2, ax1, ay1, ax2, ay2;
    font_char_bbox(font, base, bx1, by1, bx2, by2);
    font_char_bbox(accent_font, n, ax1, ay1, ax2, ay2);
    double bw = font_char_width(font, base) * size, aw = font_char_width(accent_font, n) * size;
    double base_llx = bx1 * size, base_urx = bx2 * size, base_ury = by2 * size,
           accent_urx = ax2 * size;
    double raise = base_ury > 0.45 * size ? base_ury - 0.45 * size : 0;
    emit_char(font, base, bw);
    emit_move(base_llx - bw + base_urx / 2 - accent_urx / 2, raise);
    emit_char(accent_font, n, aw);
    emit_move(bw - aw - base_llx - base_urx / 2 + accent_urx / 2, -raise);
    font_load(font);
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
  std::string replacement;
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
