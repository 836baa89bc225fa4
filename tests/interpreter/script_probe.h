// Helpers for scripts that report values through the PostScript text: a line
// "amove v 9" writes "v 9 m", so the x of every move to y = 9 is one value.
#ifndef VUX_TESTS_INTERPRETER_SCRIPT_PROBE_H
#define VUX_TESTS_INTERPRETER_SCRIPT_PROBE_H

#include <string>
#include <utility>
#include <vector>

#include "harness/e2e.h"

// Runs "size 10 12" and then body as fig.vux; stdin answers the question
// that follows compile-time messages (none: standard input closed).
e2e_result run_body(const std::string& body, const std::string& answer = "");

// The x of each move to y = 9 in the output, as written ("1", "0.25", ...).
std::vector<std::string> probes(const e2e_result& r);

// What the run printed, without the line that names the output file.
std::string messages(const e2e_result& r);

// The points of the moves and lines ("x y m", "x y l") that the PostScript
// text ps writes after the first occurrence of from, up to the next stroke.
std::vector<std::pair<double, double>> path_points(const std::string& ps, const std::string& from);

#endif
