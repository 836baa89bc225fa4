// The PostScript text of one marker, shared by the unit and end-to-end tests.
#pragma once

#include <string>

// Character 4 of VUXMARK (a filled circle) at height 0.21 for a marker at
// (2, 3), the first on its page: the character's procedure (a circle of
// radius 500 design units about (500, 500), filled) and the marker's (the
// character drawn half a character size down and left of the point, which
// stays), then the call with the character size.
inline const std::string fcircle_procedures =
    "/G1 {gsave currentpoint translate 1000 div dup scale newpath \n"
    "1000 500 moveto \n"
    "1000 776 776 1000 500 1000 curveto \n"
    "224 1000 0 776 0 500 curveto \n"
    "0 224 224 0 500 0 curveto \n"
    "776 0 1000 224 1000 500 curveto \n"
    "closepath \n"
    "fill \n"
    "grestore} bind def \n"
    "/M2 {gsave dup -0.5 mul 1 index -0.5 mul rmoveto G1 grestore} bind def \n";
inline const std::string fcircle_call = "0.21 M2 \n";
inline const std::string fcircle_at_2_3 = fcircle_procedures + fcircle_call;

// The same marker written inline (the debug bit for it): drawn from
// (1.895, 2.895); the current point ends back at (2, 3).
inline const std::string fcircle_at_2_3_inline =
    "1.895 2.895 m \n"
    "1 setlinejoin \n"
    " newpath 2.105 3 moveto \n"
    "2.105 3.05796 2.05796 3.105 2 3.105 curveto \n"
    "1.94204 3.105 1.895 3.05796 1.895 3 curveto \n"
    "1.895 2.94204 1.94204 2.895 2 2.895 curveto \n"
    "2.05796 2.895 2.105 2.94204 2.105 3 curveto \n"
    "closepath \n"
    "gsave \n0 0 0 setrgbcolor \nfill \n0 0 0 setrgbcolor \ngrestore \n"
    "0 setlinejoin \n0.02 setlinewidth \n0 0 0 setrgbcolor \n"
    "1.895 2.895 m \n"
    "2 3 m \n";
