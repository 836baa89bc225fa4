// The vocabulary of the language: the verb table, block types, SET
// sub-commands, the small keyword sets, the qualifier tables of the commands,
// justifications and colours, and the two lookup routines the compiler and the
// run-time modules share.
#ifndef VUX_LANGUAGE_KEYWORDS_H
#define VUX_LANGUAGE_KEYWORDS_H

#include <cstdint>
#include <span>
#include <string_view>

#include "language/pcode.h"
#include "language/tokenizer.h"

// What a keyword entry stands for: a plain value, or the operand a qualifier takes.
enum keyword_kind : int16_t {
  kind_end = 0,
  kind_number = 1,       // one number expression
  kind_two_numbers = 2,  // two number expressions, this slot and the next
  kind_string = 3,       // one string expression
  kind_value = 4,        // a value (or a flag stored in its slot)
  kind_colour = 5,       // a colour operand
  kind_colour2 = 6,      // a colour operand
  kind_marker = 7,       // a marker operand
  kind_number2 = 8,      // one number expression
  kind_justify = 9,      // the code of a justification word
  kind_arrow = 10,       // the code of an arrow-end word
};

// One word of a table and what it stands for. In a qualifier table, slot is the word of the
// command's qualifier block that the entry fills, counted from 1, and kind tells which operand
// follows the name. value matters for kind_value entries, such as the 1 of NOSTROKE; the entries
// that take an operand hold 0 there.
struct keyword {
  std::string_view name;
  int16_t kind;
  int16_t slot;
  int32_t value;
};

using keyword_table = std::span<const keyword>;

// Builds an entry of a plain word set, where name and value are what count. The slot must still be
// a valid one, because block_type_table doubles as END's qualifier table and has to pass
// qualifier_table_valid.
constexpr keyword value_keyword(std::string_view name, int32_t value) {
  return {name, kind_value, 1, value};
}

// ---- Verbs: ascending byte order, searched by binary search. ----

struct verb_entry {
  // Ordered byte by byte, so case matters: "Assignment" sorts after "ARCTO" because s is above R
  // in ASCII, and "!" comes before the letters.
  std::string_view name;
  // Spellings may share a code, as ROT and ROTATE do, so a code does not lead back to a single
  // name.
  int32_t code;
};

// A new verb goes in at its sorted place, and the count asserted below rises with it. A short form
// such as TRAN is an entry of its own beside TRANSLATE.
inline constexpr verb_entry verb_table[] = {
    {"!", cmd_bang},
    {"ALINE", cmd_aline},
    {"AMOVE", cmd_amove},
    {"ARC", cmd_arc},
    {"ARCTO", cmd_arcto},
    {"Assignment", cmd_assign},
    {"BEGIN", cmd_begin},
    {"BEZIER", cmd_bezier},
    {"BIGFILE", cmd_bigfile},
    {"BOX", cmd_box},
    {"CALL", cmd_call},
    {"CIRCLE", cmd_circle},
    {"CLOSEPATH", cmd_closepath},
    {"CURVE", cmd_curve},
    {"DEFINE", cmd_define},
    {"DEFMARKER", cmd_defmarker},
    {"DFONT", cmd_dfont},
    {"DRAW", cmd_draw},
    {"ELSE", cmd_else},
    {"END", cmd_end},
    {"FCLOSE", cmd_fclose},
    {"FILL", cmd_fill},
    {"FOPEN", cmd_fopen},
    {"FOR", cmd_for},
    {"FREAD", cmd_fread},
    {"FREADLN", cmd_freadln},
    {"FWRITE", cmd_fwrite},
    {"FWRITELN", cmd_fwriteln},
    {"GOTO", cmd_goto},
    {"GRESTORE", cmd_grestore},
    {"GSAVE", cmd_gsave},
    {"ICON", cmd_icon},
    {"IF", cmd_if},
    {"INCLUDE", cmd_include},
    {"INPUT", cmd_input},
    {"JOIN", cmd_join},
    {"MARKER", cmd_marker},
    {"MOVE", cmd_move},
    {"NARC", cmd_narc},
    {"NEWPATH", cmd_newpath},
    {"NEXT", cmd_next},
    {"PIE", cmd_pie},
    {"PLOTTER", cmd_plotter},
    {"POSTSCRIPT", cmd_postscript},
    {"PRINT", cmd_print},
    {"RBEZIER", cmd_rbezier},
    {"REGION", cmd_region},
    {"RETURN", cmd_return},
    {"REVERSE", cmd_reverse},
    {"RLINE", cmd_rline},
    {"RMOVE", cmd_rmove},
    {"ROT", cmd_rotate},
    {"ROTATE", cmd_rotate},
    {"SAVE", cmd_save},
    {"SCALE", cmd_scale},
    {"SET", cmd_set},
    {"SIZE", cmd_size},
    {"STROKE", cmd_stroke},
    {"SUB", cmd_sub},
    {"TEXT", cmd_text},
    {"TEXTDEF", cmd_textdef},
    {"TRAN", cmd_translate},
    {"TRANSLATE", cmd_translate},
    {"UNTIL", cmd_until},
    {"WHILE", cmd_while},
    {"WRITE", cmd_write},
};

// Compares each name with the one before it, hence the start at 1. The test is strictly less, so a
// name entered twice fails as well as one out of order; a halving search could miss the second
// kind altogether.
constexpr bool verb_table_sorted() {
  for (size_t i = 1; i < std::size(verb_table); ++i)
    if (!(verb_table[i - 1].name < verb_table[i].name)) return false;
  return true;
}
static_assert(std::size(verb_table) == 66, "one entry per verb spelling");
static_assert(verb_table_sorted(), "verb_code searches the verb table by halving");

// ---- Block types (BEGIN's type word; END's qualifier table, all slot 1). ----

inline constexpr keyword block_type_table[] = {
    value_keyword("PATH", block_path),
    value_keyword("BOX", block_box),
    value_keyword("SCALE", block_scale),
    value_keyword("ROTATE", block_rotate),
    value_keyword("TRANSLATE", block_translate),
    value_keyword("ROT", block_rotate),
    value_keyword("TRAN", block_translate),
    value_keyword("IF", block_if),
    value_keyword("SUB", block_sub),
    value_keyword("NAME", block_name),
    value_keyword("TEXT", block_text),
    value_keyword("GRAPH", block_graph),
    value_keyword("XAXIS", block_xaxis),
    value_keyword("YAXIS", block_yaxis),
    value_keyword("X2AXIS", block_x2axis),
    value_keyword("Y2AXIS", block_y2axis),
    value_keyword("CURVE", block_curve),
    value_keyword("KEY", block_key),
    value_keyword("ORIGIN", block_origin),
    value_keyword("TABLE", block_table),
    value_keyword("CLIP", block_clip),
    value_keyword("UNTIL", block_until),
};
// The block is as long as the table, 22 words, although each entry points at slot 1: its length
// follows the number of entries, not the slots in use.
static_assert(std::size(block_type_table) == qual::end_words,
              "END's block has one word per type name");

// ---- SET sub-commands and their small keyword sets. ----

inline constexpr keyword set_table[] = {
    value_keyword("HEI", set_hei),
    value_keyword("FONT", set_font),
    value_keyword("JUSTIFY", set_justify),
    value_keyword("JUST", set_justify),
    value_keyword("COLOR", set_color),
    value_keyword("DASHLEN", set_dashlen),
    value_keyword("DASH", set_lstyle),
    value_keyword("LDIST", set_dashlen),
    value_keyword("LSTYLE", set_lstyle),
    value_keyword("LWIDTH", set_lwidth),
    value_keyword("JOIN", set_join),
    value_keyword("CAP", set_cap),
    value_keyword("FONTLWIDTH", set_fontlwidth),
};

// ROUND is also in line_cap_table under a separate constant, so a word must be looked up in the
// table that belongs to its SET sub-command.
inline constexpr keyword line_join_table[] = {
    value_keyword("MITRE", line_join_mitre),
    value_keyword("ROUND", line_join_round),
    value_keyword("BEVEL", line_join_bevel),
};

inline constexpr keyword line_cap_table[] = {
    value_keyword("BUTT", line_cap_butt),
    value_keyword("ROUND", line_cap_round),
    value_keyword("SQUARE", line_cap_square),
};

inline constexpr keyword arrow_end_table[] = {
    value_keyword("START", arrow_start),
    value_keyword("END", arrow_end),
    value_keyword("BOTH", arrow_both),
};

// The order of entries is free: keyword_find compares whole names, so "<->" is not taken for "<-".
inline constexpr keyword join_arrow_table[] = {
    value_keyword("->", join_forward),
    value_keyword("<-", join_back),
    value_keyword("<->", join_both_ways),
    value_keyword("-", join_plain),
};

// ---- Qualifier tables: name, operand kind, slot, flag value. ----

inline constexpr keyword box_qualifiers[] = {
    {"JUSTIFY", kind_justify, qual::box_justify, 0},
    {"JUST", kind_justify, qual::box_justify, 0},
    {"NOSTROKE", kind_value, qual::box_nostroke, 1},
    {"NOBORDER", kind_value, qual::box_nostroke, 1},
    {"NOBOX", kind_value, qual::box_nostroke, 1},
    {"FILL", kind_colour, qual::box_fill, 0},
    {"NAME", kind_string, qual::box_name, 0},
};
// Seven entries, but synonyms share a slot: JUSTIFY with JUST, and NOSTROKE with NOBORDER and
// NOBOX. The block still has seven words, since its length follows the entries. Adding a synonym
// therefore lengthens the compiled block, and qual::box_words must rise with it.
static_assert(std::size(box_qualifiers) == qual::box_words);

inline constexpr keyword circle_qualifiers[] = {
    {"JUSTIFY", kind_justify, qual::circle_justify, 0},
    {"JUST", kind_justify, qual::circle_justify, 0},
    {"NOSTROKE", kind_value, qual::circle_nostroke, 1},
    {"FILL", kind_colour, qual::circle_fill, 0},
    {"NAME", kind_string, qual::circle_name, 0},
};
static_assert(std::size(circle_qualifiers) == qual::circle_words);

// The flag runs the other way round from the box tables: STROKE stores 1 here, where NOSTROKE
// stores 1 there.
inline constexpr keyword begin_path_qualifiers[] = {
    {"STROKE", kind_value, qual::path_stroke, 1},
    {"FILL", kind_colour, qual::path_fill, 0},
    {"CLIP", kind_value, qual::path_clip, 1},
};
static_assert(std::size(begin_path_qualifiers) == qual::path_words);

// Shares five words with box_qualifiers, but its slots come from the bbox_ constants, so the two
// tables cannot stand in for each other.
inline constexpr keyword begin_box_qualifiers[] = {
    {"ADD", kind_number, qual::bbox_add, 0},
    {"FILL", kind_colour, qual::bbox_fill, 0},
    {"NOSTROKE", kind_value, qual::bbox_nostroke, 1},
    {"NOBORDER", kind_value, qual::bbox_nostroke, 1},
    {"NOBOX", kind_value, qual::bbox_nostroke, 1},
    {"NAME", kind_string, qual::bbox_name, 0},
};
static_assert(std::size(begin_box_qualifiers) == qual::bbox_words);

inline constexpr keyword begin_text_qualifiers[] = {
    {"WIDTH", kind_number, qual::btext_width, 0},
    {"DEPTH", kind_number, qual::btext_depth, 0},
};
static_assert(std::size(begin_text_qualifiers) == qual::btext_words);

// One entry means a block of one word, so the slot has to be 1; the check below accepts nothing
// else.
inline constexpr keyword for_qualifiers[] = {{"STEP", kind_number, qual::for_step, 0}};
inline constexpr keyword pie_qualifiers[] = {{"FILL", kind_colour, qual::pie_fill, 0}};
inline constexpr keyword size_qualifiers[] = {{"BOX", kind_value, qual::size_box, 1}};
inline constexpr keyword line_qualifiers[] = {{"ARROW", kind_arrow, qual::line_arrow, 0}};

// A qualifier table's slots lie inside its block: 1 to the entry count.
constexpr bool qualifier_table_valid(keyword_table table) {
  for (const keyword& k : table) {
    // A two-number operand also fills the word after its slot. In a table of 3 entries, slot 3
    // will do for one number (last is 3) but not for two (last is 4).
    size_t last = static_cast<size_t>(k.slot) + (k.kind == kind_two_numbers ? 1 : 0);
    // The lower bound needs its own test: slot 0 gives last 0, which the upper bound would let
    // through.
    if (k.slot < 1 || last > table.size()) return false;
  }
  // Only the range is checked. Two entries may name the same slot, which the synonyms rely on.
  return true;
}
static_assert(qualifier_table_valid(block_type_table));
static_assert(qualifier_table_valid(box_qualifiers));
static_assert(qualifier_table_valid(circle_qualifiers));
static_assert(qualifier_table_valid(begin_path_qualifiers));
static_assert(qualifier_table_valid(begin_box_qualifiers));
static_assert(qualifier_table_valid(begin_text_qualifiers));
static_assert(qualifier_table_valid(for_qualifiers));
static_assert(qualifier_table_valid(pie_qualifiers));
static_assert(qualifier_table_valid(size_qualifiers));
static_assert(qualifier_table_valid(line_qualifiers));

// ---- Justification codes of the graphics core. ----

inline constexpr keyword justify_table[] = {
    value_keyword("LEFT", 0x100),   value_keyword("CENT", 0x110),  value_keyword("CENTER", 0x110),
    value_keyword("CENTRE", 0x110), value_keyword("RIGHT", 0x120), value_keyword("LT", 0x2),
    value_keyword("TL", 0x2),       value_keyword("CL", 0x1),      value_keyword("LC", 0x1),
    value_keyword("BL", 0x0),       value_keyword("LB", 0x0),      value_keyword("CB", 0x10),
    value_keyword("BC", 0x10),      value_keyword("RB", 0x20),     value_keyword("BR", 0x20),
    value_keyword("CR", 0x21),      value_keyword("RC", 0x21),     value_keyword("TR", 0x22),
    value_keyword("RT", 0x22),      value_keyword("TC", 0x12),     value_keyword("CT", 0x12),
    value_keyword("CC", 0x11),      value_keyword("CI", 0x1011),   value_keyword("C", 0x1011),
    value_keyword("VI", 0x2000),    value_keyword("V", 0x2000),    value_keyword("HO", 0x3000),
    value_keyword("H", 0x3000),     value_keyword("BOX", 0x5011),  value_keyword("BO", 0x5011),
};
// Both orders of a letter pair are listed, so TR and RT both give 0x22. BL and LB give 0x0, which
// is also what keyword_token and keyword_match return for an unknown word; a caller that must tell
// the two apart needs keyword_find.
static_assert(std::size(justify_table) == 30);

// ---- Colours: kind byte (1 solid, 2 to 6 patterns, 255 clear) and three bytes. ----

constexpr int32_t colour_value(uint32_t kind, uint32_t b2, uint32_t b1, uint32_t b0) {
  // Packs from the top byte down: ORANGE, (1, 255, 127, 16), becomes 0x01FF7F10. Nothing is
  // masked, so each argument must be 0 to 255, or it would spill into the byte above. The shifts
  // are unsigned because the kind 255 of CLEAR reaches the sign bit; as int32_t that colour is
  // negative, -16777216.
  return static_cast<int32_t>((kind << 24) | (b2 << 16) | (b1 << 8) | b0);
}

// No entry is 0, since the kind byte is at least 1: BLACK is 0x01000000, distinct from the 0 of a
// failed lookup. Solid entries share the layout that CVTRGB and CVTGREY build, so CVTRGB(1, 0, 0)
// packs the same 0x01FF0000 as RED. The numbered greys count towards black: GREY90 has components
// of 6, GREY10 of 200.
inline constexpr keyword colour_table[] = {
    value_keyword("CLEAR", colour_value(255, 0, 0, 0)),
    value_keyword("BLACK", colour_value(1, 0, 0, 0)),
    value_keyword("WHITE", colour_value(1, 255, 255, 255)),
    value_keyword("RED", colour_value(1, 255, 0, 0)),
    value_keyword("VIOLET", colour_value(1, 47, 0, 255)),
    value_keyword("ORANGE", colour_value(1, 255, 127, 16)),
    value_keyword("PURPLE", colour_value(1, 48, 16, 127)),
    value_keyword("BROWN", colour_value(1, 63, 31, 36)),
    value_keyword("GREEN", colour_value(1, 0, 255, 0)),
    value_keyword("CYAN", colour_value(1, 0, 255, 255)),
    value_keyword("PINK", colour_value(1, 255, 127, 15)),
    value_keyword("BLUE", colour_value(1, 0, 0, 255)),
    value_keyword("MAGENTA", colour_value(1, 255, 0, 255)),
    value_keyword("YELLOW", colour_value(1, 255, 255, 0)),
    value_keyword("GREY", colour_value(1, 127, 127, 127)),
    value_keyword("GREY90", colour_value(1, 6, 6, 6)),
    value_keyword("GREY80", colour_value(1, 25, 25, 25)),
    value_keyword("GREY70", colour_value(1, 50, 50, 50)),
    value_keyword("GREY60", colour_value(1, 75, 75, 75)),
    value_keyword("GREY50", colour_value(1, 100, 100, 100)),
    value_keyword("GREY40", colour_value(1, 125, 125, 125)),
    value_keyword("GREY30", colour_value(1, 150, 150, 150)),
    value_keyword("GREY20", colour_value(1, 175, 175, 175)),
    value_keyword("GREY10", colour_value(1, 200, 200, 200)),
    value_keyword("GREY5", colour_value(1, 240, 240, 240)),
    value_keyword("GREY1", colour_value(1, 253, 253, 253)),
    value_keyword("GRID", colour_value(2, 0, 32, 32)),
    value_keyword("RED_GRID", colour_value(3, 0, 32, 32)),
    value_keyword("GREEN_GRID", colour_value(4, 0, 32, 32)),
    value_keyword("BLUE_GRID", colour_value(5, 0, 32, 32)),
    value_keyword("YELLOW_GRID", colour_value(6, 0, 32, 32)),
    value_keyword("GRID1", colour_value(2, 4, 15, 15)),
    value_keyword("GRID2", colour_value(2, 0, 16, 16)),
    value_keyword("GRID3", colour_value(2, 5, 32, 32)),
    value_keyword("GRID4", colour_value(2, 16, 64, 64)),
    value_keyword("GRID5", colour_value(2, 32, 96, 96)),
    value_keyword("SHADE", colour_value(2, 0, 0, 32)),
    value_keyword("SHADE1", colour_value(2, 4, 0, 12)),
    value_keyword("SHADE2", colour_value(2, 0, 0, 16)),
    value_keyword("SHADE3", colour_value(2, 5, 0, 32)),
    value_keyword("SHADE4", colour_value(2, 16, 0, 64)),
    value_keyword("SHADE5", colour_value(2, 32, 0, 96)),
    value_keyword("RSHADE", colour_value(2, 0, 32, 0)),
    value_keyword("RSHADE1", colour_value(2, 4, 12, 0)),
    value_keyword("RSHADE2", colour_value(2, 0, 16, 0)),
    value_keyword("RSHADE3", colour_value(2, 5, 32, 0)),
    value_keyword("RSHADE4", colour_value(2, 16, 64, 0)),
    value_keyword("RSHADE5", colour_value(2, 32, 96, 0)),
};
static_assert(std::size(colour_table) == 48);

// ---- The tables behind the sets the operand shapes name (pcode.h). ----

constexpr keyword_table qualifier_table(qualifier_set set) {
  switch (set) {
    case qualifier_set::line: return line_qualifiers;
    case qualifier_set::box: return box_qualifiers;
    case qualifier_set::circle: return circle_qualifiers;
    case qualifier_set::begin_path: return begin_path_qualifiers;
    case qualifier_set::begin_box: return begin_box_qualifiers;
    case qualifier_set::begin_text: return begin_text_qualifiers;
    case qualifier_set::for_loop: return for_qualifiers;
    case qualifier_set::pie: return pie_qualifiers;
    case qualifier_set::size: return size_qualifiers;
    // A block type name follows END, so the names that BEGIN takes serve as its qualifiers.
    case qualifier_set::end: return block_type_table;
  }
  // Reached just for a value without a case. The empty table makes qualifier_blocks_agree fail, so
  // a set below qualifier_set_count that was left out of the switch stops the build.
  return {};
}

constexpr keyword_table keyword_set_table(keyword_set set) {
  switch (set) {
    case keyword_set::justify: return justify_table;
    case keyword_set::join_arrow: return join_arrow_table;
    case keyword_set::line_join: return line_join_table;
    case keyword_set::line_cap: return line_cap_table;
  }
  // An empty table matches no word, so keyword_find returns nullptr on it.
  return {};
}

// The compiler writes one word per entry of a qualifier table: the block
// lengths the readers skip must agree.
constexpr bool qualifier_blocks_agree() {
  // Relies on the qualifier_set enumerators running from 0 to qualifier_set_count - 1 without
  // gaps.
  for (int i = 0; i < qualifier_set_count; ++i) {
    auto set = static_cast<qualifier_set>(i);
    keyword_table table = qualifier_table(set);
    // Were a table to have 7 entries and its block count 6, a reader skipping the block would go
    // on one word too early and take the last qualifier word for whatever comes next.
    if (table.empty() || table.size() != static_cast<size_t>(qualifier_block_words(set)))
      return false;
    // Reaches each table through its set, so one added later is range-checked even without an
    // assertion of its own above.
    if (!qualifier_table_valid(table)) return false;
  }
  return true;
}
static_assert(qualifier_blocks_agree());

// ---- Lookups. ----

// The entry called name, or nullptr (no report).
const keyword* keyword_find(keyword_table table, std::string_view name);

// Looks tokens[tok] up in table (a token past the last one reads as empty).
// Found: tok moves on, the value is returned. Not found: the table is listed
// ("Found {%s} expecting one of: \n" and the names), tok moves past the word, 0.
int32_t keyword_token(keyword_table table, const token_list& tokens, int& tok);

// keyword_token for one name: "Got match {%s} \n" under debug bit 8; on failure
// lists the table one name per line and gives 0.
int32_t keyword_match(keyword_table table, std::string_view name);

#endif
