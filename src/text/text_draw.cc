#include "text/text_draw.h"

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "text/font_table.h"
#include "text/text_compile.h"
#include "text/text_engine.h"
#include "text/text_pcode.h"
#include "text/text_wrap.h"

namespace {

bool debugging() { return (settings.debug_flags & debug_text) != 0; }

double word_value(const int32_t* p, int i) { return static_cast<double>(text_float(p[i])); }

// Category codes the line end takes: a forced break without a width, a
// blank within a paragraph.
constexpr int category_line_end = 5;
constexpr int category_space = 2;

// The caller's bounding box, kept aside while a text is measured.
struct saved_bounds {
  double xmin, ymin, xmax, ymax;
};

saved_bounds save_bounds() {
  saved_bounds b{};
  g_get_bounds(b.xmin, b.ymin, b.xmax, b.ymax);
  return b;
}

void restore_bounds(const saved_bounds& b) {
  g_init_bounds();
  if (b.xmin > b.xmax) return;  // it was empty
  g_update_bounds(b.xmin, b.ymin);
  g_update_bounds(b.xmax, b.ymax);
}

// The ink box collected since the bounds were emptied; zeros without ink.
void read_box(double& xmin, double& xmax, double& ymax, double& ymin) {
  g_get_bounds(xmin, ymin, xmax, ymax);
  if (xmin > xmax) xmin = xmax = ymax = ymin = 0;
}

// Compiles and walks text in measuring mode from empty bounds; the caller
// reads what was collected and puts its bounds back.
void measure_block(std::string_view text) {
  g_get_hei(text_engine.math_hei);
  g_init_bounds();
  text_engine.measuring = true;
  text_block(text, 0);
  text_engine.measuring = false;
}

// The source with the second line end of each blank line made a paragraph end.
void mark_paragraphs(std::string_view text, std::string& out) {
  out.assign(text);
  for (size_t i = 1; i < out.size(); ++i)
    if (out[i] == '\n' && out[i - 1] == '\n') out[i] = text_paragraph_char;
}

void draw_char(double x, double y, double size, int32_t code) {
  int font = text_code_font(code);
  int ch = text_code_char(code);
  font_load(font);
  double x1, y1, x2, y2;
  font_char_bbox(font, ch, x1, y1, x2, y2);
  g_update_bounds(x + x1 * size, y + y1 * size);
  g_update_bounds(x + x2 * size, y + y2 * size);
  if (text_engine.measuring) return;
  g_move(x, y);
  g_char(font, ch);
}

void draw_rule(double x, double y, double w, double h) {
  g_update_bounds(x, y);
  g_update_bounds(x + w, y + h);
  if (!text_engine.measuring && w > 0) g_box_fill(x, y, x + w, y + h);
}

// A bar of a fraction or radical is filled in the colour of the characters
// around it, not in the fill colour a rule takes.
void draw_bar(double x, double y, double w, double h) {
  if (text_engine.measuring || w <= 0) {
    draw_rule(x, y, w, h);
    return;
  }
  uint32_t fill = 0, color = 0;
  g_get_fill(fill);
  g_get_color(color);
  g_set_fill(color);
  draw_rule(x, y, w, h);
  g_set_fill(fill);
}

}  // namespace

void text_draw(const int32_t* pcode, int length) {
  bool debug = debugging();
  double x = 0, y = 0;
  if (!text_engine.measuring) g_get_xy(x, y);
  if (debug) {
    msg_printf("---TEXT DRAW, ilen = %d \n", length);
    text_pcode_print(pcode, length);
    msg_printf("Current x y, %g %g \n", x, y);
  }
  double size = 1;
  for (int i = 0; i < length;) {
    int32_t code = pcode[i];
    int words = text_item_words(code);
    if (code == 0) {
      if (debug) msg_printf("zero");
      ++i;
      continue;
    }
    if (words == 0) {
      msg_printf("dud3 pcode in text pcode %d %d \n", code, i);
      ++i;
      continue;
    }
    if (i + words > length) break;  // a cut item at the end
    switch (code) {
      case titem_char:
        draw_char(x, y, size, pcode[i + 1]);
        x += word_value(pcode, i + 2);
        break;
      case titem_glue:
      case titem_set_glue: x += word_value(pcode, i + 1); break;
      case titem_move:
        x += word_value(pcode, i + 1);
        y += word_value(pcode, i + 2);
        break;
      case titem_rule: draw_rule(x, y, word_value(pcode, i + 1), word_value(pcode, i + 2)); break;
      case titem_bar: draw_bar(x, y, word_value(pcode, i + 1), word_value(pcode, i + 2)); break;
      case titem_size:
        size = word_value(pcode, i + 1);
        g_set_hei(size);
        break;
      case titem_font: font_load(pcode[i + 1]); break;
      case titem_color:
        if (!text_engine.measuring) g_set_color(static_cast<uint32_t>(pcode[i + 1]));
        break;
      default: break;  // line ends, paragraph ends and no-operations take no room
    }
    i += words;
  }
  text_engine.end_x = x;
  text_engine.end_y = y;
  if (debug) msg_printf("---TEXT DRAW, DONE. %g %g \n", x, y);
}

void text_block(std::string_view text, double width) {
  text_engine_state& e = text_engine;
  // The buffer must not keep the text before: whoever draws it next (g_text,
  // text_draw_measured) would draw that one again.
  if (text.data() == nullptr) {
    e.pcode.clear();
    if (debugging()) msg_printf("TEXT_BLOCK, Passed NULL pointer \n");
    return;
  }
  if (text.empty()) {
    e.pcode.clear();
    return;
  }
  g_get_font(e.p_fnt);
  g_get_hei(e.p_hei);
  font_load(e.p_fnt);
  e.line_skip = 1;
  e.par_skip = 2.5;
  text_init();
  // The line end's category is chosen before expansion, which reads it too.
  text_set_category('\n', width == 0 ? category_line_end : category_space);
  if (width == 0) width = text_unbounded_width;
  mark_paragraphs(text, e.block_source);
  text_expand(e.block_source, e.block_expanded, text_expand_capacity);
  e.pcode.clear();
  text_compile(e.block_expanded, e.pcode);
  int length = static_cast<int>(e.pcode.size());
  text_wrap(e.pcode.data(), length, width);
  text_draw(e.pcode.data(), length);
  g_set_font(e.p_fnt);
  g_set_hei(e.p_hei);
}

void g_text(std::string_view text, double width, int just) {
  g_get_hei(text_engine.math_hei);
  saved_bounds before = save_bounds();
  g_init_bounds();
  text_engine.measuring = true;
  text_block(text, width);
  text_engine.measuring = false;
  double xmin, xmax, ymax, ymin;
  read_box(xmin, xmax, ymax, ymin);
  double x0, y0;
  g_get_xy(x0, y0);
  double x = x0, y = y0;
  g_textjust(x, y, xmin, xmax, ymax, ymin, just);
  g_move(x, y);
  restore_bounds(before);
  text_draw(text_engine.pcode.data(), static_cast<int>(text_engine.pcode.size()));
  g_move(x0, y0);
}

void text_measure(std::string_view text, double& xmin, double& xmax, double& ymax, double& ymin) {
  saved_bounds before = save_bounds();
  double end_x = text_engine.end_x, end_y = text_engine.end_y;
  measure_block(text);
  read_box(xmin, xmax, ymax, ymin);
  text_engine.end_x = end_x;
  text_engine.end_y = end_y;
  restore_bounds(before);
  text_engine.box_xmin = xmin;
  text_engine.box_xmax = xmax;
  text_engine.box_ymax = ymax;
  text_engine.box_ymin = ymin;
}

void text_draw_measured(int just) {
  const text_engine_state& e = text_engine;
  double x0, y0;
  g_get_xy(x0, y0);
  double x = x0, y = y0;
  g_textjust(x, y, e.box_xmin, e.box_xmax, e.box_ymax, e.box_ymin, just);
  g_move(x, y);
  text_draw(e.pcode.data(), static_cast<int>(e.pcode.size()));
  g_move(x0, y0);
}

void text_width(std::string_view text, double& dx, double& dy) {
  dx = dy = 0;
  if (text.empty()) return;
  saved_bounds before = save_bounds();
  double end_x = text_engine.end_x, end_y = text_engine.end_y;
  measure_block(text);
  dx = text_engine.end_x;
  dy = text_engine.end_y;
  // XEND and YEND name where the last text drawn ended, not a measurement.
  text_engine.end_x = end_x;
  text_engine.end_y = end_y;
  restore_bounds(before);
}

void g_textjust(double& x, double& y, double xmin, double xmax, double ymax, double ymin,
                int just) {
  int h = just >> 4 & 0xF;
  int v = just & 0xF;
  x = x - xmin - (xmax - xmin) * h / 2;
  if ((just & 0xF00) == 0) y = y - ymin - (ymax - ymin) * v / 2;
}

void text_end_point(double& x, double& y) {
  x = text_engine.end_x;
  y = text_engine.end_y;
}
