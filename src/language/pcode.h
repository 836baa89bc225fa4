// Command p-code: the words one compiled line is made of. Word 0 is the
// command code, its operands follow in a fixed order per command; the length
// is kept beside the array. The compiler (pass) writes this layout, the
// executor and the block modules read it with a position counter.
#ifndef VUX_LANGUAGE_PCODE_H
#define VUX_LANGUAGE_PCODE_H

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
  return type == block_text || type == block_graph || (type >= block_xaxis && type <= block_y2axis) ||
         type == block_key || type == block_table;
}

// SET writes set_base + code before each sub-command's operand.
constexpr int32_t set_base = 500;
enum set_code : int32_t {
  set_hei = 1,         // N
  set_font = 2,        // F
  set_justify = 3,     // K: justification code
  set_color = 4,       // C
  set_dashlen = 5,     // N
  set_lstyle = 6,      // N
  set_lwidth = 7,      // N
  set_join = 8,        // K: line_join
  set_cap = 9,         // K: line_cap
  set_fontlwidth = 10, // N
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

// Position of the operand of a distance slot of the qualifier block that
// starts at words[block] (slot 1), or 0 when that qualifier was not given.
inline int qualifier_operand(const int32_t* words, int block, int slot) {
  int32_t d = words[block + slot - 1];
  return d == 0 ? 0 : block + slot - 1 + d;
}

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
