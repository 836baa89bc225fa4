// The PostScript text of one marker, shared by the unit and end-to-end tests.
#pragma once

#include <string>

// Character 4 of VUXMARK (a filled circle) at height 0.21, drawn from
// (1.895, 2.895) for a marker at (2, 3); the current point ends back at (2, 3).
inline const std::string fcircle_at_2_3 =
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
