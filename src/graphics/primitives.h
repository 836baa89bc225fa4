// Drawing from the current point: moves, lines, arcs, curves, boxes, circles
// and the path mode in which primitives build one path to stroke, fill or clip.
#ifndef VUX_GRAPHICS_PRIMITIVES_H
#define VUX_GRAPHICS_PRIMITIVES_H

// Fonts of the encodings above this are drawn from their vectors.
constexpr int last_postscript_encoding = 2;

// Moves the current point; strokes a pending line first.
void g_move(double x, double y);
void g_rmove(double dx, double dy);
// Lines from the current point; consecutive lines form one device path.
void g_line(double x, double y);
void g_rline(double dx, double dy);
// Closes the subpath; in immediate mode by a line to its start and a stroke.
void g_closepath();
void g_reverse();
void g_newpath();
// Enters (1) or leaves (0) path mode; the same mode again does nothing.
void g_set_path(int onoff);
void g_get_path(int& onoff);
// What PostScript arcto draws; the current point becomes (x2, y2).
void g_arcto(double x1, double y1, double x2, double y2, double r);
// Arc about (cx, cy) from a1 to a2 degrees, counter-clockwise (g_narc: clockwise).
// In immediate mode it is stroked and the current point ends at the centre.
void g_arc(double r, double a1, double a2, double cx, double cy);
void g_narc(double r, double a1, double a2, double cx, double cy);
// Curve from the current point with control points 1 and 2 to point 3.
void g_bezier(double x1, double y1, double x2, double y2, double x3, double y3);
// Rectangles; the current point is moved back afterwards, the bounds unchanged.
void g_box_stroke(double x1, double y1, double x2, double y2);
void g_box_fill(double x1, double y1, double x2, double y2);
// Circles about the current point; the bounds take the enclosing square.
void g_circle_stroke(double r);
void g_circle_fill(double r);
void g_stroke();
void g_fill();
void g_clip();
void g_beginclip();
void g_endclip();
// Strokes a pending line; afterwards no line is pending.
void g_flush();
// One character at the current point; the current point does not move.
void g_char(int font, int ch);
// Shifts the rectangle by the justification code: bits 4-7 horizontal,
// bits 0-3 vertical (0 left/bottom, 1 centre, 2 right/top).
void g_dojust(double& x1, double& y1, double& x2, double& y2, int just);

#endif
