#include "graphics/hooks.h"

namespace {

void no_font_load(int) {}
void no_free_memory() {}
void no_reset_active() {}
int plain_encoding(int) { return 0; }
std::string no_name(int) { return {}; }
int no_vector_char(int, int) { return 0; }
int first_font(std::string_view) { return 1; }
void empty_box(int, int, double& x1, double& y1, double& x2, double& y2) { x1 = y1 = x2 = y2 = 0; }

constexpr graphics_hooks default_hooks = {no_font_load,   no_free_memory, no_reset_active,
                                          plain_encoding, no_name,        no_vector_char,
                                          first_font,     empty_box};

}  // namespace

graphics_hooks ghooks = default_hooks;

void graphics_hooks_reset() { ghooks = default_hooks; }
