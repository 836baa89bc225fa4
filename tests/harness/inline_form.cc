/*
 * Runs one script twice, the second time with the debug answers put in front of its input, then
 * renders and compares the two figures.
 */
#include "harness/inline_form.h"

namespace {

// The /DEBUG prompt's answers: the debug bit of the inline form, no trace.
constexpr const char* inline_form_answers = "2048\n0\n";

bool is_eps(const std::string& name) {
  // The length test keeps the subtraction from wrapping; a bare ".eps" does not count.
  return name.size() > 4 && name.compare(name.size() - 4, 4, ".eps") == 0;
}

}  // namespace

inline_form_comparison compare_with_inline_form(const e2e_run& run, const std::string& output) {
  inline_form_comparison c;
  e2e_run written_inline = run;
  written_inline.args.insert(written_inline.args.begin(), "/DEBUG");
  written_inline.stdin_text = inline_form_answers + run.stdin_text;
  // A closed input would be read from /dev/null, and the answers would never arrive.
  written_inline.stdin_closed = false;
  c.compact = run_vux(run);
  c.written_inline = run_vux(written_inline);
  bool crop = is_eps(output);
  if (c.compact.has_file(output))
    c.compact_page = render_postscript_at(c.compact.dir / output, inline_form_dpi, crop);
  if (c.written_inline.has_file(output))
    c.inline_page = render_postscript_at(c.written_inline.dir / output, inline_form_dpi, crop);
  if (c.rendered()) c.difference = compare_renders(c.compact_page, c.inline_page);
  return c;
}
