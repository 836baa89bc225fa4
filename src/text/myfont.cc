#include "text/myfont.h"

#include <algorithm>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "text/binary_file.h"
#include "text/font_table.h"

myfont_state myfont;

namespace {

constexpr unsigned char empty_pcode[] = {vop_end};

bool read_vector_file(const std::string& name, std::vector<unsigned char>& bytes) {
  return !name.empty() && binary_read_all(font_path(name), bytes);
}

void report_damaged(const std::string& name) {
  msg_printf("Vector font file {%s} is damaged \n", name.c_str());
}

// Takes the index and the data block from a file's bytes. A file shorter
// than its index says keeps what it holds; offsets are checked on use.
void take_vector_file(const std::string& name, const std::vector<unsigned char>& bytes) {
  myfont.file = name;
  for (int i = 0; i < vector_index_entries; ++i) {
    size_t at = 2 * static_cast<size_t>(i);
    myfont.index[i] =
        at + 1 < bytes.size() ? static_cast<uint16_t>(bytes[at] | (bytes[at + 1] << 8)) : 0;
  }
  size_t length = myfont.index[0];
  size_t have = bytes.size() > vector_index_size ? bytes.size() - vector_index_size : 0;
  if (bytes.size() < vector_index_size || have < length) {
    report_damaged(name);
    length = bytes.size() < vector_index_size ? 0 : have;
    myfont.index[0] = static_cast<uint16_t>(length);
  }
  myfont.block.assign(length + vector_block_slack, 0);
  for (size_t i = 0; i < length; ++i) myfont.block[i] = bytes[vector_index_size + i];
}

// The slot with the smallest use count, the lowest on ties.
int least_used_slot() {
  int best = 0;
  for (int i = 1; i < myfont_cache_size; ++i)
    if (myfont.cache[i].uses < myfont.cache[best].uses) best = i;
  return best;
}

int find_slot(int font, int ch) {
  for (int i = 0; i < myfont_cache_size; ++i) {
    const myfont_slot& slot = myfont.cache[i];
    if (slot.uses > 0 && slot.font == font && slot.ch == ch) return i;
  }
  return -1;
}

// Copies character ch of the block in memory into slot; a character the
// file does not hold (offset 0 or outside the block) becomes empty.
void copy_character(myfont_slot& slot, int ch) {
  size_t length = myfont.index[0];
  size_t offset = myfont.index[ch];
  if (offset == 0 || offset >= length) {
    if (offset != 0)
      msg_printf("Character %d is outside vector font {%s} \n", ch, myfont.file.c_str());
    slot.pcode.assign(empty_pcode, empty_pcode + 1);
    return;
  }
  const unsigned char* p = myfont.block.data() + offset;
  size_t size = vector_pcode_length(p, length - offset);
  myfont.busy = true;
  slot.pcode.assign(p, p + size);
  myfont.busy = false;
  // P-code cut short by the end of the block (an operation missing its
  // numbers is left out), or by an unknown operation, still ends the character.
  unsigned char last = slot.pcode.empty() ? 0xff : slot.pcode.back();
  if (last != vop_end && last != vop_end_too) slot.pcode.push_back(vop_end);
}

}  // namespace

void myfont_reset() { myfont = myfont_state{}; }

void myfont_load(int font) {
  std::string name = font_get_vector_file(font);
  std::vector<unsigned char> bytes;
  if (!read_vector_file(name, bytes)) {
    msg_printf("(Warning) can't find vector file {%s} replacing it.\n", font_path(name).c_str());
    font_replace_vector(font);
    name = font_get_vector_file(font);
    if (!read_vector_file(name, bytes)) fatal_exit("Font vector texcmr.fve not found\n");
  }
  myfont_free();
  myfont.busy = true;
  take_vector_file(name, bytes);
  myfont.busy = false;
}

void myfont_free() {
  myfont.block = mem_vector<unsigned char>();
  myfont.file.clear();
}

void myfont_forget(int font) {
  for (myfont_slot& slot : myfont.cache) {
    if (slot.font != font) continue;
    slot = myfont_slot{};
  }
  if (font <= 0 || font >= font_table_size || myfont.glyph_index.empty()) return;
  auto first = myfont.glyph_index.begin() + font * vector_index_entries;
  std::fill(first, first + vector_index_entries, 0);
}

const unsigned char* myfont_pcode(int font, int ch, size_t& length) {
  // No font can have such a number, and there is no file to fall back on for it.
  if (ch < 0 || ch >= vector_index_entries || font <= 0 || font >= font_table_size) {
    length = 1;
    return empty_pcode;
  }
  int found = find_slot(font, ch);
  if (found < 0) {
    std::string name = font_get_vector_file(font);
    if (myfont.block.empty() || name != myfont.file) myfont_load(font);
    found = least_used_slot();
    myfont_slot& slot = myfont.cache[found];
    copy_character(slot, ch);
    slot.font = font;
    slot.ch = ch;
    slot.uses = 1;
  } else {
    ++myfont.cache[found].uses;
  }
  length = myfont.cache[found].pcode.size();
  return myfont.cache[found].pcode.data();
}

int vector_op_numbers(unsigned char op) {
  switch (op) {
    case vop_end:
    case vop_close:
    case vop_fill:
    case vop_stroke:
    case vop_fill_white:
    case vop_end_too: return 0;
    case vop_line_width: return 1;
    case vop_move:
    case vop_line: return 2;
    case vop_bezier: return 6;
    default: return -1;
  }
}

bool vector_read_number(const unsigned char* p, size_t size, size_t& pos, int& value) {
  if (pos >= size) return false;
  unsigned char b = p[pos];
  if (b != vector_long_number) {
    value = static_cast<signed char>(b);
    ++pos;
    return true;
  }
  if (pos + 3 > size) return false;
  value = static_cast<int16_t>(p[pos + 1] | (p[pos + 2] << 8));
  pos += 3;
  return true;
}

size_t vector_pcode_length(const unsigned char* p, size_t size) {
  size_t pos = 0;
  while (pos < size) {
    size_t start = pos;
    unsigned char op = p[pos++];
    int numbers = vector_op_numbers(op);
    if (op == vop_end || op == vop_end_too || numbers < 0) return pos;
    for (int i = 0; i < numbers; ++i) {
      int value;
      if (!vector_read_number(p, size, pos, value)) return start;
    }
  }
  return pos;
}

myfont_glyph myfont_glyph_of_pcode(const unsigned char* p, size_t size) {
  constexpr int max_numbers = 6;
  myfont_glyph glyph;
  std::vector<glyph_step> steps;
  // The pen in design units from the origin; closing a subpath takes it back
  // to where the subpath began.
  int x = 0, y = 0, start_x = 0, start_y = 0;
  size_t pos = 0;
  while (pos < size) {
    unsigned char op = p[pos++];
    if (op == vop_end || op == vop_end_too) break;
    int count = vector_op_numbers(op);
    if (count < 0) {
      glyph.bad_op = op;
      break;
    }
    int v[max_numbers] = {};
    int read = 0;
    while (read < count && vector_read_number(p, size, pos, v[read])) ++read;
    if (read < count) break;
    glyph_step s;
    switch (op) {
      case vop_move:
        x = start_x = v[0];
        y = start_y = v[1];
        s = {glyph_op::move, {x, y}};
        break;
      case vop_line:
        x += v[0];
        y += v[1];
        s = {glyph_op::line, {x, y}};
        break;
      case vop_bezier: {
        int x1 = x + v[0], y1 = y + v[1];
        int x2 = x1 + v[2], y2 = y1 + v[3];
        x = x2 + v[4];
        y = y2 + v[5];
        s = {glyph_op::curve, {x1, y1, x2, y2, x, y}};
        break;
      }
      case vop_close:
        x = start_x;
        y = start_y;
        s = {glyph_op::close, {}};
        break;
      case vop_fill: s = {glyph_op::fill, {}}; break;
      case vop_stroke: s = {glyph_op::stroke, {}}; break;
      case vop_fill_white: s = {glyph_op::fill_white, {}}; break;
      case vop_line_width: s = {glyph_op::line_width, {v[0]}}; break;
      default: break;
    }
    steps.push_back(s);
  }
  // What only the inline drawing reports is drawn inline.
  glyph.shape = glyph_shape_of(std::move(steps), vector_units_per_height, glyph.bad_op < 0);
  glyph.length = static_cast<int>(size);
  return glyph;
}

myfont_glyph& myfont_glyph_of(int font, int ch) {
  if (ch < 0 || ch >= vector_index_entries || font <= 0 || font >= font_table_size)
    return myfont.empty;
  if (myfont.glyph_index.empty())
    myfont.glyph_index.assign(static_cast<size_t>(font_table_size * vector_index_entries), 0);
  int& slot = myfont.glyph_index[static_cast<size_t>(font * vector_index_entries + ch)];
  if (slot == 0) {
    size_t length = 0;
    const unsigned char* p = myfont_pcode(font, ch, length);
    // The file is known once the p-code is taken: a missing one is replaced.
    int& shared = myfont.glyph_of_file[{font_get_vector_file(font), ch}];
    if (shared == 0) {
      myfont.glyphs.push_back(myfont_glyph_of_pcode(p, length));
      shared = static_cast<int>(myfont.glyphs.size());
    }
    slot = shared;
  }
  return myfont.glyphs[static_cast<size_t>(slot - 1)];
}

glyph_shape* myfont_shape(int font, int ch) { return &myfont_glyph_of(font, ch).shape; }

namespace {

// What drawing a character changes and puts back.
struct saved_drawing {
  int path = 0;
  double line_width = 0;
  int line_join = 0;
  uint32_t color = 0, fill = 0;
  double x = 0, y = 0;
};

saved_drawing save_drawing() {
  saved_drawing s;
  g_get_path(s.path);
  g_get_line_width(s.line_width);
  g_get_line_join(s.line_join);
  g_get_color(s.color);
  g_get_fill(s.fill);
  g_get_xy(s.x, s.y);
  return s;
}

void restore_drawing(const saved_drawing& s) {
  if (!s.path) g_set_path(0);
  g_set_line_join(s.line_join);
  g_set_line_width(s.line_width);
  g_set_fill(s.fill);
  g_set_color(s.color);
  // A character leaves the current point where it found it, as a PostScript
  // font's does; outside path mode the move also ends the glyph's path.
  g_move(s.x, s.y);
}

void fill_white() {
  g_gsave();
  g_set_fill(color_white);
  g_fill();
  g_grestore();
}

// The point of design units (ux, uy) from the origin at scale cm per unit.
struct glyph_place {
  double origin_x = 0, origin_y = 0;
  double scale = 0;

  double at_x(int ux) const { return origin_x + ux * scale; }
  double at_y(int uy) const { return origin_y + uy * scale; }
};

// One step through the path primitives.
void draw_step(const glyph_step& s, const glyph_place& at, bool caller_path) {
  const int* v = s.v;
  switch (s.op) {
    case glyph_op::move: g_move(at.at_x(v[0]), at.at_y(v[1])); break;
    case glyph_op::line: g_line(at.at_x(v[0]), at.at_y(v[1])); break;
    case glyph_op::curve:
      g_bezier(at.at_x(v[0]), at.at_y(v[1]), at.at_x(v[2]), at.at_y(v[3]), at.at_x(v[4]),
               at.at_y(v[5]));
      break;
    case glyph_op::close: g_closepath(); break;
    case glyph_op::fill:
      if (!caller_path) g_fill();
      break;
    case glyph_op::stroke: g_stroke(); break;
    case glyph_op::fill_white: fill_white(); break;
    case glyph_op::line_width: g_set_line_width(v[0] * at.scale); break;
  }
}

}  // namespace

int mychar(int font, int ch) {
  myfont_glyph& glyph = myfont_glyph_of(font, ch);
  double hei;
  g_get_hei(hei);
  if (hei != 0 && g_glyph(glyph.shape, hei)) return glyph.length;
  saved_drawing saved = save_drawing();
  // Asked before the character writes anything: the call needs the move to
  // the origin to be the last thing written.
  bool call_in_path = saved.path && hei != 0 && g_glyph_in_path_ready(glyph.shape, hei);
  g_set_fill(saved.color);
  double font_width;
  g_get_font_width(font_width);
  g_set_line_width(font_width);
  g_set_line_join(1);
  if (hei == 0) {
    msg_printf("Font size is zero ***\n");
    hei = 1;
  }
  if (!saved.path) {
    g_set_path(1);
    g_newpath();
  }
  if (call_in_path) {
    g_glyph_in_path(glyph.shape, hei);
  } else {
    glyph_place at{saved.x, saved.y, hei / vector_units_per_height};
    for (const glyph_step& s : glyph.shape.steps) draw_step(s, at, saved.path != 0);
    if (glyph.bad_op >= 0) msg_printf("Error in mychar pcode %d \n", glyph.bad_op);
  }
  restore_drawing(saved);
  return glyph.length;
}
