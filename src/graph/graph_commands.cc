/*
 * Carries out the sub-commands of a graph block by writing their tokens into the graph record.
 * Each option table pairs a word with the kind of operand it takes and a put function that stores
 * the value, and read_options applies such a table to an axis, dataset, bar, fill or key. The
 * token routines share a position, ct, that stands on the token last read and is moved on by each
 * read. Commands that have defaults store them before reading options, so that what the line says
 * wins. Bars, fills, names, places and LET texts are appended from index 1, after a check against
 * the array's limit.
 */
#include "graph/graph_commands.h"

#include <climits>
#include <cmath>
#include <cstring>
#include <span>
#include <type_traits>
#include <vector>

#include "base/carried.h"
#include "base/int_conversion.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_options.h"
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

// The record owns the copy. Freeing first is harmless to the new text, since a std::string has
// storage of its own.
void replace_text(char*& owned, const std::string& text, const char* tag) {
  mem_free(owned, tag);
  owned = mem_strdup(text.c_str());
}

// The first comma at or after start; with outside_brackets, the first that
// lies outside parentheses, so that CVTRGB(r,g,b) stays one piece.
size_t next_comma(std::string_view text, size_t start, bool outside_brackets) {
  if (!outside_brackets) return text.find(',', start);
  // In CVTRGB(1,0,0),RED the commas at 8 and 10 lie at depth 1 and are passed over, and 13 is
  // returned. A stray closing bracket doesn't take the depth below 0, so later commas still split;
  // an unclosed one keeps the rest of the text in one piece.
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
  // The result has at least one piece, which fill_kind relies on when it reads pieces[0]: empty
  // text gives one empty piece, and D1, gives D1 and an empty one. After a final comma start
  // equals the text's size, which substr accepts.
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

// ---- Where option values go ----

template <class M>
struct member_of;
// Splits a pointer to member into its record and its field type, so that put<&axis_rec::base>
// names the field alone and the compiler works out the rest.
template <class R, class T>
struct member_of<T R::*> {
  using record = R;
  using type = T;
};
template <auto field>
using record_of = typename member_of<decltype(field)>::record;

// The value into field, as its type takes it.
template <auto field>
void put(record_of<field>& r, const option_value& v) {
  using T = typename member_of<decltype(field)>::type;
  // The field's type picks which part of the option value is stored. The static_assert depends on
  // T, so it fires only when a table names a field of some other type, such as bool, which needs
  // put_flag instead.
  if constexpr (std::is_same_v<T, double>)
    r.*field = v.number;
  else if constexpr (std::is_same_v<T, int>)
    r.*field = v.integer;
  else if constexpr (std::is_same_v<T, uint32_t>)
    r.*field = v.colour;
  else if constexpr (std::is_same_v<T, short_text>)
    copy_short(r.*field, v.text);
  else
    static_assert(std::is_same_v<T, double>, "no option value goes into a field of this type");
}

// The same value into two fields.
template <auto field, auto other>
void put_both(record_of<field>& r, const option_value& v) {
  put<field>(r, v);
  put<other>(r, v);
}

// An option whose operand another list reads.
template <class R>
void put_nothing(R&, const option_value&) {}

// A flag option: the fields take value.
template <auto field, bool value>
void put_flag(record_of<field>& r, const option_value&) {
  r.*field = value;
}
template <auto field, auto other, bool value>
void put_flags(record_of<field>& r, const option_value&) {
  r.*field = r.*other = value;
}

// A bound: the number when it is finite, and the flag that says it was given.
template <auto field, auto given>
void put_finite(record_of<field>& r, const option_value& v) {
  // A value that is not finite leaves the earlier bound in place, and a flag that was already set
  // stays set.
  if (v.ok) r.*field = v.number;
  r.*given = v.ok || r.*given;
}

// A text the record owns, freed under tag when it is replaced.
template <auto field, const char* tag>
void put_owned(record_of<field>& r, const option_value& v) {
  // Called once per target record, so with DN each dataset gets a copy of its own and can free it
  // independently.
  replace_text(r.*field, v.text, tag);
}

// ---- Axis option lists ----

void put_grid(axis_rec& x, const option_value&) { graph.grid[x.type] = true; }

constexpr graph_option<axis_rec> axis_options[] = {
    {"BASE", operand::number, put<&axis_rec::base>},
    // The LABELS, SIDE and TICKS lists of the same line take the colour.
    {"COLOR", operand::skip, put_nothing<axis_rec>},
    {"DSUBTICKS", operand::number, put<&axis_rec::dsubticks>},
    {"DTICKS", operand::number, put<&axis_rec::dticks>},
    {"DPOINTS", operand::count, put<&axis_rec::dpoints>},
    {"SHIFT", operand::number, put<&axis_rec::shift>},
    {"GRID", operand::none, put_grid},
    {"FONT", operand::font, put<&axis_rec::font>},
    {"LOG", operand::none, put_flag<&axis_rec::log, true>},
    {"LSTYLE", operand::word, put<&axis_rec::side_lstyle>},
    {"LWIDTH", operand::number, put<&axis_rec::side_lwidth>},
    {"MIN", operand::finite, put_finite<&axis_rec::min, &axis_rec::min_set>},
    {"MAX", operand::finite, put_finite<&axis_rec::max, &axis_rec::max_set>},
    {"HEI", operand::number, put<&axis_rec::hei>},
    {"NOLAST", operand::none, put_flag<&axis_rec::nolast, true>},
    {"LAST", operand::none, put_flag<&axis_rec::nolast, false>},
    {"NOFIRST", operand::none, put_flag<&axis_rec::nofirst, true>},
    {"FIRST", operand::none, put_flag<&axis_rec::nofirst, false>},
    {"NSUBTICKS", operand::count, put<&axis_rec::nsubticks>},
    {"NTICKS", operand::count, put<&axis_rec::nticks>},
    {"OFF", operand::none, put_flag<&axis_rec::off, true>},
    {"ON", operand::none, put_flag<&axis_rec::off, false>},
};
static_assert(option_names_unique(axis_options));

// HEI and FONT are the same fields the AXIS list writes, so whichever line comes later in the
// block decides them.
constexpr graph_option<axis_rec> labels_options[] = {
    {"HEI", operand::number, put<&axis_rec::hei>},
    {"OFF", operand::none, put_flag<&axis_rec::labels_off, true>},
    {"ON", operand::none, put_flag<&axis_rec::labels_off, false>},
    {"COLOR", operand::colour, put<&axis_rec::labels_color>},
    {"FONT", operand::font, put<&axis_rec::font>},
    {"DIST", operand::number, put<&axis_rec::labels_dist>},
};
static_assert(option_names_unique(labels_options));

// LWIDTH and LSTYLE share their fields with the AXIS list, so a SIDE line replaces what an earlier
// AXIS line gave, and the other way round.
constexpr graph_option<axis_rec> side_options[] = {
    {"OFF", operand::none, put_flag<&axis_rec::side_off, true>},
    {"ON", operand::none, put_flag<&axis_rec::side_off, false>},
    {"COLOR", operand::colour, put<&axis_rec::side_color>},
    {"LWIDTH", operand::number, put<&axis_rec::side_lwidth>},
    {"LSTYLE", operand::word, put<&axis_rec::side_lstyle>},
};
static_assert(option_names_unique(side_options));

// The ticks' colour and switch are the subticks' too.
constexpr graph_option<axis_rec> ticks_options[] = {
    {"LENGTH", operand::number, put<&axis_rec::ticks_length>},
    {"OFF", operand::none, put_flags<&axis_rec::ticks_off, &axis_rec::subticks_off, true>},
    {"ON", operand::none, put_flags<&axis_rec::ticks_off, &axis_rec::subticks_off, false>},
    {"COLOR", operand::colour, put_both<&axis_rec::ticks_color, &axis_rec::subticks_color>},
    {"LWIDTH", operand::number, put<&axis_rec::ticks_lwidth>},
    {"LSTYLE", operand::word, put<&axis_rec::ticks_lstyle>},
};
static_assert(option_names_unique(ticks_options));

// A SUBTICKS line has to follow the TICKS line to differ from it in colour or switch: XSUBTICKS
// COLOR RED and then XTICKS COLOR BLUE leaves both blue. LENGTH, LWIDTH and LSTYLE are separate
// from those of the ticks.
constexpr graph_option<axis_rec> subticks_options[] = {
    {"LENGTH", operand::number, put<&axis_rec::subticks_length>},
    {"OFF", operand::none, put_flag<&axis_rec::subticks_off, true>},
    {"ON", operand::none, put_flag<&axis_rec::subticks_off, false>},
    {"COLOR", operand::colour, put<&axis_rec::subticks_color>},
    {"LWIDTH", operand::number, put<&axis_rec::subticks_lwidth>},
    {"LSTYLE", operand::word, put<&axis_rec::subticks_lstyle>},
};
static_assert(option_names_unique(subticks_options));

constexpr option_list<axis_rec> axis_list = {
    axis_options, "Unrecognised GRAPH %%AXIS sub command {%s} %d\n", false};
constexpr option_list<axis_rec> labels_list = {
    labels_options, "Expecting LABELS sub command, found {%s} pos %d \n", true};
constexpr option_list<axis_rec> side_list = {
    side_options, "Expecting SIDE sub command, found {%s} pos %d \n", true};
constexpr option_list<axis_rec> ticks_list = {
    ticks_options, "Expecting TICKS sub command, found {%s} pos %d \n", true};
constexpr option_list<axis_rec> subticks_list = {
    subticks_options, "Expecting SUBTICKS sub command, found {%s} pos %d \n", true};

// One pass of an axis command over axis a; first says whether it is pass one.
void axis_pass(const token_list& t, axis_kind kind, int a, bool first) {
  // Words are reported on the first pass alone; the second reads the same tokens for another axis
  // and would repeat each message.
  bool errors = first && graph.errors_on;
  axis_rec& x = graph.graph_axis[a];
  switch (kind) {
    case axis_kind_axis:
      // The four lists read the same tokens, each taking the words it knows, so one word can reach
      // several parts: OFF sets off, labels_off, side_off, ticks_off and subticks_off. The later
      // three run without errors, because a word meant for one list is unknown to another.
      read_options(axis_list, t, 2, x, errors);
      read_options(labels_list, t, 2, x, false);
      read_options(side_list, t, 2, x, false);
      read_options(ticks_list, t, 2, x, false);
      break;
    case axis_kind_labels: read_options(labels_list, t, 2, x, errors); break;
    case axis_kind_side: read_options(side_list, t, 2, x, errors); break;
    case axis_kind_subticks: read_options(subticks_list, t, 2, x, errors); break;
    case axis_kind_ticks: read_options(ticks_list, t, 2, x, errors); break;
    case axis_kind_none: break;
  }
}

// ---- Titles ----

// The options of a title line from token 3 on; the graph title knows no ROT.
constexpr graph_option<axis_rec> graph_title_options[] = {
    {"HEI", operand::number, put<&axis_rec::title_hei>},
    {"DIST", operand::number, put<&axis_rec::title_dist>},
    {"FONT", operand::font, put<&axis_rec::title_font>},
    {"COLOR", operand::colour, put<&axis_rec::title_color>},
    {"OFF", operand::none, put_flag<&axis_rec::title_off, true>},
};
static_assert(option_names_unique(graph_title_options));

constexpr graph_option<axis_rec> axis_title_options[] = {
    {"HEI", operand::number, put<&axis_rec::title_hei>},
    {"DIST", operand::number, put<&axis_rec::title_dist>},
    {"FONT", operand::font, put<&axis_rec::title_font>},
    {"COLOR", operand::colour, put<&axis_rec::title_color>},
    {"OFF", operand::none, put_flag<&axis_rec::title_off, true>},
    {"ROT", operand::none, put_flag<&axis_rec::title_rot, true>},
    {"ROTATE", operand::none, put_flag<&axis_rec::title_rot, true>},
};
static_assert(option_names_unique(axis_title_options));

constexpr option_list<axis_rec> graph_title_list = {
    graph_title_options, "Expecting TITLE sub command, found {%s} pos %d\n", false};
constexpr option_list<axis_rec> axis_title_list = {
    axis_title_options, "Expecting axis TITLE sub command, found {%s} pos %d\n", false};

// ---- Dataset options ----

// The datasets one option line changes: entry n, or with n = 0 every
// existing entry, the template included.
struct dataset_targets {
  // One slot more than max_datasets, because entry 0, the template, can be in the list along with
  // entries 1 to max_datasets.
  dataset_rec* list[max_datasets + 1];
  int count = 0;

  // The span points into this object, so the targets must outlive its use; graph_dataset_options
  // keeps them in a local variable for that reason.
  std::span<dataset_rec* const> records() const { return {list, static_cast<size_t>(count)}; }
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

// Tags are named arrays because a string literal can't be a template argument of put_owned.
constexpr char key_tag[] = "dataset key";
constexpr char bigfile_tag[] = "dataset bigfile";

void put_mdata(dataset_rec& d, const option_value& v) {
  // An operand that names no valid dataset leaves the earlier mdata as it was.
  if (v.ok) d.mdata = v.integer;
}

// SMOOTH and SMOOTHM draw the dataset as a smoothed line.
template <int method>
void put_smooth(dataset_rec& d, const option_value&) {
  // The fills in graph_bars.cc read smooth and smooth_method too, so a filled area follows the
  // smoothed curve.
  d.smooth = d.line = true;
  d.smooth_method = method;
}

// HERR and ERR write both sides, while the LEFT, RIGHT, UP and DOWN forms write one. To give the
// sides different values, the single form has to come after the double one.
constexpr graph_option<dataset_rec> dataset_options[] = {
    {"LINE", operand::none, put_flag<&dataset_rec::line, true>},
    {"LSTYLE", operand::word, put<&dataset_rec::lstyle>},
    {"LWIDTH", operand::number, put<&dataset_rec::lwidth>},
    {"MARKER", operand::marker, put<&dataset_rec::marker>},
    {"MDATA", operand::dataset, put_mdata},
    {"COLOR", operand::colour, put<&dataset_rec::color>},
    {"KEYFILL", operand::colour, put<&dataset_rec::keyfill>},
    {"MSIZE", operand::number, put<&dataset_rec::msize>},
    {"MSCALE", operand::number, put<&dataset_rec::mscale>},
    {"KEY", operand::text, put_owned<&dataset_rec::key, key_tag>},
    {"AUTOSCALE", operand::none, put_flag<&dataset_rec::autoscale, true>},
    {"AUTO", operand::none, put_flag<&dataset_rec::autoscale, true>},
    {"NOMISS", operand::none, put_flag<&dataset_rec::nomiss, true>},
    {"NOMISSING", operand::none, put_flag<&dataset_rec::nomiss, true>},
    {"BIGFILE", operand::text, put_owned<&dataset_rec::bigfile, bigfile_tag>},
    {"SMOOTH", operand::none, put_smooth<0>},
    {"SMOOTHM", operand::none, put_smooth<1>},
    {"XMIN", operand::number, put<&dataset_rec::xmin>},
    {"XMAX", operand::number, put<&dataset_rec::xmax>},
    {"YMIN", operand::number, put<&dataset_rec::ymin>},
    {"YMAX", operand::number, put<&dataset_rec::ymax>},
    {"HERR", operand::word, put_both<&dataset_rec::herrleft, &dataset_rec::herrright>},
    {"HERRLEFT", operand::word, put<&dataset_rec::herrleft>},
    {"HERRRIGHT", operand::word, put<&dataset_rec::herrright>},
    {"HERRWIDTH", operand::number, put<&dataset_rec::herrwidth>},
    {"ERR", operand::word, put_both<&dataset_rec::errup, &dataset_rec::errdown>},
    {"ERRUP", operand::word, put<&dataset_rec::errup>},
    {"ERRDOWN", operand::word, put<&dataset_rec::errdown>},
    {"ERRWIDTH", operand::number, put<&dataset_rec::errwidth>},
};
static_assert(option_names_unique(dataset_options));

constexpr option_list<dataset_rec> dataset_list = {
    dataset_options, "Unrecognised GRAPH DN sub command {%s} \n ", false};

// ---- Key ----

void put_key_pos(graph_state& s, const option_value& v) {
  // Cut to leave room for the terminator, which the size() + 1 below copies along with the text.
  std::string pos = v.text.substr(0, key_pos_size - 1);
  std::memcpy(s.key_pos, pos.c_str(), pos.size() + 1);
}

void put_key_offset(graph_state& s, const option_value& v) {
  s.key_offx = v.number;
  s.key_offy = v.second;
}

constexpr graph_option<graph_state> key_options[] = {
    {"POS", operand::word, put_key_pos},
    {"POSITION", operand::word, put_key_pos},
    {"HEI", operand::number, put<&graph_state::key_hei>},
    {"NOBOX", operand::none, put_flag<&graph_state::key_nobox, true>},
    {"OFFSET", operand::two_numbers, put_key_offset},
};
static_assert(option_names_unique(key_options));

constexpr option_list<graph_state> key_list = {
    key_options,
    "Unrecognised GRAPH KEY sub command {%s} %d \nExpected  KEY POS BL,TL,BR,TR HEI .6 NOBOX "
    "OFFSET 2 3 \n",
    false};

// ---- Bars ----

void bar_members(bar_rec& bar, const std::string& list) {
  // Pieces that don't start with D take no place in the group: D1,X,D3 gives two members, 1 and 3.
  // A D with a bad number does take one, stored as 0, so the members after it keep their positions
  // in the FROM and colour lists; drawing the group stops at that member.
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

// Needs ngrp, so bar_members must have run. An empty group skips the loop and with it the division
// by ngrp.
void bar_defaults(bar_rec& bar) {
  double width = 0;
  g_get_line_width(width);
  for (int i = 0; i < bar.ngrp; ++i) {
    bar.color[i] = g_grey(0);
    bar.from[i] = 0;
    bar.lwidth[i] = width;
    // LSTYLE changes the first member alone, so the others keep this style.
    copy_short(bar.lstyle[i], "1");
    // Members start black and get lighter along the group.
    bar.fill[i] = g_grey(static_cast<double>(i) / bar.ngrp);
  }
}

// The k-th D piece becomes the bottom of member k, and 0 means the bar stands on the axis. An
// empty piece takes no place, so D4,,D6 gives bottoms to the first two members; to leave one on
// the axis, write D0 for it.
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
  // Here every piece takes a place, empty ones too, unlike in the dataset lists. A list shorter
  // than the group leaves the remaining members with the colours they had.
  int i = 0;
  for (const std::string& piece : comma_pieces(list, true)) {
    if (i >= max_bar_members) return;
    field[i++] = static_cast<uint32_t>(cvtcolor(piece));
  }
}

// The colour lists of a bar group, one colour per member.
template <uint32_t (bar_rec::*field)[max_bar_members]>
void put_colours(bar_rec& bar, const option_value& v) {
  bar_colours(bar.*field, v.text);
}

// Both numbers are fractions of the front face's drawn width: on a bar 2 wide, 3D .5 .25 shifts
// the back by 1 across and 0.5 up. An x part of 0 draws no side or top face at all.
void put_3d(bar_rec& bar, const option_value& v) {
  bar.x3d = v.number;
  bar.y3d = v.second;
}

// The style goes to the first member.
void put_bar_lstyle(bar_rec& bar, const option_value& v) { copy_short(bar.lstyle[0], v.text); }
void put_bar_from(bar_rec& bar, const option_value& v) { bar_from(bar, v.text); }

constexpr graph_option<bar_rec> bar_options[] = {
    {"DIST", operand::number, put<&bar_rec::dist>},
    {"WIDTH", operand::number, put<&bar_rec::width>},
    {"3D", operand::two_numbers, put_3d},
    {"NOTOP", operand::none, put_flag<&bar_rec::notop, true>},
    {"LSTYLE", operand::word, put_bar_lstyle},
    {"FROM", operand::word, put_bar_from},
    {"COLOR", operand::word, put_colours<&bar_rec::color>},
    {"SIDE", operand::word, put_colours<&bar_rec::side>},
    {"TOP", operand::word, put_colours<&bar_rec::top>},
    {"FILL", operand::word, put_colours<&bar_rec::fill>},
};
static_assert(option_names_unique(bar_options));

constexpr option_list<bar_rec> bar_list = {bar_options,
                                           "Unrecognised GRAPH BAR sub command {%s} %d \n ", false};

// ---- Fills ----

// Reads token 2 into f; false (after its message) when the fill is not valid.
bool fill_kind(fill_rec& f, const std::string& spec) {
  // The order of the tests decides the kind: X1,D3 fills below dataset 3, D3,X2 above it, D3 alone
  // encloses it, and any other pair such as D1,D4 fills between two. X2 alone has an empty second
  // piece and doesn't start with D, so it ends at the invalid message.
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

constexpr graph_option<fill_rec> fill_options[] = {
    {"COLOR", operand::colour, put<&fill_rec::color>},
    {"XMIN", operand::number, put<&fill_rec::xmin>},
    {"XMAX", operand::number, put<&fill_rec::xmax>},
    {"YMIN", operand::number, put<&fill_rec::ymin>},
    {"YMAX", operand::number, put<&fill_rec::ymax>},
};
static_assert(option_names_unique(fill_options));

constexpr option_list<fill_rec> fill_list = {
    fill_options,
    "Unrecognised GRAPH FILL sub command {%s} %d (Note: KVUX syntax change\n  Expected "
    "COLOR,XMIN,XMAX,YMIN,YMAX \n ",
    false};

}  // namespace

// ---- Token routines ----

void skip_blank(const token_list& tokens, int& ct) {
  // Steps over one blank token at most, and leaves ct alone once it is past the last token.
  if (ct <= tokens.count && block_token(tokens, ct) == " ") ++ct;
}

// A value that is not finite becomes 0, after the message from tok_finite_expr.
double tok_expr(const token_list& tokens, int& ct) {
  double v = 0;
  return tok_finite_expr(tokens, ct, v) ? v : 0;
}

// On failure v keeps what the caller put there, but ct has still moved, so the next read goes on
// behind the bad expression.
bool tok_finite_expr(const token_list& tokens, int& ct, double& v) {
  double value = block_tok_expr(tokens, ct);
  if (std::isfinite(value)) {
    v = value;
    return true;
  }
  msg_printf("Expression {%s} gives no finite number, ignored \n", block_token(tokens, ct).c_str());
  return false;
}

// ct comes in standing on the token last read, hence the step before reading. It is left on the
// word returned, ready for the next call.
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

// Each end loses at most one quote, and neither needs the other. The second emptiness test covers
// a lone quote, which the first step has already removed.
std::string unquote(std::string_view text) {
  if (!text.empty() && text.front() == '"') text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

// Reads as far as the digits go: -12abc gives -12, and text without a leading number gives 0.
int leading_int(std::string_view text) {
  size_t i = 0;
  while (i < text.size() && (text[i] == ' ' || text[i] == '\t')) ++i;
  bool negative = false;
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) negative = text[i++] == '-';
  long long value = 0;
  for (; i < text.size() && text[i] >= '0' && text[i] <= '9'; ++i) {
    value = value * 10 + (text[i] - '0');
    // Capping after each digit keeps the next multiplication by 10 well inside long long, however
    // many digits follow. The result therefore lies between -INT_MAX and INT_MAX.
    if (value > INT_MAX) value = INT_MAX;
  }
  return static_cast<int>(negative ? -value : value);
}

// Stricter than leading_int: a sign or a blank in front gives 0, so only a plain number can name a
// dataset.
int leading_digits(std::string_view text) {
  if (text.empty() || text[0] < '0' || text[0] > '9') return 0;
  return leading_int(text);
}

// Drops the first character whatever it is, so D12 and X12 both give 12; callers that care about
// the letter test it themselves.
int int_after_letter(std::string_view text) {
  return text.empty() ? 0 : leading_int(text.substr(1));
}

// Keeps at most 8 characters and always ends the field with a null, so longer text is cut without
// a message.
void copy_short(char (&field)[9], std::string_view text) {
  size_t n = std::min(text.size(), sizeof field - 1);
  std::memcpy(field, text.data(), n);
  field[n] = '\0';
}

// ---- Whole-graph sub-commands ----

void graph_size(const token_list& tokens) {
  // Token 1 is the command word; each tok_expr call moves on from there, so the width is read
  // first and the height second.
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
  // Checked before the increment below, which keeps the index between 1 and max_lets.
  if (graph.nlet >= max_lets) {
    msg_printf("Too many LET commands in one graph, at most %d \n", max_lets);
    return;
  }
  // LET Dn = expression [FROM ...]: the expression is one token, as in an assignment.
  if (block_token(tokens, 3) == "=" && tokens.count >= 5 && block_token(tokens, 5) != "FROM")
    msg_printf("Remove spaces from expression \n");
  // The line is stored as written, and its expression is not evaluated here. The spacing message
  // above doesn't stop this: with LET D2 = x + 1, token 5 is + and not FROM, so the message
  // appears and the text is kept all the same.
  graph.let_text[++graph.nlet] = mem_strdup(text.c_str());
}

void graph_title(const token_list& tokens) {
  int ct = 1;
  // The graph's title is kept as the title of the axis_x2 record, so it has no fields of its own.
  axis_rec& x = graph.graph_axis[axis_x2];
  replace_text(x.title, tok_text(tokens, ct), "axis title");
  // Set before the options are read, so HEI and DIST on the line replace them. With a base_hei of
  // 0.4 the title is 0.6 high at a distance of 0.28.
  x.title_dist = 0.7 * graph.base_hei;
  x.title_hei = 1.5 * graph.base_hei;
  read_options(graph_title_list, tokens, 3, x);
}

// Sets no defaults, unlike graph_title: height, distance and the rest keep their earlier values
// unless the line names them.
void graph_axis_title(const token_list& tokens) {
  axis_rec& x = graph.graph_axis[axis_of(block_token(tokens, 1))];
  int ct = 1;
  replace_text(x.title, tok_text(tokens, ct), "axis title");
  read_options(axis_title_list, tokens, 3, x);
}

void graph_names(const token_list& tokens) {
  axis_rec& x = graph.graph_axis[axis_of(block_token(tokens, 1))];
  for (int ct = 2; ct <= tokens.count; ++ct) {
    skip_blank(tokens, ct);
    // skip_blank may have stepped past a blank at the end of the line, which must not become a
    // name.
    if (ct > tokens.count) break;
    if (x.nnames >= max_axis_labels) {
      msg_printf("Too many NAMES for one axis, at most %d \n", max_axis_labels);
      return;
    }
    // Names are added behind those of earlier NAMES lines for the same axis, and the record owns
    // each copy.
    x.names[++x.nnames] = mem_strdup(unquote(block_token(tokens, ct)).c_str());
  }
}

void graph_places(const token_list& tokens) {
  axis_rec& x = graph.graph_axis[axis_of(block_token(tokens, 1))];
  // The loop has no step of its own: tok_expr moves ct onto the expression it read, and the loop
  // ends once that is the last token. An expression without a finite value still takes a place, as
  // 0, so the places after it keep their index.
  for (int ct = 1; ct < tokens.count;) {
    if (x.nplaces >= max_axis_labels) {
      msg_printf("Too many PLACES for one axis, at most %d \n", max_axis_labels);
      return;
    }
    x.places[++x.nplaces] = tok_expr(tokens, ct);
  }
}

void graph_key(const token_list& tokens) { read_options(key_list, tokens, 2, graph); }

void graph_bar(const token_list& tokens) {
  if (graph.nbar >= max_bar_groups) {
    msg_printf("Too many BAR commands in one graph, at most %d \n", max_bar_groups);
    return;
  }
  // Zeroed memory carries meaning: a width or dist still 0 when the bars are drawn is worked out
  // from the data, and a side or top colour of 0 leaves that face unfilled.
  auto* bar = static_cast<bar_rec*>(mem_zalloc(sizeof(bar_rec)));
  graph.bars[++graph.nbar] = bar;
  bar_members(*bar, block_token(tokens, 2));
  // Has to stand between its neighbours: it needs the member count from the line above, and it
  // would wipe out FROM, COLOR and FILL if it ran after the options.
  bar_defaults(*bar);
  read_options(bar_list, tokens, 3, *bar);
}

void graph_fill(const token_list& tokens) {
  if (graph.nfill >= max_fills) {
    msg_printf("Too many FILL commands in one graph, at most %d \n", max_fills);
    return;
  }
  auto* fill = static_cast<fill_rec*>(mem_zalloc(sizeof(fill_rec)));
  graph.fills[++graph.nfill] = fill;
  // An invalid fill stays in the list with its bad dataset number as 0. draw_fills stops when it
  // reaches it, so the fills after it are not drawn either.
  if (!fill_kind(*fill, block_token(tokens, 2))) return;
  // nfill already counts this fill, so the first gets grey level 0.9, the second 0.8, and so on
  // darker.
  fill->color = g_grey(1 - 0.1 * graph.nfill);
  // Bounds far outside any usual data mean no limit: drawing narrows them to the graph's window.
  // X1,Dn then takes the narrowed ymin as its base, which is the window's lower edge unless YMIN
  // lies above it.
  fill->xmin = fill->ymin = -1e30;
  fill->xmax = fill->ymax = 1e30;
  read_options(fill_list, tokens, 3, *fill);
}

void graph_dataset_options(const token_list& tokens) {
  // The dispatch rule ensures that token 1 starts with D, so there is a character to drop. D3
  // gives 3, while DN has no digits and gives 0, which stands for all existing datasets and so
  // skips the range check below.
  int n = leading_digits(std::string_view(block_token(tokens, 1)).substr(1));
  if (n != 0 && !dataset_number_valid(n)) return;
  dataset_targets targets = targets_of(n);
  read_options(dataset_list, tokens, 2, targets.records());
}

axis_kind axis_kind_of(std::string_view word) {
  // The index found is cast to axis_kind, so this order must match the enum's values. SUBTICKS
  // must also stay ahead of TICKS, which it contains.
  constexpr std::string_view words[] = {"AXIS", "LABELS", "SIDE", "SUBTICKS", "TICKS"};
  for (int k = 0; k < 5; ++k)
    if (word.find(words[k]) != std::string_view::npos) return static_cast<axis_kind>(k);
  return axis_kind_none;
}

void graph_axis_command(const token_list& tokens, axis_kind kind) {
  int a = axis_of(block_token(tokens, 1));
  axis_pass(tokens, kind, a, true);
  // What is said of the x or y axis also goes to the axis numbered two higher. A line for that
  // axis must therefore come later in the block to differ. Titles, names and places are not passed
  // on this way.
  if (a == axis_x || a == axis_y) axis_pass(tokens, kind, a + 2, false);
}
