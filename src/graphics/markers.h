// Drawing markers: a font marker draws one character of its font centred on
// the current point; a subroutine marker calls a script subroutine with the
// size and a value. The names and numbers live in language/marker_table.h.
#ifndef VUX_GRAPHICS_MARKERS_H
#define VUX_GRAPHICS_MARKERS_H

// g_marker_value (n, size, 1).
void g_marker(int n, double size);
// Draws marker n at the current point, size in cm; value goes to subroutine
// markers. The current point and the text height are as before. A missing
// subroutine or an invalid number is reported and nothing is drawn.
void g_marker_value(int n, double size, double value);

#endif
