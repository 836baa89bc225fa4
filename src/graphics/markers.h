// Drawing markers: a font marker draws one character of its font centred on
// the current point; a subroutine marker calls a script subroutine with the
// size and a value. The names and numbers live in graphics/marker_table.h.
#ifndef VUX_GRAPHICS_MARKERS_H
#define VUX_GRAPHICS_MARKERS_H

#include <cstdint>

// g_marker_value (n, size, 1).
void g_marker(int n, double size);
// Draws marker n at the current point, size in cm; value goes to subroutine
// markers. The current point and the text height are as before. A missing
// subroutine or an invalid number is reported and nothing is drawn.
void g_marker_value(int n, double size, double value);

// The MARKER command: the marker operand (number in its low 16 bits), then a
// zero word or a scale; draws at scale (1 when absent) times the text height.
// cp moves past the operands; plen is the length of the line's p-code.
void do_marker(const int32_t* pcode, int& cp, int plen);

#endif
