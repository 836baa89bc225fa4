// Glue setting and line breaking of text p-code: the line breaker walks a
// compiled text once, breaks it first-fit at the last glue before a character
// that overflows the width (and at every forced line end and paragraph end),
// sets the glue of each finished line and rewrites the p-code in place, so
// that each break becomes a move back to the left margin and down to the
// next baseline.
#ifndef VUX_TEXT_TEXT_WRAP_H
#define VUX_TEXT_TEXT_WRAP_H

#include <cstdint>

// Sets the glue items among count words of items so that a line of the given
// natural width, stretch and shrink fills width; a line needing more than its
// whole stretch (or shrink) keeps its natural width. setto is the width the
// line then has. Unknown item codes are reported and stepped over by one word.
void set_glue(int32_t* items, int count, double natural, double width, double stretch,
              double shrink, double& setto);

// Breaks length words of pcode into lines no wider than width (cm) and
// rewrites them in place. Size items set the graphics state's height as they
// are met. Unknown item codes are reported and stepped over by one word.
void text_wrap(int32_t* pcode, int length, double width);

#endif
