// Command p-code: the words one compiled line is made of. Word 0 is the
// command code, its operands follow in a fixed order per command; the length
// is kept beside the array. The compiler (pass) writes this layout, the
// executor and the block modules read it with a position counter. The shape
// tables below state the layout once as data; the disassembler
// (pcode_listing.h) walks lines through them, and its tests hold the
// compiler to them.
#ifndef VUX_LANGUAGE_PCODE_H
#define VUX_LANGUAGE_PCODE_H

#include <array>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Word 0 of a line: the command code.
enum command_code : int32_t {
  cmd_empty = 0,  // blank line or comment
  cmd_aline = 1,
  cmd_amove = 2,
  cmd_arc = 3,
  cmd_arcto = 4,
  cmd_begin = 5,
  cmd_bezier = 6,
  cmd_box = 7,
  cmd_circle = 8,
  cmd_closepath = 9,
  cmd_curve = 10,
  cmd_define = 11,
  cmd_dfont = 12,
  cmd_else = 13,
  cmd_end = 14,
  cmd_fclose = 15,
  cmd_fill = 16,
  cmd_fopen = 17,
  cmd_for = 18,
  cmd_goto = 19,
  cmd_gsave = 20,
  cmd_icon = 21,
  cmd_if = 22,
  cmd_include = 23,
  cmd_input = 24,
  cmd_join = 25,
  cmd_marker = 26,
  cmd_move = 27,
  cmd_narc = 28,
  cmd_newpath = 29,
  cmd_next = 30,
  cmd_pie = 31,
  cmd_print = 32,
  cmd_rbezier = 33,
  cmd_region = 34,
  cmd_reverse = 35,
  cmd_rline = 36,
  cmd_rmove = 37,
  cmd_rotate = 38,
  cmd_save = 39,
  cmd_scale = 40,
  cmd_set = 41,
  cmd_size = 42,
  cmd_stroke = 43,
  cmd_sub = 44,
  cmd_text = 45,
  cmd_translate = 46,
  cmd_until = 47,
  cmd_while = 48,
  cmd_write = 49,
  cmd_return = 50,
  cmd_assign = 51,
  cmd_call = 52,
  cmd_bang = 53,
  cmd_grestore = 54,
  cmd_postscript = 55,
  cmd_draw = 56,
  cmd_plotter = 57,
  cmd_bigfile = 58,
  cmd_textdef = 59,
  cmd_defmarker = 60,
  cmd_fread = 61,
  cmd_freadln = 62,
  cmd_fwrite = 63,
  cmd_fwriteln = 64,
};
// Codes 0 to command_count - 1 exist.
constexpr int command_count = 65;

// The type word after BEGIN (and slot 1 of END's qualifier block).
enum block_type : int32_t {
  block_none = 0,
  block_path = 1,
  block_box = 2,
  block_scale = 3,
  block_rotate = 4,
  block_translate = 5,
  block_if = 6,
  block_sub = 7,
  block_name = 8,
  block_text = 9,
  block_graph = 10,
  block_xaxis = 11,
  block_yaxis = 12,
  block_x2axis = 13,
  block_y2axis = 14,
  block_curve = 15,
  block_key = 16,
  block_origin = 17,
  block_table = 18,
  block_clip = 19,
  block_until = 20,
};

// Blocks whose lines are kept as raw text lines for their own module.
constexpr bool is_text_block(int32_t type) {
  return type == block_text || type == block_graph ||
         (type >= block_xaxis && type <= block_y2axis) || type == block_key || type == block_table;
}

// SET writes set_base + code before each sub-command's operand.
constexpr int32_t set_base = 500;
enum set_code : int32_t {
  set_hei = 1,          // N
  set_font = 2,         // F
  set_justify = 3,      // K: justification code
  set_color = 4,        // C
  set_dashlen = 5,      // N
  set_lstyle = 6,       // N
  set_lwidth = 7,       // N
  set_join = 8,         // K: line_join
  set_cap = 9,          // K: line_cap
  set_fontlwidth = 10,  // N
};

enum line_join : int32_t { line_join_mitre = 0, line_join_round = 1, line_join_bevel = 2 };
enum line_cap : int32_t { line_cap_butt = 0, line_cap_round = 1, line_cap_square = 2 };

// ALINE / RLINE qualifier ARROW; 0 when not given.
enum arrow_code : int32_t { arrow_none = 0, arrow_start = 1, arrow_end = 2, arrow_both = 3 };

// The K word between the two names of JOIN and INPUT.
enum join_arrow : int32_t { join_forward = 1, join_back = 2, join_both_ways = 3, join_plain = 4 };

// An operand written as a constant instead of an expression block: pcode_constant, value.
constexpr int32_t pcode_constant = 8;
// Starts each item of WRITE, FWRITE(LN) and FREAD(LN) lists.
constexpr int32_t pcode_list_item = 49;
// CURVE: curve_point, x block, y block, ..., curve_end.
constexpr int32_t curve_point = 111;
constexpr int32_t curve_end = 999;
// The mode word of FOPEN.
constexpr int32_t fopen_read = 0;
constexpr int32_t fopen_write = 1;
// Type words written before list items (and returned by polish).
constexpr int32_t item_type_number = 1;
constexpr int32_t item_type_string = 2;

// Qualifier blocks: slot numbers and block lengths (one word per table entry).
// A slot holds 0 when not given, a flag value, a K code, or the distance from
// the slot word to its operand.
namespace qual {
// BOX
constexpr int box_justify = 1, box_nostroke = 2, box_fill = 3, box_name = 4;
constexpr int box_words = 7;
// CIRCLE
constexpr int circle_justify = 1, circle_nostroke = 2, circle_fill = 3, circle_name = 4;
constexpr int circle_words = 5;
// BEGIN PATH
constexpr int path_stroke = 1, path_fill = 2, path_clip = 3;
constexpr int path_words = 3;
// BEGIN BOX
constexpr int bbox_add = 1, bbox_fill = 2, bbox_nostroke = 3, bbox_name = 4;
constexpr int bbox_words = 6;
// BEGIN TEXT
constexpr int btext_width = 1, btext_depth = 2;
constexpr int btext_words = 2;
// FOR
constexpr int for_step = 1;
constexpr int for_words = 1;
// PIE
constexpr int pie_fill = 1;
constexpr int pie_words = 1;
// SIZE
constexpr int size_box = 1;
constexpr int size_words = 1;
// ALINE, RLINE
constexpr int line_arrow = 1;
constexpr int line_words = 1;
// END: slot 1 holds the block type.
constexpr int end_type = 1;
constexpr int end_words = 22;
}  // namespace qual

// The qualifier blocks of the commands, each with its table (keywords.h).
enum class qualifier_set : uint8_t {
  line,
  box,
  circle,
  begin_path,
  begin_box,
  begin_text,
  for_loop,
  pie,
  size,
  end
};
constexpr int qualifier_set_count = static_cast<int>(qualifier_set::end) + 1;

// Words of the block of a qualifier set: one per entry of its table.
constexpr int qualifier_block_words(qualifier_set set) {
  switch (set) {
    case qualifier_set::line: return qual::line_words;
    case qualifier_set::box: return qual::box_words;
    case qualifier_set::circle: return qual::circle_words;
    case qualifier_set::begin_path: return qual::path_words;
    case qualifier_set::begin_box: return qual::bbox_words;
    case qualifier_set::begin_text: return qual::btext_words;
    case qualifier_set::for_loop: return qual::for_words;
    case qualifier_set::pie: return qual::pie_words;
    case qualifier_set::size: return qual::size_words;
    case qualifier_set::end: return qual::end_words;
  }
  return 0;
}

// Position of the operand of a distance slot of the qualifier block that
// starts at words[block] (slot 1), or 0 when that qualifier was not given.
inline int qualifier_operand(const int32_t* words, int block, int slot) {
  int32_t d = words[block + slot - 1];
  return d == 0 ? 0 : block + slot - 1 + d;
}

// The block type an END line names (slot end_type of the block at word 1,
// low 16 bits); 0 for a line too short to hold it.
inline int end_line_type(const int32_t* words, int count) {
  constexpr int at = 1 + qual::end_type - 1;
  return count > at ? static_cast<int16_t>(words[at] & 0xffff) : 0;
}

// ---- Operand shapes: the layout of every command's words after word 0. ----

// What one operand slot of a line holds.
enum class slot_kind : uint8_t {
  none,             // no further slot
  number,           // N: an expression block compiled as a number
  string,           // S: an expression block compiled as a string
  any,              // E: an expression block of either type
  xy,               // N N: x, then y
  value,            // C, M, F: the constant form pcode_constant, v, or an expression block
  code,             // K: one word, the value of a keyword
  variable,         // V: one word, a variable index
  word,             // one plain word (what it is: word_meaning)
  text,             // T: a text operand reaching to the line's end
  qualifiers,       // Q: a qualifier block, then the operands of its given qualifiers
  block,            // BEGIN's block type word, then the operands of that type (block_shapes)
  zero,             // the word 0
  optional_number,  // N when the line goes on, nothing otherwise
  zero_or_number,   // the word 0, or N
  curve_points,     // curve_point, XY, repeated; then curve_end
  set_items,        // set_base + set code and its operand (set_shapes), repeated to the end
  write_items,      // pcode_list_item, type word, E, repeated to the end
  read_items,       // pcode_list_item, V, type word, repeated to the end
};

// What a value slot carries in its bytes.
enum class value_meaning : uint8_t { colour, marker, font };
// The keyword sets of code slots (keywords.h).
enum class keyword_set : uint8_t { justify, join_arrow, line_join, line_cap };
// The plain words.
enum class word_meaning : uint8_t { sub_slot, fopen_mode };

// One slot: its kind and, for values, codes, words and qualifiers, which one.
struct pcode_slot {
  slot_kind kind = slot_kind::none;
  uint8_t detail = 0;
};

constexpr int max_shape_slots = 4;
using pcode_shape = std::array<pcode_slot, max_shape_slots>;

// The slots spelled as the layout tables name them.
namespace shape {
constexpr pcode_slot num{slot_kind::number}, str{slot_kind::string}, any{slot_kind::any},
    xy{slot_kind::xy};
constexpr pcode_slot var{slot_kind::variable}, text{slot_kind::text}, zero{slot_kind::zero};
constexpr pcode_slot block{slot_kind::block}, optional_num{slot_kind::optional_number};
constexpr pcode_slot zero_or_num{slot_kind::zero_or_number}, curve_points{slot_kind::curve_points};
constexpr pcode_slot set_items{slot_kind::set_items}, write_items{slot_kind::write_items};
constexpr pcode_slot read_items{slot_kind::read_items};
constexpr pcode_slot value(value_meaning m) { return {slot_kind::value, static_cast<uint8_t>(m)}; }
constexpr pcode_slot code(keyword_set k) { return {slot_kind::code, static_cast<uint8_t>(k)}; }
constexpr pcode_slot word(word_meaning w) { return {slot_kind::word, static_cast<uint8_t>(w)}; }
constexpr pcode_slot quals(qualifier_set q) {
  return {slot_kind::qualifiers, static_cast<uint8_t>(q)};
}
constexpr pcode_slot colour = value(value_meaning::colour), marker = value(value_meaning::marker);
constexpr pcode_slot font = value(value_meaning::font);
}  // namespace shape

struct command_shape {
  int32_t code;
  pcode_shape slots;
};

// Indexed by command code.
inline constexpr command_shape command_shapes[] = {
    {cmd_empty, {}},
    {cmd_aline, {shape::xy, shape::quals(qualifier_set::line)}},
    {cmd_amove, {shape::xy}},
    {cmd_arc, {shape::num, shape::xy}},
    {cmd_arcto, {shape::xy, shape::xy, shape::num}},
    {cmd_begin, {shape::block}},
    {cmd_bezier, {shape::xy, shape::xy, shape::xy}},
    {cmd_box, {shape::xy, shape::quals(qualifier_set::box)}},
    {cmd_circle, {shape::num, shape::quals(qualifier_set::circle)}},
    {cmd_closepath, {shape::optional_num}},
    {cmd_curve, {shape::curve_points}},
    {cmd_define, {}},
    {cmd_dfont, {shape::text}},
    {cmd_else, {}},
    {cmd_end, {shape::quals(qualifier_set::end)}},
    {cmd_fclose, {shape::num}},
    {cmd_fill, {}},
    {cmd_fopen, {shape::str, shape::var, shape::word(word_meaning::fopen_mode)}},
    {cmd_for, {shape::var, shape::num, shape::num, shape::quals(qualifier_set::for_loop)}},
    {cmd_goto, {}},
    {cmd_gsave, {}},
    {cmd_icon, {shape::xy}},
    {cmd_if, {shape::num}},
    {cmd_include, {}},
    {cmd_input, {shape::str, shape::code(keyword_set::join_arrow), shape::str}},
    {cmd_join, {shape::str, shape::code(keyword_set::join_arrow), shape::str}},
    {cmd_marker, {shape::marker, shape::zero_or_num}},
    {cmd_move, {shape::str}},
    {cmd_narc, {shape::num, shape::xy}},
    {cmd_newpath, {}},
    {cmd_next, {shape::optional_num}},
    {cmd_pie, {shape::num, shape::xy, shape::quals(qualifier_set::pie)}},
    {cmd_print, {shape::xy, shape::xy, shape::xy}},
    {cmd_rbezier, {shape::xy, shape::xy, shape::xy}},
    {cmd_region, {}},
    {cmd_reverse, {}},
    {cmd_rline, {shape::xy, shape::quals(qualifier_set::line)}},
    {cmd_rmove, {shape::xy}},
    {cmd_rotate, {shape::num}},
    {cmd_save, {shape::str}},
    {cmd_scale, {shape::xy}},
    {cmd_set, {shape::set_items}},
    {cmd_size, {shape::xy, shape::quals(qualifier_set::size)}},
    {cmd_stroke, {}},
    {cmd_sub, {shape::word(word_meaning::sub_slot)}},
    {cmd_text, {shape::text}},
    {cmd_translate, {shape::xy}},
    {cmd_until, {shape::num}},
    {cmd_while, {}},
    {cmd_write, {shape::write_items}},
    {cmd_return, {shape::num}},
    {cmd_assign, {shape::var, shape::any}},
    {cmd_call, {shape::any}},
    {cmd_bang, {}},
    {cmd_grestore, {}},
    {cmd_postscript, {shape::str, shape::xy}},
    {cmd_draw, {shape::str}},
    {cmd_plotter, {}},
    {cmd_bigfile, {shape::str}},
    {cmd_textdef, {shape::text}},
    {cmd_defmarker, {}},
    {cmd_fread, {shape::read_items}},
    {cmd_freadln, {shape::read_items}},
    {cmd_fwrite, {shape::write_items}},
    {cmd_fwriteln, {shape::write_items}},
};

// After BEGIN's type word, indexed by block type. The text-block types end
// with the word 0 (block_lines.h tells their lines from it by that word).
constexpr int block_type_count = block_until + 1;
struct block_shape {
  int32_t type;
  pcode_shape slots;
};
inline constexpr block_shape block_shapes[] = {
    {block_none, {}},
    {block_path, {shape::quals(qualifier_set::begin_path)}},
    {block_box, {shape::quals(qualifier_set::begin_box)}},
    {block_scale, {shape::xy}},
    {block_rotate, {shape::num}},
    {block_translate, {shape::xy}},
    {block_if, {}},
    {block_sub, {}},
    {block_name, {shape::str}},
    {block_text, {shape::quals(qualifier_set::begin_text), shape::zero}},
    {block_graph, {shape::zero}},
    {block_xaxis, {shape::zero}},
    {block_yaxis, {shape::zero}},
    {block_x2axis, {shape::zero}},
    {block_y2axis, {shape::zero}},
    {block_curve, {}},
    {block_key, {shape::zero}},
    {block_origin, {}},
    {block_table, {shape::zero}},
    {block_clip, {}},
    {block_until, {}},
};

// The operand after each SET sub-command word, indexed by set code (0 unused).
constexpr int set_code_count = set_fontlwidth + 1;
struct set_shape {
  int32_t code;
  std::string_view name;
  pcode_slot slot;
};
inline constexpr set_shape set_shapes[] = {
    {0, "", {}},
    {set_hei, "HEI", shape::num},
    {set_font, "FONT", shape::font},
    {set_justify, "JUSTIFY", shape::code(keyword_set::justify)},
    {set_color, "COLOR", shape::colour},
    {set_dashlen, "DASHLEN", shape::num},
    {set_lstyle, "LSTYLE", shape::num},
    {set_lwidth, "LWIDTH", shape::num},
    {set_join, "JOIN", shape::code(keyword_set::line_join)},
    {set_cap, "CAP", shape::code(keyword_set::line_cap)},
    {set_fontlwidth, "FONTLWIDTH", shape::num},
};

// Each table has one entry per code, at the index of its code, with its
// slots packed to the front.
constexpr bool slots_packed(const pcode_shape& slots) {
  bool ended = false;
  for (const pcode_slot& s : slots) {
    if (ended && s.kind != slot_kind::none) return false;
    ended = ended || s.kind == slot_kind::none;
  }
  return true;
}
constexpr bool command_shapes_valid() {
  if (std::size(command_shapes) != static_cast<size_t>(command_count)) return false;
  for (int i = 0; i < command_count; ++i) {
    const command_shape& c = command_shapes[i];
    if (c.code != i || !slots_packed(c.slots)) return false;
  }
  return true;
}
constexpr bool block_shapes_valid() {
  if (std::size(block_shapes) != static_cast<size_t>(block_type_count)) return false;
  for (int i = 0; i < block_type_count; ++i) {
    const block_shape& b = block_shapes[i];
    if (b.type != i || !slots_packed(b.slots)) return false;
    // Only the text blocks (and exactly they) end with the word 0.
    bool zero_last = false;
    for (const pcode_slot& s : b.slots)
      zero_last = s.kind == slot_kind::zero || (zero_last && s.kind == slot_kind::none);
    if (zero_last != is_text_block(i)) return false;
  }
  return true;
}
constexpr bool set_shapes_valid() {
  if (std::size(set_shapes) != static_cast<size_t>(set_code_count)) return false;
  for (int i = 0; i < set_code_count; ++i)
    if (set_shapes[i].code != i) return false;
  return true;
}
static_assert(command_shapes_valid(), "one shape per command code, at its index");
static_assert(block_shapes_valid(), "one shape per block type, at its index");
static_assert(set_shapes_valid(), "one operand per set code, at its index");

// Words taken by a text operand of len bytes: the text, a zero byte, padding.
constexpr int pcode_text_words(size_t len) { return static_cast<int>((len + 1 + 3) / 4); }

// Appends text as a text operand (four bytes per word, in order, zero-padded).
void pcode_put_text(std::vector<int32_t>& words, std::string_view text);

// Reads the text operand at words[pos] (bounded by count) and moves pos past it.
std::string pcode_get_text(const int32_t* words, int count, int& pos);

// The words of a line as decimal numbers separated by single blanks.
std::string pcode_words_text(const int32_t* words, int count);

// Prints a compiled line through msg_printf: its verb and length, then six
// words per message line.
void pcode_dump(const int32_t* words, int count);

#endif
