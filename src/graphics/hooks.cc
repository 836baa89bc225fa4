#include "graphics/hooks.h"

namespace {

void no_font_load(int) {}
void no_free_memory() {}
void no_active_reset() {}
// 0 is within last_postscript_encoding, so g_char tries a PostScript font first.
int plain_encoding(int) { return 0; }
std::string no_name(int) { return {}; }
int no_vector_char(int, int) { return 0; }
glyph_shape* no_vector_shape(int, int) { return nullptr; }

}  // namespace

// A constant, so graphics_hooks is filled before any dynamic initializer runs.
constexpr graphics_hook_table graphics_hook_defaults = {
    .font_load = no_font_load,
    .font_free_memory = no_free_memory,
    .text_active_reset = no_active_reset,
    .font_get_encoding = plain_encoding,
    .font_get_name = no_name,
    .mychar = no_vector_char,
    .vector_shape = no_vector_shape,
};

graphics_hook_table graphics_hooks = graphics_hook_defaults;

void graphics_hooks_reset() { graphics_hooks = graphics_hook_defaults; }
