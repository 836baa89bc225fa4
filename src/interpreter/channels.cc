#include "interpreter/channels.h"

#include <array>
#include <cstdio>
#include <cstdlib>
#include <optional>

#include <sys/stat.h>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "interpreter/write_line.h"
#include "language/eval.h"
#include "language/operands.h"
#include "language/pcode.h"
#include "language/variables.h"
#include "platform/text_file.h"

namespace {

struct channel_rec {
  text_reader in;            // the file of a channel opened for reading
  std::FILE* out = nullptr;  // the file of a channel opened for writing
  int mode = fopen_read;
  int eof = 0;                      // the end of the file has been met
  std::optional<std::string> line;  // what is left of the current line
  std::string token;                // the token read ahead ("" when none)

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

// The next line of the file replaces the channel's line; a line that cannot
// be read (no file, a file open for writing, the end) leaves an empty one.
void read_line(channel_rec& c, int n) {
  if (c.has_file() && c.mode != fopen_read)
    msg_printf("You cannot read from a file open for WRITe #%d %d \n", n, c.mode);
  std::string text;
  bool got = c.in.is_open() && c.in.read_piece(text, channel_line_max);
  if (!got || c.in.at_end()) c.eof = 1;
  c.line = got ? std::move(text) : std::string();
}

// Splits the first token off the channel's line; false when it holds none.
bool split_token(channel_rec& c, std::string& token) {
  const std::string& text = *c.line;
  size_t start = 0;
  while (start < text.size() && is_separator(text[start])) ++start;
  if (start == text.size()) return false;
  size_t end = start;
  while (end < text.size() && !is_separator(text[end])) ++end;
  token = text.substr(start, end - start);
  if (end == text.size())
    c.line.reset();
  else
    c.line = text.substr(end);
  return true;
}

std::string next_token(channel_rec& c, int n) {
  if (!c.line) read_line(c, n);
  std::string token;
  while (c.line) {
    if (split_token(c, token) && !starts_comment(token)) break;
    // A comment (or an empty line): the rest of the line goes with it.
    token.clear();
    c.line = std::string();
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
  c.line.reset();
  c.token.clear();
}

int free_channel() {
  for (int n = 0; n < channel_count; ++n)
    if (!channel_at(n).has_file()) return n;
  msg_printf("Fatal error, ran out of file handles, don't open so many\n");
  return 0;
}

// A name that exists must be a regular file: a FIFO would block the run and
// a device or a folder is no file for a channel.
bool open_for_writing(channel_rec& c, const std::string& name) {
  int error = 0;
  struct stat info {};
  if (stat(name.c_str(), &info) == 0 && !platform_regular_file(name, error)) return false;
  c.out = std::fopen(name.c_str(), "w");
  return c.out != nullptr;
}

// Opens name on channel n; the old file, line and token of the channel go first.
void open_on(int n, const std::string& name, int mode) {
  channel_rec& c = channel_at(n);
  drop_contents(c);
  c.mode = mode;
  bool opened = mode == fopen_write ? open_for_writing(c, name) : c.in.open(name);
  if (!opened) msg_printf("Can't open {%s}  \n", name.c_str());
  c.eof = 0;
  if (mode != fopen_write) c.token = next_token(c, n);
}

// ---- The list commands ----

void read_items(const int32_t* p, int& cp, int plen, bool whole_line) {
  if (cp >= plen) {
    msg_printf("FREAD requires at least two parameters\n");
    return;
  }
  int32_t marker = p[cp++];
  if (marker != pcode_list_item)
    msg_printf("FREAD, PCODE ERROR, %d  cp %d plen %d\n", marker, cp, plen);
  int n = channel_number(var_get(operand_code(p, cp, plen)));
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
  int n = free_channel();
  var_set(variable, n);
  open_on(n, name, mode);
  if (debug_on())
    msg_printf("Opened {%s} chan %d, access %d  vari %d \n", name.c_str(), n, mode, variable);
}

void channel_fclose(const int32_t* p, int& cp, int plen) {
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
