// The font table: numbers 1 to 99 mapped to short names, metric files and
// vector files (read from "font.dat" on first need), and the metrics of each
// font (widths, boxes, ligatures, kerning), read on first selection and
// dropped again when memory runs short.
#ifndef VUX_TEXT_FONT_TABLE_H
#define VUX_TEXT_FONT_TABLE_H

#include <cstdint>
#include <string>
#include <string_view>

#include "base/memory.h"
#include "graphics/glyph_planes.h"
#include "language/hooks.h"

// Font numbers 0 to 99; 0 is never a font.
constexpr int font_table_size = 100;
// "font.dat" lines are read in pieces of this many characters.
constexpr size_t font_dat_line_max = 200;
// Short names are kept to this many characters.
constexpr size_t font_name_max = 30;
// cvtfont looks at this many characters of a name.
constexpr size_t cvtfont_name_max = 90;
// Below this many free bytes a font load first releases cached font data,
// and the release stops once more than this is free.
constexpr long long font_low_memory = 60000;
// With at least this many free bytes nothing is released.
constexpr long long font_enough_memory = 75001;

// Metric file layout: a 64-byte header, then 256 character metrics of 24
// bytes, then the ligature and kerning records.
constexpr int metric_header_size = 64;
constexpr int metric_char_count = 256;
constexpr int metric_char_size = 24;
constexpr int metric_kern_item_size = 8;

// Encodings 1 and 2 are PostScript fonts; the others are drawn from vectors.
constexpr int font_last_postscript_encoding = 2;
// Encodings the text engine tells apart (tools/README.md lists them all).
constexpr int font_encoding_standard = 1;     // a PostScript text font
constexpr int font_encoding_ps_specific = 2;  // Symbol, ZapfDingbats
constexpr int font_encoding_tex_text = 3;     // the TeX text layout: accents, dotless i
constexpr int font_encoding_math_symbols = 5;
constexpr int font_encoding_math_extension = 6;
constexpr int font_encoding_plotter = 7;
constexpr int font_encoding_marker = 8;
constexpr int font_encoding_tex_typewriter = 9;
constexpr int font_encoding_latin1 = 10;     // glyph plane 1 of a PostScript text font
constexpr int font_encoding_latin_ext = 11;  // glyph plane 2

// Glyph numbers: a code of the font's own encoding (0 to 255), or code +
// 256 x plane for a glyph of plane 1 or 2 of a PostScript text font
// (graphics/glyph_planes.h). A plane's metrics are read at its first use
// from "<stem>-latin1.fmt" or "<stem>-latinext.fmt", beside the font's own
// "<stem>.fmt"; a font without those files has no planes.
constexpr int font_glyph_count = glyph_plane_count * metric_char_count;
constexpr int font_glyph(int plane, int code) { return plane * metric_char_count + code; }
constexpr int font_glyph_plane(int glyph) { return glyph / metric_char_count; }

// One character's metrics, in units of the font size.
struct char_metric {
  float width = 0;
  float unused = 0;
  float x1 = 0, y1 = 0, x2 = 0, y2 = 0;
};
static_assert(sizeof(char_metric) == metric_char_size);

// The characters that can follow one character with a ligature or a kern.
struct lig_kern_entry {
  mem_vector<unsigned char> lig_chars;    // next characters forming a ligature
  mem_vector<unsigned char> lig_results;  // the code replacing each pair
  mem_vector<unsigned char> kern_chars;   // next characters with a kern
  mem_vector<float> kern_values;          // the kern of each, font-size units
};

// The metrics of glyph plane 1 or 2 of a font.
struct font_plane {
  mem_vector<char_metric> metric;      // 256 entries once read, else empty
  mem_vector<lig_kern_entry> ligkern;  // kerning within the plane
  bool looked_for = false;             // its file was looked for (it may be missing)
};

struct font_rec {
  std::string name;  // upper case, empty when "font.dat" has no line for the number
  std::string file_metric;
  std::string file_vector;
  std::string file_bitmap;             // screen font file: kept, used by nobody
  mem_vector<char_metric> metric;      // 256 entries once loaded, else empty
  mem_vector<lig_kern_entry> ligkern;  // 256 entries once loaded, else empty
  int encoding = 0;
  float space = 0, space_stretch = 0, space_shrink = 0;
  float slant = 0;
  float box[4] = {0, 0, 0, 0};
  font_plane planes[glyph_plane_count - 1];  // planes 1 and 2; dropped with the metrics

  bool loaded() const { return !metric.empty(); }
};

struct font_state {
  font_rec fonts[font_table_size];
  int font_max = 0;         // highest number read from "font.dat"; 0 until it was read
  bool table_read = false;  // "font.dat" was looked for (it may have been missing)
  int metric_reads = 0;     // metric files read, for the record
  int cvtfont_depth = 0;    // cvtfont calls evaluating an expression
};

extern font_state font_table;

// Test seam: what the font tables ask of the layers below them, replaceable so
// that tests can choose the answers; the program never changes it. Defaults:
// the platform's free-memory query and the expression compiler and evaluator.
struct font_test_seam_table {
  long long (*free_memory)();
  // Compiles and evaluates the expression of a font name that is one.
  double (*eval_text)(const std::string& expression);
};

extern font_test_seam_table font_test_seams;

// Back to the defaults (a test that changed the seam).
void font_test_seams_reset();

// Empties the table and frees every loaded font (tests, start of a run).
void font_reset();

// Reads "font.dat" into the table; reports a missing file and leaves the table empty.
void font_init();

// Makes the metrics of font n available (reading its metric file once);
// a missing file falls back to font 1's, and the run ends when that is missing too.
void font_load(int n);
// What choosing font n needs before any text: the number checked (and
// reported as font_load reports it) and the font table read. The metrics are
// read by the first operation that needs them, so a page without text reads
// no metric file.
void font_select(int n);
// Frees the metrics and ligature and kerning data of font n, if loaded.
void font_unload(int n);
// Releases the vector font buffer and then fonts from 99 down while memory is short.
void font_free_memory();
// Releases the vector font buffer and every font's metrics; installed as the
// allocator's release_cache hook, so any allocation may drop them: the
// operations below load a font again when they need it.
void font_release_cache();

// The short name of font n; empty for a number without a font.
std::string font_get_name(int n);
// Loads font n if needed and returns its encoding (0 without metrics).
int font_get_encoding(int n);
std::string font_get_vector_file(int n);
// The font record (read-only), the table read first; null for a number out of range.
const font_rec* font_record(int n);

// Whether font n (loaded if needed) has glyph plane 1 or 2; plane 0 is its own.
bool font_has_plane(int n, int plane);

// The box of glyph c of font n (loaded if needed); zeros without metrics.
void font_char_bbox(int n, int c, double& x1, double& y1, double& x2, double& y2);
// The advance width of glyph c of font n (loaded if needed); 0 without metrics.
double font_char_width(int n, int c);
// When c followed by next forms a ligature in font n, c becomes the ligature:
// true. Only the font's own codes form ligatures.
bool font_lig(int n, int& c, int next);
// k becomes the kern between glyphs c and next in font n, 0 when there is
// none. The codes below 128 are in every plane, so they kern with the glyphs
// of any plane.
void font_kern(int n, int c, int next, double& k);

// Gives font n the vector file of font 1 (its own is missing).
void font_replace_vector(int n);
// PLOTTER: fonts 1 to 8 are unloaded and, with 82 to 85, drawn from "plsr.fve"
// with the metrics of "plsr.fmt".
void font_use_plotter();

// The number of the font called name (case-insensitive); a name in quotes or
// with "$" is evaluated as an expression. An unknown name is reported with the
// list of fonts and gives 1.
int cvtfont(std::string_view name);

// The compile-time operand of a font name token: a font number, or for a name
// that is an expression the text cvtfont(token). Looks the name up as cvtfont
// does; an unknown name is reported and gives font 1.
font_operand cvtfont_compile(const std::string& token);

// TeX keeps a glyph at code 0, which a metric or vector file cannot hold; the
// font data carry it at another code of the same font. The text engine maps
// TeX codes through this table.
struct tex_code_move {
  const char* font;   // short name
  const char* glyph;  // what the glyph is
  int tex_code;
  int code;
};
constexpr tex_code_move tex_code_moves[] = {
    {"TEXCMR", "Gamma", 0, 128},  {"TEXCMIT", "Gamma", 0, 128},      {"TEXCMB", "Gamma", 0, 128},
    {"TEXCMSS", "Gamma", 0, 128}, {"TEXCMTT", "Gamma", 0, 128},      {"TEXMI", "Gamma", 0, 128},
    {"TEXSY", "minus", 0, 128},   {"TEXEX", "parenleftbig", 0, 128},
};
// The code of TeX character tex_code in the font called font_name.
int font_tex_code(const std::string& font_name, int tex_code);

#endif
