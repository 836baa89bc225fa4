/*
 * Holds the single engine state with its reset, and filters repeated reports of characters without
 * a glyph by remembering those already met while the current line stays the same.
 */
#include "text/text_engine.h"

#include <algorithm>

#include "base/messages.h"

text_engine_state text_engine;

void text_engine_reset() { text_engine = text_engine_state{}; }

bool text_first_undrawable(char32_t code_point) {
  text_engine_state& e = text_engine;
  if (e.undrawable_line != msg_current_line()) {
    e.undrawable_line = msg_current_line();
    e.undrawable_count = 0;
  }
  auto seen = e.undrawable.begin() + static_cast<std::ptrdiff_t>(e.undrawable_count);
  if (std::find(e.undrawable.begin(), seen, code_point) != seen) return false;
  if (e.undrawable_count < e.undrawable.size()) e.undrawable[e.undrawable_count++] = code_point;
  return true;
}
