/*
 * Compiles a script one line at a time into p-code words. pass() takes the verb from the first
 * token and hands the rest to the helpers, which walk the tokens through a line_state and append
 * words, with expressions going through polish(). What has to outlive a line is kept in the global
 * compiler: the open constructs, the text block being read and the subroutine being defined. Lines
 * must therefore come in source order, with pass_reset() for a fresh start and pass_end() after
 * the last one to report what was left open.
 */
#include "language/pass.h"

#include <algorithm>
#include <cstdlib>
#include <iterator>
#include <string>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "base/upper_case.h"
#include "language/eval.h"
#include "language/expr_items.h"
#include "language/hooks.h"
#include "language/keywords.h"
#include "language/marker_table.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "language/subroutines.h"
#include "language/variables.h"

pass_state compiler;

namespace {

// One line being compiled: its tokens, the current token and the words.
struct line_state {
  const token_list& tokens;
  const std::string& source;
  // The caller's vector, which grows as operands are written. Positions in it are kept as indexes,
  // since growth can move the words and leave a pointer or reference dangling.
  std::vector<int32_t>& words;
  int slot;
  // Token 1 is the verb, so operands start at 2.
  int tok = 2;

  int count() const { return tokens.count; }
  bool left() const { return tok <= tokens.count; }
  // A token past the line's last reads as an empty text.
  std::string at(int i) const { return i >= 1 && i <= tokens.count ? tokens[i] : std::string(); }
  // Moves on even past the end, so taking a missing operand gives an empty text and left() stays
  // false.
  std::string next() { return at(tok++); }
  void put(int32_t w) { words.push_back(w); }
  int here() const { return static_cast<int>(words.size()); }
};

bool debug_on() { return (settings.debug_flags & debug_pass) != 0; }

// ---- Operands ----

// Compiles text as an expression block at the end of the words; the type found.
int expression(line_state& l, std::string_view text, int type) {
  int pos = l.here();
  // polish() gives back the end of what it wrote in pos; cutting the vector there makes here() the
  // write position for the next operand.
  polish(text, l.words, pos, type);
  l.words.resize(static_cast<size_t>(pos));
  return type;
}

int number(line_state& l) { return expression(l, l.next(), item_type_number); }
int string_operand(line_state& l) { return expression(l, l.next(), item_type_string); }

void xy(line_state& l) {
  // A missing operand is reported but still compiled, from an empty text, so the token position
  // moves by two either way.
  if (!l.left()) msg_printf("Expecting x expression on end of line\n");
  number(l);
  if (!l.left()) msg_printf("Expecting y expression on end of line\n");
  number(l);
}

// Commands that take nothing after their operands.
void strict(line_state& l) {
  if (l.left()) msg_printf("Unexpected text on end of command {%s}\n", l.at(l.tok).c_str());
}

// The next token must be word; reported otherwise, and passed over either way.
void expect_word(line_state& l, const char* word) {
  // Kept before next() moves on, so that the message shows the position of the token it complains
  // about.
  int n = l.tok;
  std::string t = l.next();
  if (t != word) msg_printf("Expecting {%s} found {%s} %d \n", word, t.c_str(), n);
}

// Writes a value settled at compile time. The leading word sets it apart from an expression, and
// operand_font relies on that to choose how to read the value.
void constant(line_state& l, int32_t value) {
  l.put(pcode_constant);
  l.put(value);
}

bool starts_numeric(const std::string& t) {
  return !t.empty() && (t[0] == '(' || (t[0] >= '0' && t[0] <= '9'));
}

// Chooses between work now and work at run time. "0.5" becomes the expression cvtgrey(0.5), a text
// with $ is wrapped in cvtcolor(...) because its value is not known yet, and a plain name becomes
// a constant from the colour table. CVTRGB is tested first, so such a text is compiled as it
// stands even with a $ in it.
void colour_operand(line_state& l) {
  // Only looked at, not taken: number() and keyword_token() read this token themselves, while the
  // two wrapping branches step over it.
  std::string t = l.at(l.tok);
  if (t.find("CVTRGB") != std::string::npos) {
    number(l);
  } else if (starts_numeric(t)) {
    ++l.tok;
    expression(l, "cvtgrey(" + t + ")", item_type_number);
  } else if (t.find('$') != std::string::npos) {
    ++l.tok;
    expression(l, "cvtcolor(" + t + ")", item_type_number);
  } else {
    constant(l, keyword_token(colour_table, l.tokens, l.tok));
  }
}

void marker_operand(line_state& l) {
  std::string t = l.next();
  if (starts_numeric(t)) {
    expression(l, "cvtint(" + t + ")", item_type_number);
  } else if (t.find('$') != std::string::npos) {
    expression(l, "cvtmarker(" + t + ")", item_type_number);
  } else {
    // The name is looked up while compiling, so its DEFMARKER or DEFINE MARKER line has to come
    // earlier. The constant is negative for a subroutine marker and 0 for an unknown name, which
    // cvtmarker reports.
    constant(l, cvtmarker(t));
  }
}

void font_name_operand(line_state& l) {
  // The hook answers with a font number when it can settle the name now, and otherwise with an
  // expression that yields the font at run time.
  font_operand f = language_hooks.cvtfont_compile(l.next());
  if (f.font > 0)
    constant(l, f.font);
  else
    expression(l, f.expression, 0);
}

// Compiles and runs a number expression whose value carries a colour.
int32_t evaluate_colour(const std::string& text) {
  // The number's bytes hold the colour, so it is unpacked with carried_value() and not converted
  // as an ordinary number would be.
  return carried_value(eval_expression_text(text, item_type_number));
}

int32_t variable_index(const std::string& name, int& type) {
  var_ref v = var_find_or_create(name);
  type = v.type;
  return v.index;
}

// "NAME(A,B)" from a name and the tokens from l.tok on; "NAME()" without any.
std::string call_text(line_state& l, std::string_view name) {
  std::string text(name);
  text += '(';
  // Without this return the last step would overwrite the opening bracket and give "NAME)".
  if (!l.left()) return text + ')';
  while (l.left()) text += l.next() + ',';
  // Each argument was followed by a comma, so "NAME(A,B," becomes "NAME(A,B)".
  text.back() = ')';
  return text;
}

// ---- Open constructs ----

void open_construct_at(line_state& l, int32_t code, int32_t what = 0) {
  // The line is stored too, so that report_open() can point at where the construct began.
  compiler.open.push_back({code, what, l.slot});
}

// Whether a closing line of code and what ends the open construct o. END BOX
// and END NAME each end a box level whichever way it began.
bool closes(const open_construct& o, int32_t code, int32_t what) {
  // NEXT carries no type of its own: it ends a FOR or an UNTIL, whichever is innermost.
  if (code == cmd_next) return o.code == cmd_for || o.code == cmd_until;
  if (o.code != code) return false;
  if (code != cmd_begin) return true;
  auto box_level = [](int32_t type) { return type == block_box || type == block_name; };
  return o.what == what || (box_level(o.what) && box_level(what));
}

// Closes the innermost construct that the line ends; a line that ends none
// changes nothing here (running it reports it).
void close_construct(int32_t code, int32_t what = 0) {
  // Searches from the innermost outwards and passes over constructs of another sort, which stay
  // open and are reported by pass_end().
  for (auto it = compiler.open.rbegin(); it != compiler.open.rend(); ++it)
    if (closes(*it, code, what)) {
      // base() of a reverse iterator refers to the element after it, so one step further gives the
      // forward iterator of the match itself.
      compiler.open.erase(std::next(it).base());
      return;
    }
}

// BEGIN types that open a level at run time (BEGIN IF, SUB, CURVE and UNTIL
// are reported instead).
bool opens_level(int32_t type) {
  // Type 0 stands for no block type, so it leaves nothing to be closed.
  return type != 0 && type != block_if && type != block_sub && type != block_curve &&
         type != block_until;
}

void report_open(const open_construct& o) {
  // Moves the message position to the opening line; pass_end() puts it back when all reports are
  // done.
  msg_line(o.line);
  switch (o.code) {
    case cmd_if: msg_printf("END OF FILE while in IF, END IF missing \n"); break;
    case cmd_for: msg_printf("END OF FILE while in FOR loop, NEXT missing \n"); break;
    case cmd_until: msg_printf("END OF FILE while in UNTIL loop, NEXT missing \n"); break;
    case cmd_sub: {
      // sub_get() may have no record for the slot; the name is then printed as empty.
      const sub_record* r = sub_get(o.what);
      msg_printf("END OF FILE while in SUB {%s}, END SUB missing \n", r ? r->name : "");
      break;
    }
    default: msg_printf("END OF FILE while in block type %d \n", o.what); break;
  }
}

// ---- Qualifier blocks ----

void report_duplicate() { msg_printf("Duplicate or illegal combination of qualifiers \n"); }

// The slot at pos now points at the next word to be written.
void point_slot(line_state& l, int pos) { l.words[static_cast<size_t>(pos)] = l.here() - pos; }

// Fills one slot of a qualifier block. Operands with an expression leave in the slot the distance
// to their words: a slot at 3 with the next word at 10 holds 7. Codes such as a justification are
// stored in the slot itself. A distance is never 0, as operands come after the block, so 0 can
// mean "not given" and anything else found there shows a repeat. A repeat is reported and the
// later one takes the slot.
void qualifier_operand_of(line_state& l, const keyword& k, int slot_pos) {
  // Read before any operand is written: writing may move the words.
  const int32_t slot = l.words[static_cast<size_t>(slot_pos)];
  switch (k.kind) {
    case kind_number:
    case kind_number2: {
      if (slot != 0) msg_printf("Duplicate or illegal combination of qualifiers ");
      point_slot(l, slot_pos);
      int type = number(l);
      if (debug_on() && k.kind == kind_number)
        msg_printf("val Returned,  curtok=%d prest=%d type %d \n", l.tok, l.here(), type);
      break;
    }
    case kind_string:
      if (slot != 0)
        msg_printf("Duplicate or illegal combination of qualifiers %ld %p \n",
                   static_cast<long>(slot),
                   static_cast<void*>(&l.words[static_cast<size_t>(slot_pos)]));
      point_slot(l, slot_pos);
      string_operand(l);
      break;
    case kind_two_numbers:
      // Uses two neighbouring slots, each with its own distance, so the expressions may differ in
      // length.
      for (int i = 0; i < 2; ++i) {
        if (l.words[static_cast<size_t>(slot_pos + i)] != 0)
          msg_printf("Duplicate or illegal combination of qualifiers ");
        point_slot(l, slot_pos + i);
        number(l);
      }
      break;
    case kind_value:
      if (slot != 0) report_duplicate();
      // Qualifiers that exclude each other can share a slot with different values, as the types of
      // END do; the test above then catches both repeats and bad pairs.
      l.words[static_cast<size_t>(slot_pos)] = k.value;
      break;
    case kind_colour:
    case kind_colour2:
      if (slot != 0) report_duplicate();
      point_slot(l, slot_pos);
      colour_operand(l);
      break;
    case kind_marker:
      if (slot != 0) report_duplicate();
      point_slot(l, slot_pos);
      marker_operand(l);
      break;
    case kind_justify: {
      if (slot != 0) report_duplicate();
      int32_t code = keyword_token(justify_table, l.tokens, l.tok);
      l.words[static_cast<size_t>(slot_pos)] = code;
      if (debug_on()) msg_printf("setting justify flag %d \n", code);
      break;
    }
    case kind_arrow: {
      int32_t code = keyword_token(arrow_end_table, l.tokens, l.tok);
      l.words[static_cast<size_t>(slot_pos)] = code;
      break;
    }
    default: break;
  }
}

// A block of one word per table entry at the write position (slots 1..m in
// front), then the operands of the qualifiers in the order given.
void qualifiers(line_state& l, keyword_table table) {
  // An index, since the operands written after the block may move the words.
  int block = l.here();
  // One word per entry; a table whose slots outnumber its entries still gets
  // a word for every slot.
  size_t length = table.size();
  // A two-number qualifier also owns the slot after its own: at slot 5 it needs 6 words.
  for (const keyword& k : table)
    length = std::max(length, static_cast<size_t>(k.slot + (k.kind == kind_two_numbers ? 1 : 0)));
  // Zero marks every qualifier as absent until one is read.
  l.words.resize(l.words.size() + length, 0);
  if (debug_on())
    msg_printf("The number of flags %d first token {%s} %d \n", static_cast<int>(table.size()),
               l.at(l.tok).c_str(), l.tok);
  while (l.left()) {
    std::string name = l.at(l.tok);
    const keyword* k = keyword_find(table, name);
    if (!k) {
      msg_printf("Found {%s} (%d) expecting one of: \n", name.c_str(), l.tok);
      for (const keyword& e : table) msg_printf("\t\t%s \n", std::string(e.name).c_str());
      // Skips the rest of the line, so one unknown word gives one report and not one for each
      // token after it.
      l.tok = l.count() + 1;
      return;
    }
    ++l.tok;
    // Table slots count from 1, so slot 1 is the first word of the block.
    qualifier_operand_of(l, *k, block + k->slot - 1);
  }
}

// ---- Commands ----

void compile_begin(line_state& l) {
  int32_t type = keyword_token(block_type_table, l.tokens, l.tok);
  l.put(type);
  switch (type) {
    case block_path: qualifiers(l, begin_path_qualifiers); break;
    case block_box: qualifiers(l, begin_box_qualifiers); break;
    case block_scale:
    case block_translate:
      xy(l);
      strict(l);
      break;
    case block_rotate:
      number(l);
      strict(l);
      break;
    case block_name: string_operand(l); break;
    case block_sub: msg_printf("Not a valid begin option\n"); break;
    case block_text: qualifiers(l, begin_text_qualifiers); break;
    default: break;
  }
  // From here on pass() sends lines to compile_text_line() until the matching END, so verbs in the
  // text are not compiled.
  if (is_text_block(type)) {
    compiler.text_block = type;
    l.put(0);
  }
  if (opens_level(type)) open_construct_at(l, cmd_begin, type);
}

// Reads the type of END as a qualifier, with the block types as the table. The type then sits in
// the end_type slot, where it is picked up to find the construct to close.
void compile_end(line_state& l) {
  int block = l.here();
  // Has to be asked before qualifiers() uses up the tokens.
  bool typed = l.left();
  qualifiers(l, block_type_table);
  if (!typed) msg_printf("Type of END missing, e.g. end if, end sub\n");
  int32_t type = l.words[static_cast<size_t>(block + qual::end_type - 1)];
  // IF and SUB were opened under their own codes and not as a BEGIN with a type, so they are
  // closed that way.
  if (type == block_if)
    close_construct(cmd_if);
  else if (type == block_sub)
    close_construct(cmd_sub);
  else
    close_construct(cmd_begin, type);
  if (type != block_sub) return;
  // An END SUB with no SUB open must not stretch the last subroutine's range.
  if (compiler.in_subroutine && compiler.sub_slot > 0)
    sub_set_range(compiler.sub_slot, compiler.sub_line, l.slot);
  var_local_clear();
  compiler.in_subroutine = false;
}

void compile_sub(line_state& l) {
  if (compiler.in_subroutine) {
    msg_printf("Cannot define a subroutine within a sub ");
    // The outer subroutine stays the current one; the inner line leaves only its verb word.
    return;
  }
  compiler.in_subroutine = true;
  int slot = sub_define(l.next());
  compiler.sub_slot = slot;
  // Kept until END SUB, when compile_end() records the range from this line to that one.
  compiler.sub_line = l.slot;
  open_construct_at(l, cmd_sub, slot);
  var_local_begin();
  while (l.left()) sub_add_parameter(slot, l.next());
  // Parameter names went into the subroutine's record, so the slot is the only operand word.
  l.put(slot);
  var_local_end();
}

void compile_fopen(line_state& l) {
  string_operand(l);
  int type = 0;
  l.put(variable_index(l.next(), type));
  int n = l.tok;
  std::string mode = l.next();
  if (mode == "WRITE") {
    l.put(fopen_write);
    return;
  }
  // Any other word is reported and then treated as READ.
  if (mode != "READ") msg_printf("Expecting {%s} found {%s} %d \n", "READ", mode.c_str(), n);
  l.put(fopen_read);
}

void compile_for(line_state& l) {
  std::string first = l.next();
  size_t eq = first.find('=');
  std::string name = eq == std::string::npos ? first : first.substr(0, eq);
  if (eq == std::string::npos) expect_word(l, "=");
  int type = 0;
  l.put(variable_index(name, type));
  if (eq == std::string::npos)
    number(l);
  else
    expression(l, first.substr(eq + 1), item_type_number);
  expect_word(l, "TO");
  number(l);
  qualifiers(l, for_qualifiers);
  open_construct_at(l, cmd_for);
}

void compile_if(line_state& l) {
  open_construct_at(l, cmd_if);
  number(l);
  expect_word(l, "THEN");
  strict(l);
}

void compile_set(line_state& l) {
  // One line may set several things, each written as its code plus set_base and then its operand.
  // For an unknown word the loop relies on keyword_token() moving l.tok, as the default case takes
  // nothing.
  while (l.left()) {
    if (debug_on()) msg_printf(" set ntok= %d  curtok= %d \n", l.count(), l.tok);
    int32_t code = keyword_token(set_table, l.tokens, l.tok);
    l.put(set_base + code);
    switch (code) {
      case set_hei:
      case set_dashlen:
      case set_lstyle:
      case set_lwidth:
      case set_fontlwidth: number(l); break;
      case set_font: font_name_operand(l); break;
      case set_justify: l.put(keyword_token(justify_table, l.tokens, l.tok)); break;
      case set_color: colour_operand(l); break;
      case set_join: l.put(keyword_token(line_join_table, l.tokens, l.tok)); break;
      case set_cap: l.put(keyword_token(line_cap_table, l.tokens, l.tok)); break;
      default: break;
    }
  }
}

// WRITE, FWRITE, FWRITELN: 49, type word, expression, for every item.
void compile_write_items(line_state& l) {
  while (l.left()) {
    std::string t = l.next();
    // A token of a single blank is no item and is passed over.
    if (t == " ") continue;
    l.put(pcode_list_item);
    // The type stands before the expression but is known only once that is compiled, so a 0 keeps
    // its place and is replaced afterwards.
    int placeholder = l.here();
    l.put(0);
    int type = expression(l, t, 0);
    l.words[static_cast<size_t>(placeholder)] = type;
  }
}

// FREAD, FREADLN: 49, variable index, its type, for every item.
void compile_read_items(line_state& l) {
  while (l.left()) {
    std::string t = l.next();
    if (t == " ") continue;
    int type = 0;
    // A variable not met before is created here, so a file can be read into a new name.
    int32_t index = variable_index(t, type);
    l.put(pcode_list_item);
    l.put(index);
    l.put(type);
  }
}

// TEXT and TEXTDEF: the source line from one character after the verb, case kept.
void compile_text_rest(line_state& l, std::string_view verb) {
  // The upper-case copy serves only to find the verb; the text is cut from the source at the same
  // offsets.
  std::string copy = upper_case(l.source);
  size_t at = copy.find(verb);
  std::string_view rest;
  if (at != std::string::npos) {
    // For "text Hello" the verb is at 0, so 0 + 4 + 1 = 5 and the rest is "Hello". A bare "TEXT"
    // gives 5 in a line of 4 characters, and the text stays empty.
    size_t from = at + verb.size() + 1;
    if (from < l.source.size()) rest = std::string_view(l.source).substr(from);
  }
  pcode_put_text(l.words, rest);
}

// A marker's character is a code of its font.
constexpr int max_marker_char = 255;

// Defines the marker while compiling and adds no operand words. Tokens are taken by position:
// name, font, character, scale, dx, dy. The numbers are read as plain literals, not expressions,
// and a missing one reads as 0.
void compile_defmarker(line_state& l) {
  double ch = static_cast<double>(std::strtol(l.at(4).c_str(), nullptr, 10));
  g_defmarker(l.at(2), l.at(3), checked_int(ch, "DEFMARKER character", 0, max_marker_char),
              std::atof(l.at(6).c_str()), std::atof(l.at(7).c_str()), std::atof(l.at(5).c_str()),
              true);
}

void compile_define(line_state& l) {
  expect_word(l, "MARKER");
  std::string name = l.next();
  std::string sub = l.next();
  // Takes effect at once, so later lines can use the name; the subroutine itself may be defined
  // afterwards, as it is looked up when the marker's slot is asked for.
  g_defmarker_sub(name, sub);
  strict(l);
}

void compile_include(line_state& l) {
  std::string name = l.next();
  language_hooks.include_open(name);
  strict(l);
}

// Writes the operands after the verb word, in the order they stand on the line. Commands ending in
// qualifiers() use up the whole line there, while strict() only reports what is left and keeps the
// words already written.
void compile_operands(line_state& l, int32_t code) {
  switch (code) {
    case cmd_aline:
    case cmd_rline:
      xy(l);
      qualifiers(l, line_qualifiers);
      break;
    case cmd_amove: xy(l); break;
    case cmd_icon:
    case cmd_rmove:
    case cmd_scale:
    case cmd_translate:
      xy(l);
      strict(l);
      break;
    case cmd_arc:
    case cmd_narc:
      number(l);
      xy(l);
      strict(l);
      break;
    case cmd_arcto:
      xy(l);
      xy(l);
      number(l);
      strict(l);
      break;
    case cmd_begin: compile_begin(l); break;
    case cmd_bezier:
    case cmd_print:
    case cmd_rbezier:
      xy(l);
      xy(l);
      xy(l);
      strict(l);
      break;
    case cmd_box:
      xy(l);
      qualifiers(l, box_qualifiers);
      break;
    case cmd_circle:
      number(l);
      qualifiers(l, circle_qualifiers);
      break;
    case cmd_closepath:
    case cmd_next:
      // CLOSEPATH shares the operand form but ends no construct.
      if (code == cmd_next) close_construct(cmd_next);
      if (l.left()) number(l);
      strict(l);
      break;
    case cmd_curve:
      // A point needs two tokens. With four left it writes a point, then another, and stops at
      // none, each pair marked by curve_point and the list closed by curve_end.
      while (l.count() - l.tok + 1 > 1) {
        l.put(curve_point);
        xy(l);
      }
      l.put(curve_end);
      break;
    case cmd_define: compile_define(l); break;
    case cmd_dfont: pcode_put_text(l.words, l.source); break;
    case cmd_else:
    case cmd_fill:
    case cmd_gsave:
    case cmd_newpath:
    case cmd_reverse:
    case cmd_stroke:
    case cmd_grestore: strict(l); break;
    case cmd_end: compile_end(l); break;
    case cmd_until:
      open_construct_at(l, cmd_until);
      number(l);
      break;
    case cmd_fclose:
    case cmd_return: number(l); break;
    case cmd_rotate:
      number(l);
      strict(l);
      break;
    case cmd_fopen: compile_fopen(l); break;
    case cmd_for: compile_for(l); break;
    case cmd_goto: msg_printf("Goto IS NOT implemented, being kept or a future release.\n"); break;
    case cmd_if: compile_if(l); break;
    case cmd_include: compile_include(l); break;
    case cmd_input:
    case cmd_join:
      string_operand(l);
      l.put(keyword_token(join_arrow_table, l.tokens, l.tok));
      string_operand(l);
      break;
    case cmd_marker:
      marker_operand(l);
      if (l.left())
        number(l);
      else
        l.put(0);
      break;
    case cmd_move:
    case cmd_save:
    case cmd_draw:
    case cmd_bigfile:
      string_operand(l);
      strict(l);
      break;
    case cmd_pie:
      number(l);
      xy(l);
      qualifiers(l, pie_qualifiers);
      break;
    case cmd_region: msg_printf("Region IS NOT implemented, complain to your local MP   \n"); break;
    case cmd_set: compile_set(l); break;
    case cmd_size:
      xy(l);
      qualifiers(l, size_qualifiers);
      break;
    case cmd_sub: compile_sub(l); break;
    case cmd_text: compile_text_rest(l, "TEXT"); break;
    case cmd_textdef: compile_text_rest(l, "TEXTDEF"); break;
    case cmd_while: msg_printf("While IS NOT implemented, complain to your local MP   \n"); break;
    case cmd_write:
    case cmd_fwrite:
    case cmd_fwriteln: compile_write_items(l); break;
    case cmd_call: {
      std::string name = l.next();
      // The arguments are joined into the text of a function call, so a CALL is compiled as an
      // expression.
      expression(l, call_text(l, name), 0);
      break;
    }
    case cmd_postscript:
      string_operand(l);
      xy(l);
      strict(l);
      break;
    case cmd_plotter:
      expect_word(l, "FONTS");
      strict(l);
      break;
    case cmd_defmarker: compile_defmarker(l); break;
    case cmd_fread:
    case cmd_freadln: compile_read_items(l); break;
    default: break;  // no operands (the "!" line, DEFINE's and INCLUDE's work done)
  }
}

// A line whose first word is no verb: "@name", an assignment, or an error.
void compile_other(line_state& l) {
  std::string first = l.at(1);
  if (!first.empty() && first[0] == '@') {
    l.put(cmd_call);
    expression(l, call_text(l, std::string_view(first).substr(1)), 0);
    return;
  }
  // Spaced form, "A = 1": the value is token 3, and the variable's type decides how it is
  // compiled. A fourth token means the expression was split by blanks.
  if (l.at(2) == "=") {
    l.put(cmd_assign);
    int type = 0;
    l.put(variable_index(first, type));
    expression(l, l.at(3), type);
    if (l.count() >= 4) msg_printf("Remove spaces from expression \n");
    return;
  }
  // Joined form, "A=1": everything before the first = is the name, the rest of the token the
  // value.
  size_t eq = first.find('=');
  if (eq != std::string::npos) {
    int type = 0;
    int32_t index = variable_index(first.substr(0, eq), type);
    l.put(cmd_assign);
    l.put(index);
    expression(l, std::string_view(first).substr(eq + 1), type);
    if (l.count() >= 2) msg_printf("No spaces in expressions\n");
    return;
  }
  // The line still gets a word of its own, as a blank line does.
  l.put(cmd_empty);
  msg_printf("Unrecognised command verb {%s}   %d \n", first.c_str(), 0);
}

// Inside a text block every line is 5, type, its text; END of that type is 5, 0.
void compile_text_line(line_state& l) {
  l.put(cmd_begin);
  if (l.at(1) == "END") {
    const keyword* k = keyword_find(block_type_table, l.at(2));
    // Only the END of the block being read closes it; END of another type falls through and is
    // kept as text.
    if (k && k->value == compiler.text_block) {
      l.put(0);
      close_construct(cmd_begin, compiler.text_block);
      compiler.text_block = 0;
      return;
    }
  }
  l.put(compiler.text_block);
  pcode_put_text(l.words, l.source);
}

void debug_tokens(const token_list& tokens) {
  for (int i = 1; i <= tokens.count; ++i)
    msg_printf("{%s}%d ", tokens[i].c_str(), static_cast<int>(tokens[i].size()));
  msg_printf("\n");
}

}  // namespace

void pass_reset() { compiler = pass_state{}; }

void pass_qualifiers(keyword_table table, const token_list& tokens, int& tok,
                     std::vector<int32_t>& words) {
  // line_state needs a source to refer to, but no qualifier reads it, so an empty one will do.
  static const std::string no_source;
  line_state l{tokens, no_source, words, msg_current_line(), tok};
  qualifiers(l, table);
  // Tells the caller where reading stopped; the words were added after those already in its
  // vector.
  tok = l.tok;
}

int pass(int slot, const std::string& source, token_list& tokens, std::vector<int32_t>& pcode) {
  // Set first, so that messages from any step below carry this line.
  msg_line(slot);
  pcode.clear();
  line_state l{tokens, source, pcode, slot};
  // Tested before the verb, since a line of text may begin with a word that is also a command.
  if (compiler.text_block != 0) {
    compile_text_line(l);
  } else {
    if (debug_on()) debug_tokens(tokens);
    if (tokens.count == 0) {
      l.put(cmd_empty);
    } else {
      int32_t code = verb_code(tokens[1]);
      if (code == 0) {
        compile_other(l);
      } else {
        l.put(code);
        compile_operands(l, code);
      }
    }
  }
  if (debug_on()) pcode_dump(pcode.data(), static_cast<int>(pcode.size()));
  return static_cast<int>(pcode.size());
}

void pass_end() {
  // report_open() moves the message position, so the current one is saved and set again after the
  // loop.
  int last = msg_current_line();
  for (const open_construct& o : compiler.open) report_open(o);
  compiler.open.clear();
  msg_line(last);
  // A subroutine whose END SUB never came keeps no range; what is compiled
  // after it (the lines of a big file) is outside it.
  if (compiler.in_subroutine) {
    var_local_clear();
    compiler.in_subroutine = false;
  }
  // Lines compiled after this are read as commands again, even if a text block was never ended.
  compiler.text_block = 0;
}

int32_t verb_code(std::string_view name) {
  const verb_entry* end = std::end(verb_table);
  // A binary search, so verb_table must stay sorted by name in plain character order; an entry out
  // of place could be missed.
  const verb_entry* it =
      std::lower_bound(std::begin(verb_table), end, name,
                       [](const verb_entry& e, std::string_view n) { return e.name < n; });
  // The search stops at the first name not below the one wanted, which need not be equal. 0 means
  // no verb, so no entry may use it as a code.
  return it != end && it->name == name ? it->code : 0;
}

std::string_view verb_name(int32_t code) {
  // The last spelling of a code is its full name (ROT, ROTATE; TRAN, TRANSLATE).
  std::string_view name = "Keyword not found";
  for (const verb_entry& e : verb_table)
    if (e.code == code) name = e.name;
  return name;
}

int32_t cvtjust(std::string_view name) { return keyword_match(justify_table, name); }

// Sorts texts much as colour_operand() does, but evaluates at once and returns the colour instead
// of writing words. A leading point counts as a number here, so ".5" is evaluated as cvtgrey(.5).
int32_t cvtcolor(std::string_view text) {
  std::string t(text);
  if (t.find("CVTRGB") != std::string::npos) return evaluate_colour(t);
  if (!t.empty() && (t[0] == '.' || t[0] == '(' || (t[0] >= '0' && t[0] <= '9')))
    return evaluate_colour("cvtgrey(" + t + ")");
  if (t.find('$') != std::string::npos) return evaluate_colour("cvtcolor(" + t + ")");
  return keyword_match(colour_table, t);
}
