#include "text/myfont.h"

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

namespace {

// The pen of a character, kept in design units from the origin so that
// long characters do not gather rounding.
struct glyph_pen {
  double origin_x = 0, origin_y = 0;
  double scale = 0;  // cm per design unit
  int x = 0, y = 0;
  int start_x = 0, start_y = 0;  // where the subpath began

  double at_x(int ux) const { return origin_x + ux * scale; }
  double at_y(int uy) const { return origin_y + uy * scale; }
};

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

// One operation with its numbers already read.
void draw_op(unsigned char op, const int* v, glyph_pen& pen, bool caller_path) {
  switch (op) {
    case vop_move:
      pen.x = pen.start_x = v[0];
      pen.y = pen.start_y = v[1];
      g_move(pen.at_x(pen.x), pen.at_y(pen.y));
      break;
    case vop_line:
      pen.x += v[0];
      pen.y += v[1];
      g_line(pen.at_x(pen.x), pen.at_y(pen.y));
      break;
    case vop_bezier: {
      int x1 = pen.x + v[0], y1 = pen.y + v[1];
      int x2 = x1 + v[2], y2 = y1 + v[3];
      pen.x = x2 + v[4];
      pen.y = y2 + v[5];
      g_bezier(pen.at_x(x1), pen.at_y(y1), pen.at_x(x2), pen.at_y(y2), pen.at_x(pen.x),
               pen.at_y(pen.y));
      break;
    }
    case vop_close:
      g_closepath();
      pen.x = pen.start_x;
      pen.y = pen.start_y;
      break;
    case vop_fill:
      if (!caller_path) g_fill();
      break;
    case vop_stroke: g_stroke(); break;
    case vop_fill_white: fill_white(); break;
    case vop_line_width: g_set_line_width(v[0] * pen.scale); break;
    default: break;
  }
}

// Interprets p-code up to its end; an unknown operation ends the character.
void draw_pcode(const unsigned char* p, size_t size, glyph_pen& pen, bool caller_path) {
  constexpr int max_numbers = 6;
  size_t pos = 0;
  while (pos < size) {
    unsigned char op = p[pos++];
    if (op == vop_end || op == vop_end_too) return;
    int count = vector_op_numbers(op);
    if (count < 0) {
      msg_printf("Error in mychar pcode %d \n", op);
      return;
    }
    int v[max_numbers] = {};
    for (int i = 0; i < count; ++i)
      if (!vector_read_number(p, size, pos, v[i])) return;
    draw_op(op, v, pen, caller_path);
  }
}

}  // namespace

int mychar(int font, int ch) {
  size_t length = 0;
  // The copy stays put while drawing: only another character request changes the cache.
  const unsigned char* p = myfont_pcode(font, ch, length);
  saved_drawing saved = save_drawing();
  g_set_fill(saved.color);
  double font_width;
  g_get_font_width(font_width);
  g_set_line_width(font_width);
  g_set_line_join(1);
  double hei;
  g_get_hei(hei);
  if (hei == 0) {
    msg_printf("Font size is zero ***\n");
    hei = 1;
  }
  glyph_pen pen;
  pen.origin_x = saved.x;
  pen.origin_y = saved.y;
  pen.scale = hei / vector_units_per_height;
  if (!saved.path) {
    g_set_path(1);
    g_newpath();
  }
  draw_pcode(p, length, pen, saved.path != 0);
  restore_drawing(saved);
  return static_cast<int>(length);
}
