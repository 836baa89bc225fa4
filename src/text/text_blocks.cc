#include "text/text_blocks.h"

#include <cstdio>

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "language/block_lines.h"
#include "language/pcode.h"
#include "text/text_draw.h"
#include "text/utf8.h"

text_blocks_state text_blocks;

void text_blocks_reset() { text_blocks = text_blocks_state{}; }

namespace {

bool debugging() { return (settings.debug_flags & debug_fonts) != 0; }

// The words before the text of a line inside a block: 5 and the block type.
constexpr int block_line_header = 2;

// Calls take(n, p, plen, text) for every line of the block that starts at
// line and leaves line on its END (on the last line when there is none).
template <class F>
void read_block_lines(int& line, F take) {
  for_each_block_line(line, [&](int n, const int32_t* p, int plen) {
    int pos = block_line_header;
    take(n, p, plen, pcode_get_text(p, plen, pos));
  });
}

// Adds a line and its line end to the TEXT block's buffer while they fit;
// false once the buffer is full.
bool add_text_line(std::string& buffer, const std::string& text) {
  constexpr size_t room = text_block_buffer - 1;
  size_t wanted = buffer.size() + text.size() + 1;
  if (wanted <= room) {
    buffer += text;
    buffer += '\n';
    return true;
  }
  buffer += text;
  buffer += '\n';
  buffer.resize(room);
  msg_printf("TEXT block too long, cut to %d characters \n", static_cast<int>(room));
  return false;
}

bool is_white(char c) { return c == ' ' || c == '\t'; }

// Rounds down also below zero, where a column can go through backslashes.
int next_tab_stop(int col) {
  int stops = col >= 0 ? col / table_tab : -((-col + table_tab - 1) / table_tab);
  return stops * table_tab + table_tab;
}

bool needs_escape(char c) { return c == '{' || c == '}' || c == '_' || c == '^'; }

void append_move(std::string& out, double dx) {
  char buf[48];
  std::snprintf(buf, sizeof buf, "\\movexy{%g}{0}", dx);
  out += buf;
}

// Reads the cell starting at line[i] into cell, escaping the characters
// that are markup, and advances i and the column past it.
void read_cell(std::string_view line, size_t& i, int& col, std::string& cell) {
  cell.clear();
  size_t n = line.size();
  while (i < n && line[i] != '\t' && !(is_white(line[i]) && i + 1 < n && is_white(line[i + 1]))) {
    char c = line[i];
    if (needs_escape(c)) cell += '\\';
    // A character of UTF-8 takes one column, however many bytes it has.
    size_t length = utf8_length_at(line, i);
    cell.append(line.substr(i, length));
    ++col;
    if (c == '\\' && !(i + 1 < n && line[i + 1] == '\\')) col -= 2;
    i += length;
  }
}

}  // namespace

void text_block_reader(int& line, const int32_t*, int, double width) {
  std::string& buffer = text_blocks.text;
  buffer.clear();
  bool fits = true;
  read_block_lines(line, [&](int number, const int32_t*, int, const std::string& text) {
    if (debugging()) msg_printf("text == %d {%s} \n", number, text.c_str());
    if (fits) fits = add_text_line(buffer, text);
  });
  if (debugging())
    msg_printf("Buffer length %d %d \n", static_cast<int>(buffer.size()),
               static_cast<int>(text_block_buffer));
  int just = 0;
  g_get_just(just);
  g_text(buffer, width, just);
}

bool table_layout_line(std::string_view line, double cw, std::string& out) {
  std::string& cell = text_blocks.cell;
  int col = 0;
  bool any_cell = false;
  for (size_t i = 0; i < line.size();) {
    char c = line[i];
    if (c == '\t' || c == ' ') {
      col = c == '\t' ? next_tab_stop(col) : col + 1;
      ++i;
      continue;
    }
    int c0 = col;
    read_cell(line, i, col, cell);
    // Room for the cell, its two moves and the line end within the buffer.
    constexpr size_t moves_room = 2 * 48 + 1;
    if (out.size() > table_fill_max || out.size() + cell.size() + moves_room >= table_buffer) {
      msg_printf("Too much tabbing text in one section.\n");
      return false;
    }
    double w = 0, dy = 0;
    text_width(cell, w, dy);
    append_move(out, c0 * cw);
    out += cell;
    append_move(out, -w - c0 * cw);
    any_cell = true;
  }
  if (!any_cell) out += "\\movexy{0}{0}";
  out += '\n';
  return true;
}

void table_block_reader(int& line, const int32_t*, int) {
  int font = 0;
  double hei = 0;
  g_get_font(font);
  g_get_hei(hei);
  double cw = 0, dy = 0;
  text_width("o", cw, dy);
  std::string& buffer = text_blocks.table;
  buffer.clear();
  read_block_lines(line, [&](int, const int32_t* p, int plen, const std::string& text) {
    if (debugging()) pcode_dump(p, plen);
    table_layout_line(text, cw, buffer);
  });
  if (debugging())
    msg_printf("+_+_+_+_+_ %d {%s} \n", static_cast<int>(buffer.size()), buffer.c_str());
  g_set_font(font);
  g_set_hei(hei);
  int just = 0;
  g_get_just(just);
  g_text(buffer, 0, just);
}
