// The text engine's state: the current font and size of the text being
// compiled, the layout parameters that primitives change, the p-code of the
// last compiled text, and what the renderer measured. One instance for the run.
#ifndef VUX_TEXT_TEXT_ENGINE_H
#define VUX_TEXT_TEXT_ENGINE_H

#include <array>
#include <cstdint>
#include <deque>
#include <string>
#include <vector>

// Words of p-code the engine's buffer holds for one text.
constexpr int text_pcode_max = 5000;
// Characters without a glyph remembered per line, so that each is reported
// once however often its text is compiled (measured, then drawn); past
// these, every other one is reported each time.
constexpr size_t text_undrawable_max = 16;

struct text_engine_state {
  // ---- The compiler's ----
  int p_fnt = 0;               // current font number
  double p_hei = 0;            // current text size, cm
  double line_skip = 1;        // factor of the size between lines; 1 at each text
  double par_skip = 2.5;       // factor of the size between paragraphs; 2.5 at each text
  double line_gap = 0;         // least extra gap between lines; persists
  double stretch = 1.0;        // factor of interword stretch; persists
  double math_hei = 0;         // the graphics state's height at the start of the text
  std::vector<int32_t> pcode;  // the last compiled text, at most text_pcode_max words

  // ---- The renderer's ----
  bool measuring = false;  // text_draw collects the ink box and outputs nothing
  double box_xmin = 0, box_xmax = 0, box_ymax = 0, box_ymin = 0;  // last measured
  double end_x = 0, end_y = 0;                                    // where the last walk ended
  std::string block_source;    // the text being set, blank lines marked as paragraph ends
  std::string block_expanded;  // that text after macro expansion

  // ---- Scratch of super- and subscripts ----
  // One entry per nesting depth, kept from text to text so that a script
  // allocates nothing once its sizes have been met; a deque, since an inner
  // script adds entries while the outer ones are in use.
  std::deque<std::vector<int32_t>> script_items;
  std::deque<std::string> script_texts;
  std::string expand_replacement;  // a macro's replacement, built by the expander
  size_t script_items_depth = 0;
  size_t script_texts_depth = 0;

  // ---- Characters reported as having no glyph ----
  int undrawable_line = -1;  // the line they were reported on
  std::array<char32_t, text_undrawable_max> undrawable{};
  size_t undrawable_count = 0;
};

extern text_engine_state text_engine;

// Back to the state before the first text (start of the program; tests).
void text_engine_reset();

// True the first time code_point is met without a glyph on the line being
// run: the caller reports it.
bool text_first_undrawable(char32_t code_point);

#endif
