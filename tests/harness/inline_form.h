// The two forms of a figure's markers and vector characters: calls of
// procedures defined once a page (as the program writes them) and the full
// PostScript at each use (the debug bit for it). Both pages must look the
// same: this runs a script both ways and compares their renders.
#ifndef VUX_TESTS_HARNESS_INLINE_FORM_H
#define VUX_TESTS_HARNESS_INLINE_FORM_H

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

// Renders are compared at this resolution.
constexpr int inline_form_dpi = 300;

struct inline_form_comparison {
  e2e_result compact, written_inline;
  rendered_page compact_page, inline_page;
  render_difference difference;
  // Both runs wrote the figure and Ghostscript rendered both without an error.
  bool rendered() const { return compact_page.ok && inline_page.ok; }
};

// Runs run as it is and with the inline form asked for (its standard input
// then starts with the answers to the /DEBUG prompt), renders the figure
// `output` of each and compares them.
inline_form_comparison compare_with_inline_form(const e2e_run& run, const std::string& output);

#endif
