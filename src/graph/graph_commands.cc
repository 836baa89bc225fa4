#include "graph/graph_commands.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <vector>

#include "base/carried.h"
#include "base/int_conversion.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "language/eval.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "text/font_table.h"

namespace {

const std::string blank_token = " ";

void replace_text(char*& owned, const std::string& text, const char* tag) {
  mem_free(owned, tag);
  owned = mem_strdup(text.c_str());
}

// The first comma at or after start; with outside_brackets, the first that
// lies outside parentheses, so that CVTRGB(r,g,b) stays one piece.
size_t next_comma(std::string_view text, size_t start, bool outside_brackets) {
  if (!outside_brackets) return text.find(',', start);
  int depth = 0;
  for (size_t i = start; i < text.size(); ++i) {
    if (text[i] == '(') ++depth;
    if (text[i] == ')' && depth > 0) --depth;
    if (text[i] == ',' && depth == 0) return i;
  }
  return std::string_view::npos;
}

// A comma list: the pieces between commas, empty ones included.
std::vector<std::string> comma_pieces(std::string_view text, bool outside_brackets = false) {
  std::vector<std::string> pieces;
  size_t start = 0;
  while (true) {
    size_t comma = next_comma(text, start, outside_brackets);
    pieces.emplace_back(text.substr(
        start, comma == std::string_view::npos ? std::string_view::npos : comma - start));
    if (comma == std::string_view::npos) return pieces;
    start = comma + 1;
  }
}

// ---- Axis option lists ----

void axis_list(const token_list& t, int a, bool errors) {
  axis_rec& x = graph.graph_axis[a];
  for (int ct = 2; ct <= t.count; ++ct) {
    const std::string& w = block_token(t, ct);
    if (w == "BASE")
      x.base = tok_expr(t, ct);
    else if (w == "COLOR")
      ++ct;  // the LABELS, SIDE and TICKS lists take the colour
    else if (w == "DSUBTICKS")
      x.dsubticks = tok_expr(t, ct);
    else if (w == "DTICKS")
      x.dticks = tok_expr(t, ct);
    else if (w == "DPOINTS")
      x.dpoints = checked_int(tok_expr(t, ct), "DPOINTS");
    else if (w == "SHIFT")
      x.shift = tok_expr(t, ct);
    else if (w == "GRID")
      graph.grid[a] = true;
    else if (w == "FONT")
      x.font = tok_font(t, ct);
    else if (w == "LOG")
      x.log = true;
    else if (w == "LSTYLE")
      copy_short(x.side_lstyle, tok_word(t, ct));
    else if (w == "LWIDTH")
      x.side_lwidth = tok_expr(t, ct);
    else if (w == "MIN")
      x.min_set = tok_finite_expr(t, ct, x.min) || x.min_set;
    else if (w == "MAX")
      x.max_set = tok_finite_expr(t, ct, x.max) || x.max_set;
    else if (w == "HEI")
      x.hei = tok_expr(t, ct);
    else if (w == "NOLAST")
      x.nolast = true;
    else if (w == "LAST")
      x.nolast = false;
    else if (w == "NOFIRST")
      x.nofirst = true;
    else if (w == "FIRST")
      x.nofirst = false;
    else if (w == "NSUBTICKS")
      x.nsubticks = checked_int(tok_expr(t, ct), "NSUBTICKS");
    else if (w == "NTICKS")
      x.nticks = checked_int(tok_expr(t, ct), "NTICKS");
    else if (w == "OFF")
      x.off = true;
    else if (w == "ON")
      x.off = false;
    else if (errors)
      msg_printf("Unrecognised GRAPH %%AXIS sub command {%s} %d\n", w.c_str(), ct);
  }
}

void labels_list(const token_list& t, int a, bool errors) {
  axis_rec& x = graph.graph_axis[a];
  for (int ct = 2; ct <= t.count; ++ct) {
    skip_blank(t, ct);
    const std::string& w = block_token(t, ct);
    if (w == "HEI")
      x.hei = tok_expr(t, ct);
    else if (w == "OFF")
      x.labels_off = true;
    else if (w == "ON")
      x.labels_off = false;
    else if (w == "COLOR")
      x.labels_color = tok_color(t, ct);
    else if (w == "FONT")
      x.font = tok_font(t, ct);
    else if (w == "DIST")
      x.labels_dist = tok_expr(t, ct);
    else if (errors)
      msg_printf("Expecting LABELS sub command, found {%s} pos %d \n", w.c_str(), ct);
  }
}

void side_list(const token_list& t, int a, bool errors) {
  axis_rec& x = graph.graph_axis[a];
  for (int ct = 2; ct <= t.count; ++ct) {
    skip_blank(t, ct);
    const std::string& w = block_token(t, ct);
    if (w == "OFF")
      x.side_off = true;
    else if (w == "ON")
      x.side_off = false;
    else if (w == "COLOR")
      x.side_color = tok_color(t, ct);
    else if (w == "LWIDTH")
      x.side_lwidth = tok_expr(t, ct);
    else if (w == "LSTYLE")
      copy_short(x.side_lstyle, tok_word(t, ct));
    else if (errors)
      msg_printf("Expecting SIDE sub command, found {%s} pos %d \n", w.c_str(), ct);
  }
}

void ticks_list(const token_list& t, int a, bool errors) {
  axis_rec& x = graph.graph_axis[a];
  for (int ct = 2; ct <= t.count; ++ct) {
    skip_blank(t, ct);
    const std::string& w = block_token(t, ct);
    if (w == "LENGTH")
      x.ticks_length = tok_expr(t, ct);
    else if (w == "OFF")
      x.ticks_off = x.subticks_off = true;
    else if (w == "ON")
      x.ticks_off = x.subticks_off = false;
    else if (w == "COLOR")
      x.ticks_color = x.subticks_color = tok_color(t, ct);
    else if (w == "LWIDTH")
      x.ticks_lwidth = tok_expr(t, ct);
    else if (w == "LSTYLE")
      copy_short(x.ticks_lstyle, tok_word(t, ct));
    else if (errors)
      msg_printf("Expecting TICKS sub command, found {%s} pos %d \n", w.c_str(), ct);
  }
}

void subticks_list(const token_list& t, int a, bool errors) {
  axis_rec& x = graph.graph_axis[a];
  for (int ct = 2; ct <= t.count; ++ct) {
    skip_blank(t, ct);
    const std::string& w = block_token(t, ct);
    if (w == "LENGTH")
      x.subticks_length = tok_expr(t, ct);
    else if (w == "OFF")
      x.subticks_off = true;
    else if (w == "ON")
      x.subticks_off = false;
    else if (w == "COLOR")
      x.subticks_color = tok_color(t, ct);
    else if (w == "LWIDTH")
      x.subticks_lwidth = tok_expr(t, ct);
    else if (w == "LSTYLE")
      copy_short(x.subticks_lstyle, tok_word(t, ct));
    else if (errors)
      msg_printf("Expecting SUBTICKS sub command, found {%s} pos %d \n", w.c_str(), ct);
  }
}

// One pass of an axis command over axis a; first says whether it is pass one.
void axis_pass(const token_list& t, axis_kind kind, int a, bool first) {
  bool errors = first && graph.errors_on;
  switch (kind) {
    case axis_kind_axis:
      axis_list(t, a, errors);
      labels_list(t, a, false);
      side_list(t, a, false);
      ticks_list(t, a, false);
      break;
    case axis_kind_labels: labels_list(t, a, errors); break;
    case axis_kind_side: side_list(t, a, errors); break;
    case axis_kind_subticks: subticks_list(t, a, errors); break;
    case axis_kind_ticks: ticks_list(t, a, errors); break;
    case axis_kind_none: break;
  }
}

// ---- Titles ----

// The options of a title line from token 3 on; the graph title knows no ROT.
void title_options(const token_list& t, axis_rec& x, bool graph_title) {
  for (int ct = 3; ct <= t.count; ++ct) {
    const std::string& w = block_token(t, ct);
    if (w == "HEI")
      x.title_hei = tok_expr(t, ct);
    else if (w == "DIST")
      x.title_dist = tok_expr(t, ct);
    else if (w == "FONT")
      x.title_font = tok_font(t, ct);
    else if (w == "COLOR")
      x.title_color = tok_color(t, ct);
    else if (w == "OFF")
      x.title_off = true;
    else if (!graph_title && (w == "ROT" || w == "ROTATE"))
      x.title_rot = true;
    else if (graph_title)
      msg_printf("Expecting TITLE sub command, found {%s} pos %d\n", w.c_str(), ct);
    else
      msg_printf("Expecting axis TITLE sub command, found {%s} pos %d\n", w.c_str(), ct);
  }
}

// ---- Dataset options ----

// The datasets one option line changes: entry n, or with n = 0 every
// existing entry, the template included.
struct dataset_targets {
  dataset_rec* list[max_datasets + 1];
  int count = 0;

  template <class F>
  void each(F f) {
    for (int i = 0; i < count; ++i) f(*list[i]);
  }
};

dataset_targets targets_of(int n) {
  dataset_targets targets;
  if (n != 0) {
    targets.list[targets.count++] = dataset_get(n);
    return targets;
  }
  for (dataset_rec* d : graph.datasets)
    if (d) targets.list[targets.count++] = d;
  return targets;
}

void set_short(dataset_targets& targets, short_text dataset_rec::*field, const std::string& text) {
  targets.each([&](dataset_rec& d) { copy_short(d.*field, text); });
}

void set_owned(dataset_targets& targets, char* dataset_rec::*field, const std::string& text,
               const char* tag) {
  targets.each([&](dataset_rec& d) { replace_text(d.*field, text, tag); });
}

template <class T>
void set_value(dataset_targets& targets, T dataset_rec::*field, T value) {
  targets.each([&](dataset_rec& d) { d.*field = value; });
}

void dataset_option(const token_list& t, int& ct, dataset_targets& d) {
  const std::string& w = block_token(t, ct);
  if (w == "LINE")
    set_value(d, &dataset_rec::line, true);
  else if (w == "LSTYLE")
    set_short(d, &dataset_rec::lstyle, tok_word(t, ct));
  else if (w == "LWIDTH")
    set_value(d, &dataset_rec::lwidth, tok_expr(t, ct));
  else if (w == "MARKER")
    set_value(d, &dataset_rec::marker, tok_marker(t, ct));
  else if (w == "MDATA") {
    int m = int_after_letter(tok_word(t, ct));
    if (dataset_number_valid(m)) set_value(d, &dataset_rec::mdata, m);
  } else if (w == "COLOR")
    set_value(d, &dataset_rec::color, tok_color(t, ct));
  else if (w == "KEYFILL")
    set_value(d, &dataset_rec::keyfill, tok_color(t, ct));
  else if (w == "MSIZE")
    set_value(d, &dataset_rec::msize, tok_expr(t, ct));
  else if (w == "MSCALE")
    set_value(d, &dataset_rec::mscale, tok_expr(t, ct));
  else if (w == "KEY")
    set_owned(d, &dataset_rec::key, tok_text(t, ct), "dataset key");
  else if (w == "AUTOSCALE" || w == "AUTO")
    set_value(d, &dataset_rec::autoscale, true);
  else if (w == "NOMISS" || w == "NOMISSING")
    set_value(d, &dataset_rec::nomiss, true);
  else if (w == "BIGFILE")
    set_owned(d, &dataset_rec::bigfile, tok_text(t, ct), "dataset bigfile");
  else if (w == "SMOOTH" || w == "SMOOTHM") {
    int method = w == "SMOOTHM" ? 1 : 0;
    d.each([&](dataset_rec& r) { r.smooth = r.line = true, r.smooth_method = method; });
  } else if (w == "XMIN")
    set_value(d, &dataset_rec::xmin, tok_expr(t, ct));
  else if (w == "XMAX")
    set_value(d, &dataset_rec::xmax, tok_expr(t, ct));
  else if (w == "YMIN")
    set_value(d, &dataset_rec::ymin, tok_expr(t, ct));
  else if (w == "YMAX")
    set_value(d, &dataset_rec::ymax, tok_expr(t, ct));
  else if (w == "HERR") {
    std::string s = tok_word(t, ct);
    set_short(d, &dataset_rec::herrleft, s);
    set_short(d, &dataset_rec::herrright, s);
  } else if (w == "HERRLEFT")
    set_short(d, &dataset_rec::herrleft, tok_word(t, ct));
  else if (w == "HERRRIGHT")
    set_short(d, &dataset_rec::herrright, tok_word(t, ct));
  else if (w == "HERRWIDTH")
    set_value(d, &dataset_rec::herrwidth, tok_expr(t, ct));
  else if (w == "ERR") {
    std::string s = tok_word(t, ct);
    set_short(d, &dataset_rec::errup, s);
    set_short(d, &dataset_rec::errdown, s);
  } else if (w == "ERRUP")
    set_short(d, &dataset_rec::errup, tok_word(t, ct));
  else if (w == "ERRDOWN")
    set_short(d, &dataset_rec::errdown, tok_word(t, ct));
  else if (w == "ERRWIDTH")
    set_value(d, &dataset_rec::errwidth, tok_expr(t, ct));
  else
    msg_printf("Unrecognised GRAPH DN sub command {%s} \n ", w.c_str());
}

// ---- Bars ----

void bar_members(bar_rec& bar, const std::string& list) {
  for (const std::string& piece : comma_pieces(list)) {
    if (piece.empty() || piece[0] != 'D') continue;
    if (bar.ngrp >= max_bar_members) {
      msg_printf("Too many datasets in bar command, at most %d \n", max_bar_members);
      return;
    }
    int n = int_after_letter(piece);
    bool valid = n >= 1 && n <= max_bar_dataset;
    if (!valid) msg_printf("Error in bar command {%s}  token number %d \n", list.c_str(), 2);
    bar.to[bar.ngrp++] = valid ? n : 0;
  }
}

void bar_defaults(bar_rec& bar) {
  double width = 0;
  g_get_line_width(width);
  for (int i = 0; i < bar.ngrp; ++i) {
    bar.color[i] = g_grey(0);
    bar.from[i] = 0;
    bar.lwidth[i] = width;
    copy_short(bar.lstyle[i], "1");
    // Members start black and get lighter along the group.
    bar.fill[i] = g_grey(static_cast<double>(i) / bar.ngrp);
  }
}

void bar_from(bar_rec& bar, const std::string& list) {
  int i = 0;
  for (const std::string& piece : comma_pieces(list)) {
    if (piece.empty() || piece[0] != 'D') continue;
    if (i >= max_bar_members) return;
    int n = int_after_letter(piece);
    bar.from[i++] = n >= 1 && n <= max_bar_dataset ? n : 0;
  }
}

// One colour per member: names, grey levels or colour expressions.
void bar_colours(uint32_t (&field)[max_bar_members], const std::string& list) {
  int i = 0;
  for (const std::string& piece : comma_pieces(list, true)) {
    if (i >= max_bar_members) return;
    field[i++] = static_cast<uint32_t>(cvtcolor(piece));
  }
}

// ---- Fills ----

// Reads token 2 into f; false (after its message) when the fill is not valid.
bool fill_kind(fill_rec& f, const std::string& spec) {
  std::vector<std::string> pieces = comma_pieces(spec);
  const std::string& a = pieces[0];
  std::string b = pieces.size() > 1 ? pieces[1] : "";
  auto valid = [](int n) { return n >= 1 && n <= max_datasets; };
  if (a == "X1") {
    f.type = fill_below;
    f.d1 = int_after_letter(b);
    if (valid(f.d1)) return true;
    msg_printf("Not a valid fill option {%s} wanted FILL X1,D1 \n", spec.c_str());
  } else if (b == "X2") {
    f.type = fill_above;
    f.d1 = int_after_letter(a);
    if (valid(f.d1)) return true;
    msg_printf("Not a valid fill option {%s} wanted FILL D2,X2 \n", spec.c_str());
  } else if (b.empty() && !a.empty() && a[0] == 'D') {
    f.type = fill_enclosed;
    f.d1 = int_after_letter(a);
    if (valid(f.d1)) return true;
    msg_printf("Expecting FILL d1 found {%s} \n", spec.c_str());
  } else if (b.empty()) {
    msg_printf("Invalid fill option, wanted d1,d2 or x1,d1 or d1,x2 or d1 \n");
  } else {
    f.type = fill_between;
    f.d1 = int_after_letter(a);
    f.d2 = int_after_letter(b);
    if (valid(f.d1) && valid(f.d2)) return true;
    msg_printf("Expecting FILL D1,D2  found {%s}\n", spec.c_str());
  }
  // A number out of range is kept as 0, which names no dataset.
  if (!valid(f.d1)) f.d1 = 0;
  if (!valid(f.d2)) f.d2 = 0;
  return false;
}

}  // namespace

// ---- Token routines ----

void skip_blank(const token_list& tokens, int& ct) {
  if (ct <= tokens.count && block_token(tokens, ct) == " ") ++ct;
}

double tok_expr(const token_list& tokens, int& ct) {
  double v = 0;
  return tok_finite_expr(tokens, ct, v) ? v : 0;
}

bool tok_finite_expr(const token_list& tokens, int& ct, double& v) {
  double value = block_tok_expr(tokens, ct);
  if (std::isfinite(value)) {
    v = value;
    return true;
  }
  msg_printf("Expression {%s} gives no finite number, ignored \n", block_token(tokens, ct).c_str());
  return false;
}

std::string tok_word(const token_list& tokens, int& ct) {
  ++ct;
  skip_blank(tokens, ct);
  return block_token(tokens, ct);
}

std::string tok_text(const token_list& tokens, int& ct) { return unquote(tok_word(tokens, ct)); }

uint32_t tok_color(const token_list& tokens, int& ct) {
  return static_cast<uint32_t>(cvtcolor(tok_word(tokens, ct)));
}

int tok_font(const token_list& tokens, int& ct) { return cvtfont(tok_word(tokens, ct)); }

int tok_marker(const token_list& tokens, int& ct) { return cvtmarker(tok_word(tokens, ct)); }

std::string unquote(std::string_view text) {
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

int leading_int(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

int leading_digits(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  return leading_int(text);
}

int int_after_letter(std::string_view text) {
  return text.empty() ? 0 : leading_int(text.substr(1));
}

void copy_short(char (&field)[9], std::string_view text) {
  size_t n = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// ---- Whole-graph sub-commands ----

void graph_size(const token_list& tokens) {
  int ct = 1;
  graph.xsize = tok_expr(tokens, ct);
  graph.ysize = tok_expr(tokens, ct);
  graph_layout();
}

void graph_hscale(const token_list& tokens) {
  int ct = 1;
  graph.hscale = tok_expr(tokens, ct);
}

void graph_vscale(const token_list& tokens) {
  int ct = 1;
  graph.vscale = tok_expr(tokens, ct);
}

void graph_fullsize() {
  graph.hscale = graph.vscale = 1;
  graph.nobox = true;
}

void graph_nobox() { graph.nobox = true; }

void graph_let(const token_list& tokens, const std::string& text) {
  if (graph.nlet >= max_lets) {
    msg_printf("Too many LET commands in one graph, at most %d \n", max_lets);
    return;
  }
  // LET Dn = expression [FROM ...]: the expression is one token, as in an assignment.
  if (block_token(tokens, 3) == "=" && tokens.count >= 5 && block_token(tokens, 5) != "FROM")
    msg_printf("Remove spaces from expression \n");
  graph.let_text[++graph.nlet] = mem_strdup(text.c_str());
}

void graph_title(const token_list& tokens) {
  int ct = 1;
  axis_rec& x = graph.graph_axis[axis_x2];
  replace_text(x.title, tok_text(tokens, ct), "axis title");
  x.title_dist = 0.7 * graph.base_hei;
  x.title_hei = 1.5 * graph.base_hei;
  title_options(tokens, x, true);
}

void graph_axis_title(const token_list& tokens) {
  axis_rec& x = graph.graph_axis[axis_of(block_token(tokens, 1))];
  int ct = 1;
  replace_text(x.title, tok_text(tokens, ct), "axis title");
  title_options(tokens, x, false);
}

void graph_names(const token_list& tokens) {
  axis_rec& x = graph.graph_axis[axis_of(block_token(tokens, 1))];
  for (int ct = 2; ct <= tokens.count; ++ct) {
    skip_blank(tokens, ct);
    if (ct > tokens.count) break;
    if (x.nnames >= max_axis_labels) {
      msg_printf("Too many NAMES for one axis, at most %d \n", max_axis_labels);
      return;
    }
    x.names[++x.nnames] = mem_strdup(unquote(block_token(tokens, ct)).c_str());
  }
}

void graph_places(const token_list& tokens) {
  axis_rec& x = graph.graph_axis[axis_of(block_token(tokens, 1))];
  for (int ct = 1; ct < tokens.count;) {
    if (x.nplaces >= max_axis_labels) {
      msg_printf("Too many PLACES for one axis, at most %d \n", max_axis_labels);
      return;
    }
    x.places[++x.nplaces] = tok_expr(tokens, ct);
  }
}

void graph_key(const token_list& tokens) {
  for (int ct = 2; ct <= tokens.count; ++ct) {
    const std::string& w = block_token(tokens, ct);
    if (w == "POS" || w == "POSITION") {
      std::string pos = tok_word(tokens, ct).substr(0, key_pos_size - 1);
      std::memcpy(graph.key_pos, pos.c_str(), pos.size() + 1);
    } else if (w == "HEI") {
      graph.key_hei = tok_expr(tokens, ct);
    } else if (w == "NOBOX") {
      graph.key_nobox = true;
    } else if (w == "OFFSET") {
      graph.key_offx = tok_expr(tokens, ct);
      graph.key_offy = tok_expr(tokens, ct);
    } else {
      msg_printf(
          "Unrecognised GRAPH KEY sub command {%s} %d \nExpected  KEY POS BL,TL,BR,TR HEI .6 NOBOX "
          "OFFSET 2 3 \n",
          w.c_str(), ct);
    }
  }
}

void graph_bar(const token_list& tokens) {
  if (graph.nbar >= max_bar_groups) {
    msg_printf("Too many BAR commands in one graph, at most %d \n", max_bar_groups);
    return;
  }
  auto* bar = static_cast<bar_rec*>(mem_zalloc(sizeof(bar_rec)));
  graph.bars[++graph.nbar] = bar;
  bar_members(*bar, block_token(tokens, 2));
  bar_defaults(*bar);
  for (int ct = 3; ct <= tokens.count; ++ct) {
    const std::string& w = block_token(tokens, ct);
    if (w == "DIST")
      bar->dist = tok_expr(tokens, ct);
    else if (w == "WIDTH")
      bar->width = tok_expr(tokens, ct);
    else if (w == "3D")
      bar->x3d = tok_expr(tokens, ct), bar->y3d = tok_expr(tokens, ct);
    else if (w == "NOTOP")
      bar->notop = true;
    else if (w == "LSTYLE")
      copy_short(bar->lstyle[0], tok_word(tokens, ct));
    else if (w == "FROM")
      bar_from(*bar, tok_word(tokens, ct));
    else if (w == "COLOR")
      bar_colours(bar->color, tok_word(tokens, ct));
    else if (w == "SIDE")
      bar_colours(bar->side, tok_word(tokens, ct));
    else if (w == "TOP")
      bar_colours(bar->top, tok_word(tokens, ct));
    else if (w == "FILL")
      bar_colours(bar->fill, tok_word(tokens, ct));
    else
      msg_printf("Unrecognised GRAPH BAR sub command {%s} %d \n ", w.c_str(), ct);
  }
}

void graph_fill(const token_list& tokens) {
  if (graph.nfill >= max_fills) {
    msg_printf("Too many FILL commands in one graph, at most %d \n", max_fills);
    return;
  }
  auto* fill = static_cast<fill_rec*>(mem_zalloc(sizeof(fill_rec)));
  graph.fills[++graph.nfill] = fill;
  if (!fill_kind(*fill, block_token(tokens, 2))) return;
  fill->color = g_grey(1 - 0.1 * graph.nfill);
  fill->xmin = fill->ymin = -1e30;
  fill->xmax = fill->ymax = 1e30;
  for (int ct = 3; ct <= tokens.count; ++ct) {
    const std::string& w = block_token(tokens, ct);
    if (w == "COLOR")
      fill->color = tok_color(tokens, ct);
    else if (w == "XMIN")
      fill->xmin = tok_expr(tokens, ct);
    else if (w == "XMAX")
      fill->xmax = tok_expr(tokens, ct);
    else if (w == "YMIN")
      fill->ymin = tok_expr(tokens, ct);
    else if (w == "YMAX")
      fill->ymax = tok_expr(tokens, ct);
    else
      msg_printf(
          "Unrecognised GRAPH FILL sub command {%s} %d (Note: KVUX syntax change\n  Expected "
          "COLOR,XMIN,XMAX,YMIN,YMAX \n ",
          w.c_str(), ct);
  }
}

void graph_dataset_options(const token_list& tokens) {
  int n = leading_digits(std::string_view(block_token(tokens, 1)).substr(1));
  if (n != 0 && !dataset_number_valid(n)) return;
  dataset_targets targets = targets_of(n);
  for (int ct = 2; ct <= tokens.count; ++ct) dataset_option(tokens, ct, targets);
}

axis_kind axis_kind_of(std::string_view word) {
  constexpr std::string_view words[] = {"AXIS", "LABELS", "SIDE", "SUBTICKS", "TICKS"};
  for (int k = 0; k < 5; ++k)
    if (word.find(words[k]) != std::string_view::npos) return static_cast<axis_kind>(k);
  return axis_kind_none;
}

void graph_axis_command(const token_list& tokens, axis_kind kind) {
  int a = axis_of(block_token(tokens, 1));
  axis_pass(tokens, kind, a, true);
  if (a == axis_x || a == axis_y) axis_pass(tokens, kind, a + 2, false);
}
