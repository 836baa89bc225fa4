/*
 * Keeps the text compiler's lookup tables and saves them to, or restores them from, a
 * little-endian binary file. Macros and math characters sit in lists picked by a hash of the name;
 * a lookup scans from the head, where new definitions go, and a redefinition changes its entry in
 * place. Writer and reader must agree on one field order: family fonts, family sizes, math codes,
 * macro records, math character records, active strings. Categories, values and the group stack
 * are not in the file, so a read leaves them alone.
 */
#include "text/text_tables.h"

#include <unistd.h>

#include <bit>
#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/messages.h"
#include "base/settings.h"
#include "platform/output_file.h"
#include "text/binary_file.h"

namespace {

void clear_active(text_tables_state& t) {
  for (int c = 1; c < text_char_count - 1; ++c) t.active[c].clear();
  t.active['^'] = "\\sup ";
  t.active['_'] = "\\sub ";
}

text_tables_state initial_tables() {
  text_tables_state t;
  // The struct zero-fills the factors, so each starts at the neutral 1 until text_set_family or a
  // read replaces it.
  for (double& size : t.family_size) size = 1.0;
  clear_active(t);
  return t;
}

// The system's reason for a failed write of "inittex.ini", with its name.
void report_reason(int error, const std::string& path) { msg_reason(error, " {" + path + "}"); }

// ---- Little-endian fields of "inittex.ini" ----

struct ini_writer {
  std::vector<unsigned char> bytes;

  void int16(int value) {
    auto v = static_cast<uint16_t>(value);
    bytes.push_back(static_cast<unsigned char>(v & 0xff));
    bytes.push_back(static_cast<unsigned char>(v >> 8));
  }
  void float64(double value) {
    auto v = std::bit_cast<uint64_t>(value);
    for (int i = 0; i < 8; ++i) bytes.push_back(static_cast<unsigned char>((v >> (8 * i)) & 0xff));
  }
  // A 16-bit length and the bytes; length 0 is an absent string.
  void string(std::string_view text) {
    // Longer text is cut to 32767 bytes, the largest length that is still non-negative as a signed
    // 16-bit number; the reader takes a negative length as damage.
    size_t n = text.size() > 0x7fff ? 0x7fff : text.size();
    int16(static_cast<int>(n));
    bytes.insert(bytes.end(), text.begin(), text.begin() + static_cast<std::ptrdiff_t>(n));
  }
};

struct ini_reader {
  binary_cursor in;
  bool cut = false;  // a string was longer than the reader keeps

  int int16() { return in.int16(); }
  double float64() {
    if (!in.take(8)) return 0;
    uint64_t v = 0;
    // take has already moved pos past the eight bytes, so they are fetched from pos - 8 on, the
    // highest first, each shift making room for the next lower one.
    for (int i = 7; i >= 0; --i) v = (v << 8) | in.bytes[in.pos - 8 + static_cast<size_t>(i)];
    return std::bit_cast<double>(v);
  }
  // A string of at most limit characters; the bytes past it are stepped over.
  std::string string(size_t limit) {
    int n = in.int16();
    if (n < 0 || !in.take(static_cast<size_t>(n))) {
      in.bad = true;
      return {};
    }
    size_t length = static_cast<size_t>(n);
    const char* start = reinterpret_cast<const char*>(in.bytes.data() + in.pos - length);
    // pos is already past the whole string, so the cut shortens only the returned copy and the
    // next field is still read from its right place.
    if (length > limit) {
      cut = true;
      length = limit;
    }
    return std::string(start, length);
  }
};

// The result points into a list's vector: adding an entry to that list can move the others and
// leave the pointer dangling.
template <typename Entry>
const Entry* find_in(const std::vector<Entry>* table, std::string_view name) {
  for (const Entry& entry : table[text_bucket(name)])
    if (entry.name == name) return &entry;
  return nullptr;
}

// Each list goes out head first under its bucket number. Buckets stop at 100, so the end mark 4095
// can't be taken for one.
void write_records(ini_writer& out) {
  for (int b = 0; b < text_hash_size; ++b)
    for (const text_macro& m : text_tables.macros[b]) {
      out.int16(b);
      out.int16(m.params);
      out.string(m.name);
      out.string(m.body);
    }
  out.int16(text_ini_end_mark);
  for (int b = 0; b < text_hash_size; ++b)
    for (const text_mathchar& m : text_tables.mathchars[b]) {
      out.int16(b);
      out.int16(m.code);
      out.string(m.name);
    }
  out.int16(text_ini_end_mark);
}

// Records go to the end of their list, so a list reads back in the order it was written.
bool read_records(ini_reader& in) {
  for (;;) {
    int bucket = in.int16();
    // Tested before the value is used, so that a failed read can't pass for a bucket or an end
    // mark. Records added before a failure stay in the tables.
    if (in.in.bad) return false;
    if (bucket == text_ini_end_mark) break;
    if (bucket < 0 || bucket >= text_hash_size) return false;
    text_macro m;
    m.params = in.int16();
    m.name = in.string(text_ini_string_max);
    m.body = in.string(text_ini_string_max);
    if (in.in.bad || m.params < 0 || m.params > text_macro_params_max) return false;
    // A name cut by the reader hashes elsewhere: its list is found from the name.
    text_tables.macros[text_bucket(m.name)].push_back(std::move(m));
  }
  for (;;) {
    int bucket = in.int16();
    if (in.in.bad) return false;
    if (bucket == text_ini_end_mark) break;
    if (bucket < 0 || bucket >= text_hash_size) return false;
    text_mathchar m;
    // The cast keeps the code within 0 to 65535, so a code that is found never equals the -1 with
    // which text_find_mathchar reports a missing name.
    m.code = static_cast<uint16_t>(in.int16());
    m.name = in.string(text_ini_string_max);
    if (in.in.bad) return false;
    text_tables.mathchars[text_bucket(m.name)].push_back(std::move(m));
  }
  return true;
}

}  // namespace

text_tables_state text_tables = initial_tables();

void text_tables_reset() { text_tables = initial_tables(); }

void text_active_reset() { clear_active(text_tables); }

void text_default_categories() {
  for (int c = 0; c < text_char_count; ++c) {
    text_tables.category[c] = tcat_other;
    text_tables.value[c] = static_cast<uint16_t>(c);
  }
  for (int c = 'A'; c <= 'Z'; ++c) text_tables.category[c] = tcat_letter;
  for (int c = 'a'; c <= 'z'; ++c) text_tables.category[c] = tcat_letter;
  for (int c : {0, int{' '}, int{'\t'}, int{'\n'}}) text_tables.category[c] = tcat_space;
  text_tables.category['\\'] = tcat_escape;
  text_tables.category['{'] = tcat_begin;
  text_tables.category['}'] = tcat_end;
  // The code of text_paragraph_char, which stands for the second line end of a blank line.
  text_tables.category[255] = tcat_paragraph;
}

uint16_t text_hash(std::string_view name) {
  uint16_t h = 0;
  // The unsigned char cast gives bytes above 127 the same hash whether or not char is signed. For
  // "ab", 97 x 31 + 98 = 3105, which text_bucket reduces mod 101 to 75.
  for (char c : name) h = static_cast<uint16_t>(h * 31u + static_cast<unsigned char>(c));
  return h;
}

int text_bucket(std::string_view name) { return text_hash(name) % text_hash_size; }

const text_macro* text_find_macro(std::string_view name) {
  return find_in(text_tables.macros, name);
}

void text_add_macro(std::string_view name, std::string_view body, int params) {
  auto& list = text_tables.macros[text_bucket(name)];
  for (text_macro& m : list)
    if (m.name == name) {
      m.body = body;
      m.params = params;
      return;
    }
  list.insert(list.begin(), text_macro{std::string(name), std::string(body), params});
}

int text_find_mathchar(std::string_view name) {
  const text_mathchar* m = find_in(text_tables.mathchars, name);
  return m ? m->code : -1;
}

void text_add_mathchar(std::string_view name, int code) {
  auto& list = text_tables.mathchars[text_bucket(name)];
  for (text_mathchar& m : list)
    if (m.name == name) {
      m.code = code & 0xffff;
      return;
    }
  list.insert(list.begin(), text_mathchar{std::string(name), code & 0xffff});
}

void text_set_family(int family, int style, int font, double size) {
  if (family < 0 || family >= text_families) family = 1;
  // Four styles lie side by side per family: family 2, style 1 is slot 9, and family 20, taken as
  // 1, has style 1 in slot 5. Callers must keep style within 0 to 3.
  size_t slot = static_cast<size_t>(family * text_styles + style);
  text_tables.family_font[slot] = font;
  text_tables.family_size[slot] = size;
}

std::string text_ini_path() { return exe_path("inittex.ini"); }

bool text_ini_write(const std::string& path) {
  int fd = output_begin(output_slot::tables, path);
  if (fd < 0) {
    // Saved at once, since printing the message may itself change errno.
    int error = errno;
    msg_printf("Could not open inittex.ini file \n");
    report_reason(error, path);
    return false;
  }
  ini_writer out;
  for (int font : text_tables.family_font) out.int16(font);
  for (double size : text_tables.family_size) out.float64(size);
  for (int i = 0; i < text_ini_mathcode_bytes / 2; ++i) out.int16(text_tables.mathcode[i]);
  write_records(out);
  for (const std::string& text : text_tables.active) out.string(text);
  std::string_view bytes(reinterpret_cast<const char*>(out.bytes.data()), out.bytes.size());
  bool ok = output_write_all(fd, bytes);
  int error = errno;
  // The file is closed whatever the write did, but a failing close supplies the error only if the
  // write succeeded; otherwise the first cause is kept.
  if (close(fd) != 0 && ok) {
    ok = false;
    error = errno;
  }
  // The old file stays whole until the new one is complete.
  if (!ok) output_abandon(output_slot::tables);
  if (ok && !output_commit(output_slot::tables)) {
    ok = false;
    error = errno;
  }
  if (!ok) {
    msg_printf("Could not write inittex.ini file \n");
    report_reason(error, output_target(output_slot::tables));
  }
  return ok;
}

bool text_ini_read(const std::string& path) {
  std::vector<unsigned char> bytes;
  if (!binary_read_all(path, bytes)) {
    msg_printf("Could not open inittex.ini file \n");
    return false;
  }
  ini_reader in{binary_cursor{bytes}};
  for (int& font : text_tables.family_font) font = in.int16();
  for (double& size : text_tables.family_size) size = in.float64();
  for (int i = 0; i < text_ini_mathcode_bytes / 2; ++i)
    text_tables.mathcode[i] = static_cast<uint16_t>(in.int16());
  // Damage in the fixed-size part skips the records, and damage in the records skips the active
  // strings, as their start is then unknown.
  bool sound = !in.in.bad && read_records(in);
  for (int c = 0; sound && c < text_char_count; ++c) {
    // No string can be longer than the file, so this limit never cuts one, unlike the limit for
    // names and macro bodies.
    std::string text = in.string(bytes.size());
    if (in.in.bad)
      sound = false;
    else
      text_tables.active[c] = std::move(text);
  }
  if (!sound) msg_printf("Damaged inittex.ini file, read in part \n");
  if (in.cut)
    msg_printf("Names and macros in inittex.ini cut to %d characters \n",
               static_cast<int>(text_ini_string_max));
  return true;
}
