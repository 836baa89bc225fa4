// Axes of a graph: the axis line, ticks and subticks, labels and the title.
// The places and label texts are computed apart from the drawing so that
// they can be checked on their own.
#ifndef VUX_GRAPH_GRAPH_AXIS_H
#define VUX_GRAPH_GRAPH_AXIS_H

#include <string>

struct axis_rec;

// Tick intervals one linear axis takes; a finer DTICKS or NTICKS is refused.
constexpr int max_tick_intervals = 90;
// Subtick intervals one linear axis takes; finer subticks fall back to ticks.
constexpr int max_subtick_intervals = 2000;
// Characters of a formatted label.
constexpr size_t max_label_chars = 19;

// Draws one axis with its origin at the current point. The caller has set
// its length, its base height and its range (min, max). Places and label
// texts the script did not give are computed and kept in the record.
void draw_axis(axis_rec& axis);

// The linear tick rule: s = 0 chooses a step of 1, 2 or 5 times a power of
// ten for the range; first and last are the multiples of s just inside
// [min, max] (ends within 1/1000 of the range count as on a multiple). A
// range of 0 is reported ("Axis range error ...") and max becomes min + 10.
void tick_step(double& s, double& min, double& max, double& first, double& last);

// The logarithmic range rule: first is the multiple of min's decade unit at
// or just above min, last the multiple of max's decade unit at or below max.
// A min of 0 or below is reported and becomes 1; a max of 0 or below, 10.
void log_range(double& min, double& max, double& first, double& last);

// log10 v lies within 0.001 of a whole number.
bool is_decade(double v);

// Fills the places of an axis that has none (logarithmic: by density of the
// decades; linear: every step s from first to last) and gives the tick
// distance s (0 on a logarithmic axis). The range is checked as tick_step
// and log_range check it. False after "Too many places": the axis stops.
bool axis_places(axis_rec& axis, double& s);

// The label of a linear axis value with tick distance s: DPOINTS decimals,
// or "%f" tidied of trailing zeros (one decimal kept when s is not whole),
// or "%e" tidied of the zeros before the exponent. At most 19 characters.
std::string linear_label(double v, double s, int dpoints);

// The label of a logarithmic place: "10\sup {n}" at a decade; between
// decades, when few decades are shown, the leading digit at 0.7 × height;
// otherwise empty.
std::string log_label(double t, bool few_decades, double height);

// Fills the names of an axis that has none from its places, as owned texts.
void axis_label_texts(axis_rec& axis, double s, double height);

#endif
