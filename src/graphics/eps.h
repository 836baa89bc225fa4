// Placing an Encapsulated PostScript file into the figure: its lines are
// copied into the output inside a save/restore frame, scaled to a width.
#ifndef VUX_GRAPHICS_EPS_H
#define VUX_GRAPHICS_EPS_H

#include <string>

// Lines of an EPS file are scanned for the bounding box this many characters at a time.
constexpr size_t eps_scan_piece = 190;
// ...and copied into the output this many characters at a time.
constexpr size_t eps_copy_piece = 200;

// Bounding box of an EPS file in its own units, from its last "%%BoundingBox:"
// line; all zero when there is none or that line is malformed.
struct eps_box {
  double llx = 0, lly = 0, urx = 0, ury = 0;
};

// The box a "%%BoundingBox:" line gives (any other line, or a malformed one: zeros).
eps_box eps_parse_bounding_box(const std::string& line);

// Includes the EPS file name with its lower left corner at the current point,
// scaled to width cm (height is not used). A file that cannot be read, or whose
// bounding box is missing or empty, is reported and leaves the output unchanged.
// A device without PostScript gets the outline of the area instead.
void g_postscript(const std::string& name, double width, double height);

#endif
