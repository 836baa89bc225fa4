// The text compiler's vocabulary: character categories and values, active
// characters, macros and math characters (hash tables of 101 lists), math
// families and the group stack, with "inittex.ini" that saves and restores
// them. One instance for the run.
#ifndef VUX_TEXT_TEXT_TABLES_H
#define VUX_TEXT_TEXT_TABLES_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

// Character categories.
enum text_category : uint8_t {
  tcat_invalid = 0,
  tcat_letter = 1,  // takes part in ligatures and kerning
  tcat_space = 2,   // interword glue; a run gives one glue
  tcat_ignored3 = 3,
  tcat_ignored4 = 4,
  tcat_line_end = 5,    // forced line break
  tcat_escape = 6,      // starts a control sequence
  tcat_begin = 7,       // begin group
  tcat_end = 8,         // end group
  tcat_ignored9 = 9,    // ignored, but ends a run of spaces
  tcat_other = 10,      // other character: like a letter
  tcat_paragraph = 11,  // paragraph end
};
constexpr int text_category_max = 11;

constexpr int text_char_count = 256;
// Lists of the macro and math character tables.
constexpr int text_hash_size = 101;
// Math families, each with fonts and size factors for these styles.
constexpr int text_families = 16;
constexpr int text_styles = 4;
// Saved (size, font) pairs of open groups.
constexpr int text_group_max = 9;
// Macro parameters #1 to #8.
constexpr int text_macro_params_max = 8;
// Names and macro bodies read from "inittex.ini" are kept to this many
// characters (they were read into 80-byte buffers).
constexpr size_t text_ini_string_max = 79;
// Ends the macro and the math character records of "inittex.ini".
constexpr int text_ini_end_mark = 4095;
// Bytes of the \mathcode table that "inittex.ini" keeps (its first 128 entries).
constexpr int text_ini_mathcode_bytes = 256;

struct text_macro {
  std::string name;
  std::string body;
  int params = 0;  // 0 to 8
};

struct text_mathchar {
  std::string name;
  int code = 0;  // bits 0-7 character, 8-11 family; 0x1000-0x1fff large operators
};

struct text_group {
  double size = 0;
  int font = 0;
};

struct text_tables_state {
  bool initialised = false;  // text_init has run
  uint8_t category[text_char_count] = {};
  uint16_t value[text_char_count] = {};                  // low byte is set in the font
  uint16_t mathcode[text_char_count] = {};               // \mathcode and \delcode; read by nobody
  std::string active[text_char_count];                   // empty: not active
  std::vector<text_macro> macros[text_hash_size];        // head of a list first
  std::vector<text_mathchar> mathchars[text_hash_size];  // head of a list first
  int family_font[text_families * text_styles] = {};     // family x 4 + style
  double family_size[text_families * text_styles] = {};
  text_group groups[text_group_max];
  int group_depth = 0;    // carries over from one text to the next
  int group_refused = 0;  // open groups refused past the depth; their ends restore nothing
};

extern text_tables_state text_tables;

// Back to the state before the first text: nothing built, "^" and "_" active.
void text_tables_reset();
// Clears the active characters 1 to 254; "^" becomes "\sup " and "_" "\sub ".
void text_active_reset();

// Categories and values as a run starts them: every code "other", letters,
// spaces, escape, braces and the paragraph end; each value the code itself.
void text_default_categories();

// The bucket of a name: h = h x 31 + c over its bytes in 16-bit unsigned
// arithmetic, taken mod 101.
uint16_t text_hash(std::string_view name);
int text_bucket(std::string_view name);

// The macro called name, or null.
const text_macro* text_find_macro(std::string_view name);
// Defines a macro at the head of its list, or replaces the body of an existing one.
void text_add_macro(std::string_view name, std::string_view body, int params);
// The math code of name, or -1.
int text_find_mathchar(std::string_view name);
// Defines a math character at the head of its list, or replaces its code.
void text_add_mathchar(std::string_view name, int code);

// Math family f (above 15 or negative: family 1) gets font and size factor for style.
void text_set_family(int family, int style, int font, double size);

// Writes the tables as "inittex.ini" at path, through a temporary file renamed
// over it when complete; false (with the message and the system's reason,
// counted as an output that failed) when it cannot be written, the old file
// then left as it was.
bool text_ini_write(const std::string& path);
// Reads "inittex.ini" at path into the tables; false (with the message) when it
// cannot be opened. A damaged file is reported and read as far as it is sound.
bool text_ini_read(const std::string& path);
// The full name of "inittex.ini" in the program's exe directory.
std::string text_ini_path();

#endif
