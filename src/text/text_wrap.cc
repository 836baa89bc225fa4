#include "text/text_wrap.h"

#include "base/messages.h"
#include "base/settings.h"
#include "graphics/gstate.h"
#include "text/font_table.h"
#include "text/text_compile.h"
#include "text/text_engine.h"
#include "text/text_pcode.h"

namespace {

bool debugging() { return (settings.debug_flags & debug_text) != 0; }

double word_value(const int32_t* p, int i) { return static_cast<double>(text_float(p[i])); }
void set_word(int32_t* p, int i, double value) { p[i] = text_word(static_cast<float>(value)); }

// A stretch below this counts as none: the ratio would blow up.
constexpr double least_stretch = 0.0000001;

// Fill glue (\hfill) has no natural width, only stretch; a space always has
// its width.
bool is_fill_glue(const int32_t* p, int i) {
  return word_value(p, i + 1) == 0 && word_value(p, i + 2) > 0;
}

// How the glue of a line grows: each glue by c x its stretch less d x its
// shrink, or, when fill is above 0, fill glue alone by fill x its stretch.
struct glue_ratio {
  double c = 0, d = 0, fill = 0;
};

// The ratio of stretch (c) and shrink (d) that makes the line fill width,
// or 0 where filling would take more than all of it.
void glue_ratios(double natural, double width, double stretch, double shrink, double& c,
                 double& d) {
  c = 0;
  d = 0;
  if (natural >= width) {
    if (shrink > 0) d = (natural - width) / shrink;
    if (d > 1) d = 0;
  } else {
    if (stretch > least_stretch) c = (width - natural) / stretch;
    if (c > 1) c = 0;
  }
}

// Sets the glue among count words of items by r; setto, natural, width, stretch
// and shrink are only shown in the debug listing.
void set_glue_by(int32_t* items, int count, double natural, double width, double stretch,
                 double shrink, const glue_ratio& r, double setto) {
  bool debug = debugging();
  if (debug) {
    msg_printf("===set glue \n");
    msg_printf("set glue ilen=%d actual=%f, width=%f, stretch=%f shrink=%f \n", count, natural,
               width, stretch, shrink);
    msg_printf("SETTing glue to  %f  %f  actual %f, setto %f\n", r.c, r.d, natural, setto);
  }
  for (int i = 0; i < count;) {
    int32_t code = items[i];
    int words = text_item_words(code);
    if (words == 0) {
      msg_printf("dud (in set glue) pcode in text pcode %d i=%d\n", code, i);
      ++i;
      continue;
    }
    if (i + words > count) break;  // a cut item: nothing of it lies on this line
    if (code == titem_glue) {
      double w = word_value(items, i + 1);
      double st = word_value(items, i + 2), sh = word_value(items, i + 3);
      if (r.fill == 0)
        set_word(items, i + 1, w + r.c * st - r.d * sh);
      else if (is_fill_glue(items, i))
        set_word(items, i + 1, w + r.fill * st);
      items[i] = titem_set_glue;
    }
    i += words;
  }
  if (debug) {
    msg_printf("=== Result after setting \n");
    text_pcode_print(items, count);
    msg_printf("===+++++ END OF SET GLUE  =============== \n");
  }
}

// A break inserts a move down to the next baseline whose dy is only known
// once the next line has been walked: it is remembered here until then.
struct pending_move {
  int dy_at = -1;  // index of the dy word; -1 when none
  double skip = 0;
  double gap = 0;
  double bottom = 0;  // the lowest ink of the line the move ends, from its baseline
};

// Everything the line breaker keeps while walking one text.
struct wrap_walk {
  int32_t* p = nullptr;
  int length = 0;
  double width = 0;
  bool margin = false;     // the width is a margin that lines are set to
  double engine_size = 0;  // the text engine's size: the unit of the skips

  int line_start = 0;
  int cand = -1;  // the break candidate, -1 before the first
  double cand_natural = 0, cand_stretch = 0, cand_fill = 0, cand_shrink = 0, cand_offset = 0;
  double cand_top = 0, cand_bottom = 0;
  double run_width = 0, run_stretch = 0, run_fill = 0, run_shrink = 0;
  double width_at_last = 0;  // running width after the last character, set glue or move
  double offset = 0;         // sum of the dy of the moves since the line start
  double size = 1;
  // The highest and lowest ink of the current line from its baseline; an
  // empty line has both at 0.
  double line_top = 0, line_bottom = 0;
  pending_move pending;
  bool at_line_start = true;  // glue met while set is discarded

  bool cand_on_line() const { return cand > line_start; }
  void record_candidate(int i) {
    cand = i;
    cand_natural = width_at_last;
    cand_stretch = run_stretch;
    cand_fill = run_fill;
    cand_shrink = run_shrink;
    cand_offset = offset;
    cand_top = line_top;
    cand_bottom = line_bottom;
  }
};

// The ratios that set the line from the line start to the candidate. With a
// margin, fill glue takes all the room left, and a line that ends its
// paragraph is otherwise left at its natural width (TeX's paragraph-end fill).
glue_ratio line_ratio(const wrap_walk& w, bool ends_paragraph) {
  glue_ratio r;
  bool room_left = w.cand_natural < w.width;
  if (w.margin && room_left && w.cand_fill > 0)
    r.fill = (w.width - w.cand_natural) / w.cand_fill;
  else if (!(w.margin && room_left && ends_paragraph))
    glue_ratios(w.cand_natural, w.width, w.cand_stretch, w.cand_shrink, r.c, r.d);
  return r;
}

void set_line_glue(wrap_walk& w, bool ends_paragraph, double& setto) {
  if (debugging()) {
    msg_printf("Call SET_GLUE  from %d, to %d \n", w.line_start, w.cand);
    msg_printf("total stretch %f, shrink %f \n", w.cand_stretch, w.cand_shrink);
  }
  glue_ratio r = line_ratio(w, ends_paragraph);
  setto = r.fill > 0 ? w.width : w.cand_natural + r.c * w.cand_stretch - r.d * w.cand_shrink;
  set_glue_by(w.p + w.line_start, w.cand - w.line_start, w.cand_natural, w.width, w.cand_stretch,
              w.cand_shrink, r, setto);
  if (debugging()) msg_printf("Exiting call to SET_GLUE  from %d, to %d \n", w.line_start, w.cand);
}

// The move of the previous break learns its dy: one skip down from where the
// line ended, or further when the ink of this line would come closer than
// the gap to the ink of the line above.
void resolve_pending(wrap_walk& w) {
  if (w.pending.dy_at < 0) return;
  double d = w.cand_offset - w.pending.skip;
  if (d + w.cand_top + w.pending.gap > w.pending.bottom)
    d = w.pending.bottom - w.cand_top - w.pending.gap;
  set_word(w.p, w.pending.dy_at, d);
  w.pending.dy_at = -1;
}

void start_pending(wrap_walk& w, int dy_at, bool paragraph) {
  const text_engine_state& e = text_engine;
  double skip = w.engine_size * (paragraph ? e.par_skip : e.line_skip);
  w.pending.dy_at = dy_at;
  w.pending.skip = skip;
  w.pending.gap = paragraph ? skip * 0.1 : skip * 0.1 + e.line_gap;
  w.pending.bottom = w.cand_bottom;
}

void start_new_line(wrap_walk& w, int line_start) {
  w.cand_natural = w.cand_stretch = w.cand_fill = w.cand_shrink = w.cand_offset = 0;
  w.run_width = w.run_stretch = w.run_fill = w.run_shrink = 0;
  w.line_top = w.line_bottom = 0;
  // Nothing of the new line is walked yet, so no character ends it either.
  w.width_at_last = 0;
  w.offset = 0;
  w.line_start = line_start;
  w.at_line_start = true;
}

// The line overflows: its last glue (4 words at cand) becomes a move back to
// the margin and a no-operation, and the walk resumes after it.
int overflow_break(wrap_walk& w) {
  double setto = 0;
  set_line_glue(w, false, setto);
  int r = w.cand;
  w.p[r] = titem_move;
  set_word(w.p, r + 1, -setto);
  set_word(w.p, r + 2, 0);
  w.p[r + 3] = titem_nop;
  resolve_pending(w);
  start_pending(w, r + 2, false);
  start_new_line(w, r + 3);
  return r + 4;
}

// A line end or paragraph end at i: a blank that ends the line (the glue at
// the candidate) is dropped and the end itself becomes the move to the next
// line. What follows that blank takes no room (rules, size changes) and stays.
int forced_break(wrap_walk& w, int i, bool paragraph) {
  double setto = 0;
  set_line_glue(w, true, setto);
  if (w.cand < i) {
    int glue_end = w.cand + text_item_words(w.p[w.cand]);
    for (int k = w.cand; k < glue_end; ++k) w.p[k] = titem_nop;
  }
  w.p[i] = titem_move;
  set_word(w.p, i + 1, -setto);
  set_word(w.p, i + 2, 0);
  resolve_pending(w);
  start_pending(w, i + 2, paragraph);
  start_new_line(w, i + 3);
  return i + 3;
}

// Walks the character at i; returns where the walk goes on.
int wrap_char(wrap_walk& w, int i) {
  w.at_line_start = false;
  int font = text_code_font(w.p[i + 1]);
  int ch = text_code_char(w.p[i + 1]);
  font_load(font);
  double x1, y1, x2, y2;
  font_char_bbox(font, ch, x1, y1, x2, y2);
  if (y1 * w.size + w.offset < w.line_bottom) w.line_bottom = y1 * w.size + w.offset;
  if (y2 * w.size + w.offset > w.line_top) w.line_top = y2 * w.size + w.offset;
  w.run_width += word_value(w.p, i + 2);
  w.width_at_last = w.run_width;
  if (w.run_width > w.width && w.cand_on_line()) return overflow_break(w);
  return i + 3;
}

void wrap_glue(wrap_walk& w, int i) {
  w.record_candidate(i);
  if (w.at_line_start) {
    set_word(w.p, i + 1, 0);
    w.p[i] = titem_set_glue;
    return;
  }
  w.run_width += word_value(w.p, i + 1);
  w.run_stretch += word_value(w.p, i + 2);
  w.run_shrink += word_value(w.p, i + 3);
  if (is_fill_glue(w.p, i)) w.run_fill += word_value(w.p, i + 2);
}

// A line ending in glue ends at that glue; any other ends at i.
void record_line_end(wrap_walk& w, int i) {
  if (!w.cand_on_line() || w.width_at_last == w.run_width) w.record_candidate(i);
}

int wrap_line_end(wrap_walk& w, int i, bool paragraph) {
  record_line_end(w, i);
  return forced_break(w, i, paragraph);
}

// The end of the text ends its last line as a line end would.
void finish_walk(wrap_walk& w) {
  record_line_end(w, w.length);
  double setto = 0;
  set_line_glue(w, true, setto);
  resolve_pending(w);
}

}  // namespace

void set_glue(int32_t* items, int count, double natural, double width, double stretch,
              double shrink, double& setto) {
  glue_ratio r;
  glue_ratios(natural, width, stretch, shrink, r.c, r.d);
  setto = natural + r.c * stretch - r.d * shrink;
  set_glue_by(items, count, natural, width, stretch, shrink, r, setto);
}

void text_wrap(int32_t* pcode, int length, double width) {
  if (debugging()) {
    msg_printf("==wrap pcode, ilen = %d \n", length);
    text_pcode_print(pcode, length);
  }
  wrap_walk w;
  w.p = pcode;
  w.length = length;
  w.width = width;
  w.margin = width < text_unbounded_width;
  w.engine_size = text_engine.p_hei;
  int i = 0;
  while (i < length) {
    int32_t code = pcode[i];
    int words = text_item_words(code);
    if (words == 0) {
      msg_printf("dud pcode in wrap pcode %d   i=%d \n", code, i);
      ++i;
      continue;
    }
    if (i + words > length) break;  // a cut item at the end: nothing to walk
    switch (code) {
      case titem_char: i = wrap_char(w, i); continue;
      case titem_glue: wrap_glue(w, i); break;
      case titem_set_glue:
        w.run_width += word_value(pcode, i + 1);
        w.width_at_last = w.run_width;
        w.at_line_start = false;
        break;
      case titem_move:
        w.at_line_start = false;
        w.run_width += word_value(pcode, i + 1);
        w.offset += word_value(pcode, i + 2);
        w.width_at_last = w.run_width;
        break;
      case titem_line_end: i = wrap_line_end(w, i, false); continue;
      case titem_paragraph: i = wrap_line_end(w, i, true); continue;
      case titem_rule:
      case titem_bar: w.at_line_start = false; break;
      case titem_size:
        w.size = word_value(pcode, i + 1);
        g_set_hei(w.size);
        break;
      default: break;  // colour, font and no-operation take no room
    }
    i += words;
  }
  finish_walk(w);
  if (debugging()) {
    msg_printf("wrap pcode ilen=%d \n", length);
    text_pcode_print(pcode, length);
  }
}
