// Glue setting and line breaking of text p-code: the line breaker walks a
// compiled text once, breaks it first-fit at the last glue before a character
// that overflows the width (and at every forced line end and paragraph end),
// sets the glue of each finished line and rewrites the p-code in place, so
// that each break becomes a move back to the left margin and down to the
// next baseline.
#ifndef VUX_TEXT_TEXT_WRAP_H
#define VUX_TEXT_TEXT_WRAP_H

#include <cstdint>

// Width of a text without one: only forced breaks occur, and no line has a
// margin to reach. A wider width counts as none too.
constexpr double text_unbounded_width = 400;

// Sets the glue items among count words of items so that a line of the given
// natural width, stretch and shrink fills width; a line needing more than its
// whole stretch (or shrink) keeps its natural width. setto is the width the
// line then has. Unknown item codes are reported and stepped over by one word.
void set_glue(int32_t* items, int count, double natural, double width, double stretch,
              double shrink, double& setto);

// Breaks length words of pcode into lines no wider than width (cm) and
// rewrites them in place. Below text_unbounded_width the width is a margin
// set as TeX sets a paragraph: a line that ends the paragraph (at a paragraph
// end, a forced line end or the end of the text) keeps its natural glue, and
// fill glue (\hfill: no natural width, only stretch) takes all the room a
// line has left, whatever its stretch. Each line is one skip below the line
// before unless the ink of the two would come closer than the least gap;
// then that line alone moves down. Size items set the graphics state's height
// as they are met. Unknown item codes are reported and stepped over by one word.
void text_wrap(int32_t* pcode, int length, double width);

#endif
