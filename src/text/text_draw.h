// Text drawing: a text is compiled, broken into lines and walked, first in
// measuring mode (only the ink box is collected) so that it can be justified,
// then drawn character by character with g_move and g_char. The graph, axis
// and key modules measure their labels with the same operations.
#ifndef VUX_TEXT_TEXT_DRAW_H
#define VUX_TEXT_TEXT_DRAW_H

#include <cstdint>
#include <string_view>

// Each blank line ("\n\n") of a text has its second line end made this
// character, a paragraph end.
constexpr char text_paragraph_char = '\xff';

// Compiles text in the graphics state's font and height, breaks it at width
// (0: at its line ends only) and walks it with text_draw, measuring while the
// engine's measuring flag is set. Afterwards the graphics state has the font
// and height the text ended with. A null or empty text does nothing.
void text_block(std::string_view text, double width);

// Walks length words of text p-code from the current point (from (0, 0) when
// measuring), extending the bounding box by each character's ink and each
// rule, and drawing them unless measuring; the pen's end is kept as the end point.
void text_draw(const int32_t* pcode, int length);

// Draws text at the current point justified by just against its ink box; the
// current point stays where it was and the bounding box takes in the ink.
void g_text(std::string_view text, double width, int just);

// The ink box of text relative to its start point (zeros without ink), kept
// for text_draw_measured; the bounding box is left as it was.
void text_measure(std::string_view text, double& xmin, double& xmax, double& ymax, double& ymin);

// Draws the text last measured at the current point, justified by just
// against its measured box; the current point stays where it was.
void text_draw_measured(int just);

// The advance of text: where its walk ends relative to its start. The
// bounding box is left as it was.
void text_width(std::string_view text, double& dx, double& dy);

// Moves (x, y) so that a box drawn from it is justified by just: bits 4-7
// horizontal, bits 0-3 vertical (0, 1, 2: left/bottom, centre, right/top);
// with any of bits 8-11 the baseline is kept.
void g_textjust(double& x, double& y, double xmin, double xmax, double ymax, double ymin, int just);

// Where the last walk of text_draw ended (XEND, YEND).
void text_end_point(double& x, double& y);

#endif
