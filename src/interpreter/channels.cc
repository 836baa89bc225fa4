#include "interpreter/channels.h"

#include <array>
#include <cerrno>
#include <cstdio>
#include <cstdlib>

#include <sys/stat.h>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "interpreter/write_line.h"
#include "language/eval.h"
#include "language/expr_items.h"
#include "language/operands.h"
#include "language/pcode.h"
#include "language/variables.h"
#include "platform/file_log.h"
#include "platform/text_file.h"

namespace {

struct channel_rec {
  text_reader in;            // the file of a channel opened for reading
  std::FILE* out = nullptr;  // the file of a channel opened for writing
  int mode = fopen_read;
  int eof = 0;            // the end of the file has been met
  bool has_line = false;  // a line is being read: the next token comes from it
  std::string line;       // that line, its room reused from line to line
  size_t line_pos = 0;    // where what is left of it starts
  std::string token;      // the token read ahead ("" when none)

  bool has_file() const { return in.is_open() || out != nullptr; }
};

struct channel_table {
  std::array<channel_rec, channel_count> channels;
  std::string write_line;  // the FWRITE line being assembled, its room reused
};

channel_table table;

// Channel n of the table; n is a checked channel number (0 to 4).
channel_rec& channel_at(int n) { return table.channels[static_cast<size_t>(n)]; }

bool debug_on() { return (settings.debug_flags & debug_do_pcode) != 0; }

// ---- Reading ----

constexpr bool is_separator(char c) {
  return c == ' ' || c == ',' || c == '=' || c == '\t' || c == '\n' || c == '\f' || c == '\r';
}

// A token starting with one of these ends its line: it and the rest are skipped.
constexpr bool starts_comment(const std::string& token) {
  return !token.empty() && (token[0] == '"' || token[0] == '!' || token[0] == ';');
}

// The next whole line of the file replaces the channel's line; a line that
// cannot be read (no file, a file open for writing, the end) leaves an empty one.
void read_line(channel_rec& c, int n) {
  if (c.has_file() && c.mode != fopen_read)
    msg_printf("You cannot read from a file open for WRITe #%d %d \n", n, c.mode);
  bool got = c.in.is_open() && c.in.read_line(c.line);
  if (!got) c.line.clear();
  if (!got || c.in.at_end()) c.eof = 1;
  c.has_line = true;
  c.line_pos = 0;
}

// Splits the first token off the channel's line; false when it holds none.
bool split_token(channel_rec& c, std::string& token) {
  const std::string& text = c.line;
  size_t start = c.line_pos;
  while (start < text.size() && is_separator(text[start])) ++start;
  if (start == text.size()) return false;
  size_t end = start;
  while (end < text.size() && !is_separator(text[end])) ++end;
  token.assign(text, start, end - start);
  if (end == text.size())
    c.has_line = false;
  else
    c.line_pos = end;
  return true;
}

std::string next_token(channel_rec& c, int n) {
  if (!c.has_line) read_line(c, n);
  std::string token;
  while (c.has_line) {
    if (split_token(c, token) && !starts_comment(token)) break;
    // A comment (or an empty line): the rest of the line goes with it.
    token.clear();
    c.has_line = true;
    c.line_pos = c.line.size();
    if (c.eof) break;
    read_line(c, n);
  }
  if (token.size() > channel_token_max) {
    msg_printf("FREAD token too long, cut to %d characters \n",
               static_cast<int>(channel_token_max));
    token.resize(channel_token_max);
  }
  return token;
}

// The value of the leading decimal number of text (sign, digits, point,
// exponent); 0 when text does not start with one.
double leading_number(const std::string& text) {
  size_t i = 0, digits = 0;
  auto skip_digits = [&] {
    while (i < text.size() && text[i] >= '0' && text[i] <= '9') ++i, ++digits;
  };
  if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
  skip_digits();
  if (i < text.size() && text[i] == '.') ++i, skip_digits();
  if (digits == 0) return 0;
  size_t mantissa_end = i;
  if (i < text.size() && (text[i] == 'e' || text[i] == 'E')) {
    ++i;
    if (i < text.size() && (text[i] == '+' || text[i] == '-')) ++i;
    size_t before = digits;
    skip_digits();
    if (digits == before) i = mantissa_end;
  }
  return std::strtod(text.substr(0, i).c_str(), nullptr);
}

// ---- Opening and closing ----

void drop_contents(channel_rec& c) {
  c.in.close();
  if (c.out) std::fclose(c.out);
  c.out = nullptr;
  c.has_line = false;
  c.line.clear();
  c.line_pos = 0;
  c.token.clear();
}

int free_channel() {
  for (int n = 0; n < channel_count; ++n)
    if (!channel_at(n).has_file()) return n;
  msg_printf("Fatal error, ran out of file handles, don't open so many\n");
  return 0;
}

// A name that exists must be a regular file: a FIFO would block the run and
// a device or a folder is no file for a channel. On failure error says why.
bool open_for_writing(channel_rec& c, const std::string& name, int& error) {
  struct stat info {};
  if (stat(name.c_str(), &info) == 0 && !platform_regular_file(name, error)) return false;
  file_log_note(file_use::written, name);
  c.out = std::fopen(name.c_str(), "w");
  if (!c.out) error = errno;
  return c.out != nullptr;
}

// Opens name on channel n; the old file, line and token of the channel go first.
void open_on(int n, const std::string& name, int mode) {
  channel_rec& c = channel_at(n);
  drop_contents(c);
  c.mode = mode;
  int error = 0;
  bool opened = mode == fopen_write ? open_for_writing(c, name, error) : c.in.open(name);
  if (!opened) {
    msg_printf("Can't open {%s}  \n", name.c_str());
    msg_reason(mode == fopen_write ? error : c.in.error());
  }
  c.eof = 0;
  if (mode != fopen_write) c.token = next_token(c, n);
}

// ---- The list commands ----

// Whether an expression stands at p[cp]. One that could not be compiled (a
// name the variable table refused, say) left nothing there, and names no
// channel: the command then leaves every channel alone.
bool expression_at(const int32_t* p, int cp, int plen) {
  return cp < plen && (p[cp] == expr_block || p[cp] == pcode_constant);
}

void read_items(const int32_t* p, int& cp, int plen, bool whole_line) {
  if (cp >= plen) {
    msg_printf("FREAD requires at least two parameters\n");
    return;
  }
  int32_t marker = p[cp++];
  if (marker != pcode_list_item)
    msg_printf("FREAD, PCODE ERROR, %d  cp %d plen %d\n", marker, cp, plen);
  int variable = operand_code(p, cp, plen);
  if (variable == var_refused) {
    cp = plen;
    return;
  }
  int n = channel_number(var_get(variable));
  ++cp;  // the type of the channel variable
  if (!whole_line && cp >= plen) msg_printf("FREAD requires at least two parameters\n");
  while (cp < plen) {
    marker = p[cp++];
    if (marker != pcode_list_item)
      msg_printf("FREAD2, PCODE ERROR, %d  cp %d plen %d\n", marker, cp, plen);
    int index = operand_code(p, cp, plen);
    int type = operand_code(p, cp, plen);
    std::string item = channel_take(n);
    if (type == item_type_number)
      var_set(index, leading_number(item));
    else
      var_set_str(index, item);
  }
  if (whole_line) channel_next_line(n);
}

void write_items(const int32_t* p, int& cp, int plen, bool end_line) {
  if (cp >= plen) {
    msg_printf("FWRITE requires at least one parameter\n");
    return;
  }
  cp += 2;  // the channel's marker and type
  if (!expression_at(p, cp, plen)) {
    cp = plen;
    return;
  }
  int n = channel_number(operand_number(p, cp, plen));
  int mode = channel_at(n).mode;
  if (mode == fopen_read)
    msg_printf("You cannot WRITE from a file open for READ {#%d %d} \n", n, mode);
  assemble_write_line(p, cp, plen, "FWRITE", table.write_line);
  if (end_line) table.write_line += '\n';
  channel_write(n, table.write_line);
}

}  // namespace

int channel_number(double value) {
  int n = checked_int(value, "Channel number");
  if (n < 0 || n >= channel_count) {
    msg_printf("Error in channel number %d\n", n);
    return 0;
  }
  return n;
}

int channel_open(const std::string& name, int mode) {
  int n = free_channel();
  open_on(n, name, mode);
  return n;
}

void channel_close(int channel) { drop_contents(channel_at(channel_number(channel))); }

std::string channel_take(int channel) {
  int n = channel_number(channel);
  channel_rec& c = channel_at(n);
  if (c.eof) msg_printf("Reading past end of file %d\n", n);
  std::string item = std::move(c.token);
  c.token = next_token(c, n);
  return item;
}

void channel_next_line(int channel) {
  int n = channel_number(channel);
  read_line(channel_at(n), n);
}

void channel_write(int channel, std::string_view text) {
  channel_rec& c = channel_at(channel_number(channel));
  if (c.out) std::fwrite(text.data(), 1, text.size(), c.out);
}

int channel_eof(int channel) { return channel_at(channel_number(channel)).eof; }

void channel_fopen(const int32_t* p, int& cp, int plen) {
  std::string name = operand_string(p, cp, plen);
  int variable = operand_code(p, cp, plen);
  int mode = operand_code(p, cp, plen);
  // No variable could hold the channel: the file is left alone.
  if (variable == var_refused) return;
  int n = free_channel();
  var_set(variable, n);
  open_on(n, name, mode);
  if (debug_on())
    msg_printf("Opened {%s} chan %d, access %d  vari %d \n", name.c_str(), n, mode, variable);
}

void channel_fclose(const int32_t* p, int& cp, int plen) {
  if (!expression_at(p, cp, plen)) return;
  drop_contents(channel_at(channel_number(operand_number(p, cp, plen))));
}

void channel_fread(const int32_t* p, int& cp, int plen) { read_items(p, cp, plen, false); }
void channel_freadln(const int32_t* p, int& cp, int plen) { read_items(p, cp, plen, true); }
void channel_fwrite(const int32_t* p, int& cp, int plen) { write_items(p, cp, plen, false); }
void channel_fwriteln(const int32_t* p, int& cp, int plen) { write_items(p, cp, plen, true); }

void channels_close_all() {
  for (channel_rec& c : table.channels) drop_contents(c);
}

void channels_reset() {
  for (channel_rec& c : table.channels) {
    drop_contents(c);
    c.mode = fopen_read;
    c.eof = 0;
  }
}
