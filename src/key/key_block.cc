#include "key/key_block.h"

#include <string_view>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "language/block_lines.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/pcode.h"

key_block_state key_reader;

void key_block_reset() {
  key_reader.buffer.clear();
  key_reader.tokens.count = 0;
  key_reader.refused = key_entry{};
  key_reader.in_refused = false;
}

namespace {

// The words before the text of a line inside a block: 5 and the block type.
constexpr int block_line_header = 2;

bool is_text_record(const int32_t* p, int plen) {
  return plen >= block_line_header && p[0] == cmd_begin;
}

// Moves ct to the next token, one further past a single blank, and returns it.
const std::string& next_word(const token_list& tokens, int& ct) {
  ++ct;
  if (ct <= tokens.count && block_token(tokens, ct) == " ") ++ct;
  return block_token(tokens, ct);
}

// text without one pair of surrounding double quotes.
std::string unquoted(std::string_view text) {
  if (text.empty() || text.front() != '"') return std::string(text);
  text.remove_prefix(1);
  if (!text.empty() && text.back() == '"') text.remove_suffix(1);
  return std::string(text);
}

std::string short_style(const std::string& word) { return word.substr(0, max_key_line_style); }

void set_position(const std::string& word, key_options& options) {
  if (word.size() > max_key_position) {
    msg_printf("Key position code longer than %d characters, ignored \n",
               static_cast<int>(max_key_position));
    return;
  }
  options.pos = word;
}

// Reads an option of the whole key at token ct; false when word is none.
bool read_option(const std::string& word, const token_list& tokens, int& ct, key_options& options) {
  if (word == "OFFSET") {
    options.offx = block_tok_expr(tokens, ct);
    options.offy = block_tok_expr(tokens, ct);
  } else if (word == "NOBOX") {
    options.nobox = true;
  } else if (word == "HEI") {
    options.hei = block_tok_expr(tokens, ct);
  } else if (word == "POSITION" || word == "POS" || word == "JUSTIFY") {
    set_position(next_word(tokens, ct), options);
  } else {
    return false;
  }
  return true;
}

// Reads an entry sub-command at token ct into e.
void read_entry_word(const std::string& word, const token_list& tokens, int& ct, double h0,
                     key_entry& e) {
  if (word == "TEXT") {
    e.text = unquoted(next_word(tokens, ct));
  } else if (word == "MARKER") {
    e.marker = cvtmarker(next_word(tokens, ct));
  } else if (word == "MSIZE") {
    e.msize = block_tok_expr(tokens, ct);
  } else if (word == "MSCALE") {
    e.msize = block_tok_expr(tokens, ct) * h0;
  } else if (word == "COLOR") {
    e.color = static_cast<uint32_t>(cvtcolor(next_word(tokens, ct)));
  } else if (word == "FILL") {
    e.fill = static_cast<uint32_t>(cvtcolor(next_word(tokens, ct)));
  } else if (word == "LSTYLE") {
    e.lstyle = short_style(next_word(tokens, ct));
  } else if (word == "LINE") {
    e.lstyle.assign(1, solid_line);
  } else if (word == "LWIDTH") {
    e.lwidth = block_tok_expr(tokens, ct);
  } else {
    msg_printf("Unrecognised KEY sub command {%s} %d \n ", word.c_str(), ct);
  }
}

// A new row for a line; a row the full table refuses
// collects its sub-commands apart, to be dropped.
void begin_entry() {
  key_reader.in_refused = key_table_add() == nullptr;
  if (key_reader.in_refused) key_reader.refused = key_entry{};
}

// The row the entry sub-commands go to; null before the first.
key_entry* current_entry() {
  if (key_reader.in_refused) return &key_reader.refused;
  int n = key_table_count();
  return n > 0 ? &key_table_entry(n) : nullptr;
}

}  // namespace

bool key_read_line(const token_list& tokens, double h0, key_options& options) {
  for (int ct = 1; ct <= tokens.count; ++ct) {
    const std::string& word = tokens[ct];
    if (!word.empty() && word.front() == ' ') continue;
    if (read_option(word, tokens, ct, options)) continue;
    if (ct == 1) begin_entry();
    key_entry* e = current_entry();
    if (!e) return false;
    read_entry_word(word, tokens, ct, h0, *e);
  }
  return true;
}

void key_block(int& line, const int32_t* p, int cp) {
  double h0 = 0;
  g_get_hei(h0);
  key_options options;
  key_table_clear();
  key_reader.in_refused = false;
  bool drawn = true;  // false once the key is abandoned: its lines are only passed over
  bool ended = true;  // the block ended at its END, not at a line of another kind
  int plen = 0;
  // Outside the stored program (a big file's line) only the empty text is ours to read.
  if (program_line(line, plen) != p) plen = cp + 1;
  while (block_next_line(p, plen, cp, line, key_reader.buffer, key_reader.tokens)) {
    // The text just read is that of the line before the one now fetched.
    msg_line(line - 1);
    if (drawn) drawn = key_read_line(key_reader.tokens, h0, options);
    if (!is_text_record(p, plen)) {
      msg_line(line);
      msg_printf("Expecting another text in pcode (5) , got %ld \n",
                 static_cast<long>(plen > 0 ? p[0] : 0));
      ended = false;
      break;
    }
    cp = block_line_header;
  }
  // block_next_line leaves line one before the END; a line of another kind
  // is run next by the caller.
  if (ended) {
    int next = 0;
    if (program_line(line + 1, next)) ++line;
  } else {
    --line;
  }
  if (drawn)
    key_draw(key_table_count(), options.offx, options.offy, options.pos, options.hei,
             options.nobox);
}
