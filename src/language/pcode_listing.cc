/*
 * Turns the words of one compiled command line into readable text and names the first word that
 * does not fit the command's operand shape. A walker takes the command code from word 0, looks up
 * its shape and reads slot after slot, moving one shared position forward. Expression blocks go to
 * a separate reader, which moves that same position past each block it accepts. A reader that
 * fails returns false, and its callers pass that up to the top, so the listing ends just before
 * the bad operand. The words are borrowed and never changed.
 */
#include "language/pcode_listing.h"

#include <algorithm>
#include <charconv>
#include <cstring>
#include <string_view>
#include <vector>

#include "language/expr_items.h"
#include "language/functions.h"
#include "language/keywords.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/subroutines.h"
#include "language/variables.h"

namespace {

// Without a format or precision, to_chars writes the shortest text that reads back as the same
// double, so 0.1 gives "0.1". That is at most 24 characters, which fits the buffer. No ending zero
// is written, hence the string is built from r.ptr.
std::string number_text(double v) {
  char buffer[32];
  std::to_chars_result r = std::to_chars(buffer, buffer + sizeof buffer, v);
  return std::string(buffer, r.ptr);
}

std::string hex_text(int32_t v) {
  char buffer[16];
  // The cast makes a negative value print as its bit pattern: -1 gives 0xffffffff, not -0x1.
  std::to_chars_result r =
      std::to_chars(buffer, buffer + sizeof buffer, static_cast<uint32_t>(v), 16);
  return "0x" + std::string(buffer, r.ptr);
}

// The first name of a table with that value, or nullptr.
const keyword* keyword_of_value(keyword_table table, int32_t value) {
  // k has to stay a reference: the address returned is that of the table's own element, and with a
  // copy it would dangle.
  for (const keyword& k : table)
    if (k.value == value) return &k;
  return nullptr;
}

std::string block_type_name(int32_t type) {
  const keyword* k = keyword_of_value(block_type_table, type);
  return k ? std::string(k->name) : "type " + std::to_string(type);
}

// Two separate index ranges are valid: globals from 0 and locals from var_local_base, each with
// its own size. The readers test an index here before they pass it to variable_text.
bool variable_index_valid(int32_t index) {
  return (index >= 0 && index < var_max_globals) ||
         (index >= var_local_base && index < var_local_base + var_max_locals);
}

std::string variable_text(int32_t index) {
  std::string_view name = var_name(index);
  return name.empty() ? "var#" + std::to_string(index) : std::string(name);
}

std::string subroutine_text(int slot) {
  const sub_record* r = sub_get(slot);
  // A slot without a record, or with an empty name, is still listed, by its number.
  return r && r->name[0] ? std::string(r->name) : "sub#" + std::to_string(slot);
}

std::string words_text(int n) { return std::to_string(n) + (n == 1 ? " word" : " words"); }

// ---- Expression blocks ----

// Decodes the items of one expression block, nested blocks in brackets.
class block_reader {
 public:
  // Both arguments describe the whole line, not one block; read() is told where a block starts.
  // The words are not copied, so they must outlive the reader.
  block_reader(const int32_t* words, int count) : w_(words), count_(count) {}

  // The block at words[at] as "[items]"; at moves past it. False with why
  // when the block is malformed; true with why for an empty block.
  bool read(int& at, std::string& text, std::string& why) {
    if (at >= count_) return failed(why, "expression missing at the end of the line");
    if (w_[at] != expr_block)
      return failed(why, "expected an expression block, found " + std::to_string(w_[at]));
    if (at + 1 >= count_) return failed(why, "expression without its length");
    int32_t n = w_[at + 1];
    // The length is compared with the words left rather than added to at, so a huge value cannot
    // overflow. With count_ 10 and at 3, the marker and length take words 3 and 4, and 5 is the
    // longest length accepted.
    if (n < 0 || n > count_ - at - 2)
      return failed(why, "expression length " + std::to_string(n) + " runs past the line");
    if (n == 0) {
      // Left by an expression that did not compile: still a well-formed block.
      why = "empty expression";
      text = "[]";
      at += 2;
      return true;
    }
    // One reader serves all blocks of a line, so what the previous block left, even one that
    // failed halfway, has to be cleared.
    text_.clear();
    ends_.clear();
    // For 2*A starting at word 1, the number takes 3 words, the variable 2 and the operator 1, so
    // n is 6, end_ is 9 and the text is "[2 A *]".
    end_ = at + 2 + n;
    for (c_ = at + 2; c_ < end_;) {
      // Ended blocks are closed before the next item is read; otherwise that item would be printed
      // inside the bracket and held to the limit of a block that is already over.
      close_blocks();
      if (!read_item(why)) return false;
    }
    // Nested blocks that end exactly at end_ are still open here, because the loop has stopped
    // before it could close them.
    close_blocks();
    text = "[" + text_ + "]";
    // at is written only on success. After a failure it still points at the block's marker.
    at = end_;
    return true;
  }

 private:
  static bool failed(std::string& why, std::string text) {
    why = std::move(text);
    return false;
  }

  // Where the innermost open block ends: no item may reach past it.
  int limit() const { return ends_.empty() ? end_ : ends_.back(); }

  void add(std::string_view t) {
    // No blank follows an opening bracket, so a nested block prints as "(1 2 +)" and an empty one
    // as "()".
    if (!text_.empty() && text_.back() != '(') text_ += ' ';
    text_ += t;
  }

  void close_blocks() {
    // Several blocks may end at the same word, as when the last argument of a call is itself a
    // call's block; each one gets its own bracket.
    while (!ends_.empty() && ends_.back() == c_) {
      text_ += ')';
      ends_.pop_back();
    }
  }

  bool need(int n, int32_t item, std::string& why) const {
    // c_ is already past the item's own word here, so n counts only the words that follow it.
    if (c_ + n <= limit()) return true;
    return failed(why, "item " + std::to_string(item) + " runs past its block");
  }

  bool read_item(std::string& why) {
    const int at = c_;
    const int32_t item = w_[c_++];
    switch (item) {
      case expr_block: {
        if (!need(1, item, why)) return false;
        int32_t n = w_[c_++];
        if (n < 0 || c_ + n > limit())
          return failed(why, "nested block of " + words_text(n) + " runs past its block");
        add("(");
        // The inner items are not read here. The loop in read() goes on with them, and this entry
        // makes limit() hold them to the inner block until close_blocks() removes it.
        ends_.push_back(c_ + n);
        return true;
      }
      case expr_number: {
        if (!need(2, item, why)) return false;
        // The low half of the double comes first, the order in which put_number in polish.cc
        // writes it. Going through uint32_t keeps a low word with its top bit set from being
        // sign-extended over the high half.
        uint64_t bits = static_cast<uint32_t>(w_[c_]) |
                        (static_cast<uint64_t>(static_cast<uint32_t>(w_[c_ + 1])) << 32);
        double v;
        std::memcpy(&v, &bits, sizeof v);
        c_ += 2;
        add(number_text(v));
        return true;
      }
      case expr_variable:
      case expr_string_var: {
        if (!need(1, item, why)) return false;
        int32_t index = w_[c_++];
        if (!variable_index_valid(index))
          return failed(why, "variable index " + std::to_string(index) + " out of range");
        add(variable_text(index));
        return true;
      }
      case expr_string: {
        const char* bytes = reinterpret_cast<const char*>(w_ + c_);
        size_t room = static_cast<size_t>(limit() - c_) * sizeof(int32_t);
        // The search for the ending zero stops at the block's limit, so a string without one is
        // reported instead of being read on into the next operand.
        size_t len = strnlen(bytes, room);
        if (len == room) return failed(why, "string constant without its ending zero");
        add("\"" + std::string(bytes, len) + "\"");
        c_ += expr_string_words(len);
        return true;
      }
      default: break;
    }
    // The order of these tests matters at the end: the subroutine test has no upper bound and
    // takes every item above sub_base, so a new item range has to be tested before it.
    if (item >= op_first && item <= op_last) {
      add(binop_name(binary_op_number(item, item_type_number)));
    } else if (item >= op_str_first && item <= op_str_last) {
      // The "$" tells a string operator from the numeric one with the same token.
      add(std::string(binop_name(binary_op_number(item, item_type_string))) + "$");
    } else if (item == op_plus || item == op_minus) {
      add(item == op_plus ? "u+" : "u-");
    } else if (item > fn_base && item <= fn_base + fn_last_code) {
      add(function_name(item - fn_base));
    } else if (item > sub_base) {
      add("@" + subroutine_text(item - sub_base));
    } else {
      return failed(why, "unknown item " + std::to_string(item) + " at word " + std::to_string(at));
    }
    return true;
  }

  const int32_t* w_;
  int count_;
  int c_ = 0;
  int end_ = 0;
  std::string text_;
  std::vector<int> ends_;
};

// ---- The line walk ----

std::string_view kind_label(slot_kind kind) {
  switch (kind) {
    case slot_kind::number: return "number";
    case slot_kind::string: return "string";
    default: return "expression";
  }
}

std::string_view value_label(value_meaning m) {
  switch (m) {
    case value_meaning::colour: return "colour";
    case value_meaning::marker: return "marker";
    case value_meaning::font: return "font";
  }
  return "value";
}

// Walks a line slot by slot, writing the listing as it goes. It stops at a
// slot it cannot read; what it can read past (an empty block, an operand no
// qualifier points at) is recorded as the problem and the walk goes on.
class line_walker {
 public:
  line_walker(const int32_t* words, int count) : w_(words), count_(count), blocks_(words, count) {}

  pcode_decoding run() {
    if (count_ <= 0) {
      fail(0, "no words");
      return result();
    }
    const int32_t code = w_[0];
    // The code is checked before it is used as an index into command_shapes.
    if (code < 0 || code >= command_count) {
      out_ += "unknown command (" + std::to_string(code) + "), " + words_text(count_) + "\n";
      fail(0, "no command has code " + std::to_string(code));
      return result();
    }
    std::string name = code == cmd_empty ? "empty line" : std::string(verb_name(code));
    out_ += name + " (" + std::to_string(code) + "), " + words_text(count_) + "\n";
    pos_ = 1;
    // Leftover words are looked for only when all slots were read. After a failed slot the rest of
    // the line was never reached, so it says nothing about the shape.
    if (read_slots(command_shapes[code].slots) && pos_ < count_)
      fail(pos_, words_text(count_ - pos_) +
                     " left after the operands: " + pcode_words_text(w_ + pos_, count_ - pos_));
    return result();
  }

 private:
  pcode_decoding result() const { return {out_, problem_}; }

  bool fail(int at, std::string why) {
    // The first problem stays and later calls change nothing, so a reader may note a problem, go
    // on, and fail again without hiding the cause. The result is false so that callers can write
    // "return fail(...)".
    if (problem_.empty()) problem_ = "word " + std::to_string(at) + ": " + why;
    return false;
  }

  void line(int at, std::string_view text) {
    std::string number = std::to_string(at);
    // Positions are right-aligned to four columns: 12 gets two blanks in front, and a longer
    // number simply widens its line.
    out_.append(number.size() < 4 ? 4 - number.size() : 0, ' ');
    out_ += number + "  ";
    out_ += text;
    out_ += '\n';
  }

  bool word_left(std::string_view what) {
    if (pos_ < count_) return true;
    return fail(pos_, std::string(what) + " missing at the end of the line");
  }

  bool read_slots(const pcode_shape& shape) {
    for (const pcode_slot& s : shape) {
      // slot_kind::none ends a shape that uses fewer slots than the array holds.
      if (s.kind == slot_kind::none) break;
      if (!read_slot(s, "")) return false;
    }
    return true;
  }

  // One slot; label names it (a qualifier or SET sub-command) in the listing.
  bool read_slot(pcode_slot s, std::string_view label) {
    std::string prefix = label.empty() ? std::string() : std::string(label) + " ";
    switch (s.kind) {
      case slot_kind::none: return true;
      case slot_kind::number:
      case slot_kind::string:
      case slot_kind::any: return read_expression(prefix + std::string(kind_label(s.kind)));
      case slot_kind::xy: return read_expression(prefix + "x") && read_expression(prefix + "y");
      case slot_kind::value:
        return read_value(prefix + std::string(value_label(static_cast<value_meaning>(s.detail))),
                          static_cast<value_meaning>(s.detail));
      case slot_kind::code: return read_code(prefix, static_cast<keyword_set>(s.detail));
      case slot_kind::variable: return read_variable(prefix + "variable");
      case slot_kind::word: return read_word(static_cast<word_meaning>(s.detail));
      case slot_kind::text: return read_text();
      case slot_kind::qualifiers: return read_qualifiers(static_cast<qualifier_set>(s.detail));
      case slot_kind::block: return read_block();
      case slot_kind::zero: return read_zero();
      // The operand may be absent only at the very end of the line; any word still there has to
      // start an expression.
      case slot_kind::optional_number: return pos_ >= count_ || read_expression("number");
      case slot_kind::zero_or_number:
        if (!word_left("size")) return false;
        if (w_[pos_] != 0) return read_expression("size number");
        line(pos_++, "no size (0)");
        return true;
      case slot_kind::curve_points: return read_curve_points();
      case slot_kind::set_items: return read_set_items();
      case slot_kind::write_items: return read_list_items();
      case slot_kind::read_items: return read_list_variables();
    }
    return fail(pos_, "unknown slot kind");
  }

  bool read_expression(const std::string& label) {
    int at = pos_;
    std::string text, why;
    // pos_ is handed over by reference, so a successful read moves the walk past the block. The
    // start is kept in at, since the listing and the problem both refer to it.
    if (!blocks_.read(pos_, text, why)) return fail(at, label + ": " + why);
    line(at, label + " " + text);
    // A successful read with why set means an empty block: it is listed as "[]" and recorded as
    // the problem, and the walk continues with the next slot.
    if (!why.empty()) fail(at, label + ": " + why);
    return true;
  }

  // The constant form or an expression block.
  bool read_value(const std::string& label, value_meaning meaning) {
    if (!word_left(label)) return false;
    // A constant takes two words, the marker pcode_constant and the value. Anything else must be
    // an expression block, and read_expression reports it if it is not.
    if (w_[pos_] != pcode_constant) return read_expression(label);
    if (pos_ + 1 >= count_) return fail(pos_, label + ": constant without its value");
    int32_t v = w_[pos_ + 1];
    std::string text = std::to_string(v);
    if (meaning == value_meaning::colour) {
      const keyword* k = keyword_of_value(colour_table, v);
      // A colour without a name in the table is shown in hex, so 255 would give 0xff.
      text = k ? std::string(k->name) : hex_text(v);
    }
    line(pos_, label + " " + text);
    pos_ += 2;
    return true;
  }

  bool read_code(const std::string& prefix, keyword_set set) {
    if (!word_left("keyword code")) return false;
    int32_t v = w_[pos_];
    const keyword* k = keyword_of_value(keyword_set_table(set), v);
    if (!k)
      return fail(pos_, prefix + "code " + std::to_string(v) + " is no value of its keyword set");
    std::string text = prefix + "code " + std::string(k->name);
    // Justify codes also show their bits, as they do in the qualifier list.
    if (set == keyword_set::justify) text += " " + hex_text(v);
    line(pos_++, text);
    return true;
  }

  bool read_variable(const std::string& label) {
    if (!word_left(label)) return false;
    int32_t index = w_[pos_];
    if (!variable_index_valid(index))
      return fail(pos_, label + " index " + std::to_string(index) + " out of range");
    line(pos_++, label + " " + variable_text(index));
    return true;
  }

  bool read_word(word_meaning meaning) {
    if (!word_left("word")) return false;
    int32_t v = w_[pos_];
    if (meaning == word_meaning::fopen_mode) {
      if (v != fopen_read && v != fopen_write) return fail(pos_, "file mode " + std::to_string(v));
      line(pos_++, v == fopen_write ? "mode WRITE" : "mode READ");
      return true;
    }
    // Every meaning other than fopen_mode is taken as a subroutine slot, so a new word_meaning
    // needs its own branch above. The upper bound sub_max_slots itself is accepted.
    if (v < 0 || v > sub_max_slots)
      return fail(pos_, "subroutine slot " + std::to_string(v) + " out of range");
    line(pos_++, "subroutine " + std::to_string(v) + " " + subroutine_text(v));
    return true;
  }

  // A text operand reaching exactly to the line's end.
  bool read_text() {
    if (!word_left("text")) return false;
    const char* bytes = reinterpret_cast<const char*>(w_ + pos_);
    size_t room = static_cast<size_t>(count_ - pos_) * sizeof(int32_t);
    size_t len = strnlen(bytes, room);
    if (len == room) return fail(pos_, "text without its ending zero");
    line(pos_, "text \"" + std::string(bytes, len) + "\"");
    // That the text reaches the line's end is not tested here: run() reports words left over, and
    // read_block() compares pos_ with count_.
    pos_ += pcode_text_words(len);
    return true;
  }

  bool read_zero() {
    if (!word_left("the word 0")) return false;
    if (w_[pos_] != 0) return fail(pos_, "expected the word 0, found " + std::to_string(w_[pos_]));
    line(pos_++, "0");
    return true;
  }

  // BEGIN: the type word and that type's operands; inside a text block the
  // same two words start a text line, told apart by what follows.
  bool read_block() {
    if (!word_left("block type")) return false;
    int32_t type = w_[pos_];
    if (type < 0 || type >= block_type_count)
      return fail(pos_, "block type " + std::to_string(type) + " out of range");
    if (type == block_none) {
      line(pos_++, "block type 0: the end of a text block");
      return true;
    }
    // The walker is copied whole, with position, listing and problem, so that a failed attempt to
    // read the line as BEGIN can be undone without a trace.
    line_walker saved = *this;
    line(pos_++, "block type " + block_type_name(type));
    bool begin_fits = read_slots(block_shapes[type].slots) && pos_ == count_;
    // When the operands were read but words remain, problem_ is still empty and the result is
    // true, which leaves it to run() to report the leftover words.
    if (begin_fits || !is_text_block(type)) return problem_.empty();
    // The BEGIN attempt is kept as well. If the text reading fails too, it is put back, so the
    // listing and problem shown are those of the BEGIN reading.
    line_walker as_begin = *this;
    *this = saved;
    line(pos_++, "text line of a " + block_type_name(type) + " block");
    if (read_text() && pos_ == count_) return true;
    *this = as_begin;
    return problem_.empty();
  }

  // An operand a distance slot points at.
  struct qualifier_target {
    // Absolute word position in the line, already worked out from the distance.
    int at;
    // Slot number counted from 1; for a qualifier with two numbers it tells x from y.
    int slot;
    const keyword* entry;
  };

  // A qualifier block of the set's length, then the operands its distance
  // slots point at, in the order they were written.
  bool read_qualifiers(qualifier_set set) {
    const int words = qualifier_block_words(set);
    // This check covers every w_[slot_at] that read_qualifier_slots reads.
    if (count_ - pos_ < words)
      return fail(pos_, "qualifier block of " + words_text(words) + " runs past the line");
    std::vector<qualifier_target> targets;
    if (!read_qualifier_slots(qualifier_table(set), words, targets)) return false;
    pos_ += words;
    // Targets are collected in slot order, while the walk can only move forward. Sorting by
    // position also brings two slots with the same target next to each other, where the test below
    // finds them.
    std::sort(targets.begin(), targets.end(),
              [](const qualifier_target& a, const qualifier_target& b) { return a.at < b.at; });
    for (size_t i = 0; i < targets.size(); ++i) {
      const qualifier_target& t = targets[i];
      if (i > 0 && targets[i - 1].at == t.at)
        return fail(t.at, "two qualifier slots point at one operand");
      // Operands left behind by a qualifier given twice: listed, though nothing reads them.
      while (pos_ < t.at)
        if (!read_loose_operand()) return false;
      // Reading loose operands can carry pos_ beyond the target, which means the slot points into
      // the middle of an operand and not at its start.
      if (pos_ != t.at)
        return fail(t.at, std::string(t.entry->name) + " points inside an earlier operand");
      if (!read_qualifier_operand(*t.entry, t.slot)) return false;
    }
    return true;
  }

  // Lists the given qualifiers of the block at pos_ and collects where the
  // distance slots point.
  bool read_qualifier_slots(keyword_table table, int words,
                            std::vector<qualifier_target>& targets) {
    std::string given;
    for (int slot = 1; slot <= words; ++slot) {
      const int slot_at = pos_ + slot - 1;
      const int32_t v = w_[slot_at];
      // Zero marks a qualifier that was not given.
      if (v == 0) continue;
      const keyword* entry = slot_entry(table, slot, v);
      if (!entry)
        return fail(slot_at, "qualifier slot " + std::to_string(slot) + " holds " +
                                 std::to_string(v) + ", which none of its qualifiers writes");
      if (!given.empty()) given += ", ";
      given += entry->name;
      switch (entry->kind) {
        case kind_value: break;
        case kind_justify: given += " " + justify_name(v); break;
        case kind_arrow:
          // The lookup cannot give nullptr here: slot_entry returns an arrow entry only for a
          // value found in this same table.
          given += " " + std::string(keyword_of_value(arrow_end_table, v)->name);
          break;
        default:
          // A distance counts from the slot's own word. With a block of 4 words at word 3, slot 2
          // is word 4; holding 3 it points at word 7, the first operand, while 2 would point back
          // into the block and is refused.
          if (slot_at + v < pos_ + words || slot_at + v >= count_)
            return fail(slot_at, "qualifier slot " + std::to_string(slot) +
                                     " points outside the line's operands");
          targets.push_back({slot_at + v, slot, entry});
          given += " at " + std::to_string(slot_at + v);
          break;
      }
    }
    // pos_ still stands at the block's first word; read_qualifiers moves it on after this returns.
    line(pos_, "qualifiers: " + (given.empty() ? std::string("none") : given));
    return true;
  }

  // An operand that no qualifier slot points at: a problem, but the walk goes on.
  bool read_loose_operand() {
    fail(pos_, "no qualifier slot points at this operand");
    if (w_[pos_] != pcode_constant) return read_expression("operand of no slot");
    if (pos_ + 1 >= count_) return fail(pos_, "constant without its value");
    // The value is printed as a plain number, since without a qualifier nothing tells whether it
    // is a colour, a marker or something else.
    line(pos_, "operand of no slot: constant " + std::to_string(w_[pos_ + 1]));
    pos_ += 2;
    return true;
  }

  // The entry of table that may leave v in slot, or nullptr.
  static const keyword* slot_entry(keyword_table table, int slot, int32_t v) {
    for (const keyword& k : table) {
      // A qualifier with two numbers owns two neighbouring slots but has a single table entry,
      // under the first of them.
      bool here = k.slot == slot || (k.kind == kind_two_numbers && k.slot + 1 == slot);
      if (!here) continue;
      switch (k.kind) {
        case kind_value:
          if (k.value == v) return &k;
          break;
        case kind_justify:
          if (keyword_of_value(justify_table, v)) return &k;
          break;
        case kind_arrow:
          if (keyword_of_value(arrow_end_table, v)) return &k;
          break;
        default:
          // The remaining kinds store a distance to their operand, which lies ahead of the slot,
          // so only a positive value fits.
          if (v > 0) return &k;
          break;
      }
    }
    return nullptr;
  }

  static std::string justify_name(int32_t v) {
    return std::string(keyword_of_value(justify_table, v)->name) + " " + hex_text(v);
  }

  bool read_qualifier_operand(const keyword& entry, int slot) {
    std::string label(entry.name);
    switch (entry.kind) {
      case kind_number:
      case kind_number2: return read_expression(label + " number");
      case kind_two_numbers: return read_expression(label + (slot == entry.slot ? " x" : " y"));
      case kind_string: return read_expression(label + " string");
      case kind_colour:
      case kind_colour2: return read_value(label + " colour", value_meaning::colour);
      case kind_marker: return read_value(label + " marker", value_meaning::marker);
      default: return fail(pos_, label + " takes no operand");
    }
  }

  bool read_curve_points() {
    // Points have no count in front: each starts with curve_point, and the list must close with
    // curve_end, so running out of words is an error here, unlike in the SET and item lists.
    while (pos_ < count_ && w_[pos_] == curve_point) {
      line(pos_++, "point");
      if (!read_expression("x") || !read_expression("y")) return false;
    }
    if (!word_left("curve end")) return false;
    if (w_[pos_] != curve_end)
      return fail(pos_, "expected a point or the curve's end, found " + std::to_string(w_[pos_]));
    line(pos_++, "end of the points");
    return true;
  }

  bool read_set_items() {
    while (pos_ < count_) {
      // Sub-command words are offset by set_base; taking it off gives the index into set_shapes,
      // where 0 is not accepted.
      int32_t k = w_[pos_] - set_base;
      if (k < 1 || k >= set_code_count)
        return fail(pos_, "no SET sub-command has the word " + std::to_string(w_[pos_]));
      const set_shape& s = set_shapes[k];
      line(pos_++, "set " + std::string(s.name));
      if (!read_slot(s.slot, s.name)) return false;
    }
    return true;
  }

  // The type word of a list item: number or string.
  bool item_type(int at, std::string& label) {
    // The caller has to make sure that word at exists.
    int32_t type = w_[at];
    if (type != item_type_number && type != item_type_string)
      return fail(at, "item type " + std::to_string(type) + " is neither number nor string");
    label = type == item_type_number ? "number" : "string";
    return true;
  }

  bool read_list_items() {
    while (pos_ < count_) {
      if (w_[pos_] != pcode_list_item)
        return fail(pos_, "expected an item mark, found " + std::to_string(w_[pos_]));
      if (pos_ + 1 >= count_) return fail(pos_, "item without its type");
      std::string type;
      if (!item_type(pos_ + 1, type)) return false;
      line(pos_, "item " + type);
      // Mark and type are passed here, and the expression follows them directly.
      pos_ += 2;
      if (!read_expression(type)) return false;
    }
    return true;
  }

  bool read_list_variables() {
    while (pos_ < count_) {
      if (w_[pos_] != pcode_list_item)
        return fail(pos_, "expected an item mark, found " + std::to_string(w_[pos_]));
      // An item to be read into has the order mark, variable, type, so the type is the third word,
      // whereas in a list of expressions it is the second.
      if (pos_ + 2 >= count_) return fail(pos_, "item without its variable and type");
      std::string type;
      if (!item_type(pos_ + 2, type)) return false;
      int32_t index = w_[pos_ + 1];
      if (!variable_index_valid(index))
        return fail(pos_ + 1, "variable index " + std::to_string(index) + " out of range");
      line(pos_, "item " + type + " variable " + variable_text(index));
      pos_ += 3;
    }
    return true;
  }

  const int32_t* w_;
  int count_;
  int pos_ = 0;
  // Holds the same words but no position of the walk, so copying or restoring the walker in
  // read_block() leaves it usable.
  block_reader blocks_;
  std::string out_;
  std::string problem_;
};

}  // namespace

pcode_decoding pcode_decode(const int32_t* words, int count) {
  return line_walker(words, count).run();
}

std::string pcode_listing(const int32_t* words, int count) {
  pcode_decoding d = pcode_decode(words, count);
  // The listing is either empty or ends with a line break, so the problem always starts a line of
  // its own.
  if (!d.clean()) d.listing += "?? " + d.problem + "\n";
  return d.listing;
}
