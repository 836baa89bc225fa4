// The glyph planes of the PostScript text fonts. A font's own (standard)
// encoding is plane 0; planes 1 and 2 are the same font re-encoded, each with
// the ASCII characters at their codes and the Latin glyphs the standard
// encoding lacks above 127: plane 1 the Latin-1 Supplement at its own code
// points and a few symbols, plane 2 Latin Extended-A (code point - 128).
// tools/mkfonts.py reads the table in glyph_planes.cc to write the metrics of
// the planes, so the device, the text engine and the font data agree.
#ifndef VUX_GRAPHICS_GLYPH_PLANES_H
#define VUX_GRAPHICS_GLYPH_PLANES_H

#include <string_view>

constexpr int glyph_plane_count = 3;
// Codes of a plane at and above this are its own; below, the standard ones.
constexpr int glyph_plane_first_own = 128;

struct glyph_plane_entry {
  char32_t code_point;
  int plane;  // 0 the font's own encoding, 1 or 2 a re-encoding
  int code;
  std::string_view name;  // the PostScript glyph name
};

// The glyph of a PostScript text font that shows code_point, or null.
const glyph_plane_entry* glyph_plane_find(char32_t code_point);

// The PostScript glyph name at code (128 to 255) of plane 1 or 2, ".notdef"
// where the plane has none; below 128 a plane has the standard encoding's.
std::string_view glyph_plane_name(int plane, int code);

// Added to a font's PostScript name to name its re-encoding as plane 1 or 2.
std::string_view glyph_plane_font_suffix(int plane);
// The PostScript name of the encoding vector of plane 1 or 2.
std::string_view glyph_plane_encoding(int plane);

#endif
