// Calls from the graphics core up into the font tables, the vector fonts and
// the text engine. Every hook starts out as the harmless default named here,
// so the core runs on its own in tests; install_hooks installs the real
// operations at start-up.
#ifndef VUX_GRAPHICS_HOOKS_H
#define VUX_GRAPHICS_HOOKS_H

#include <string>

struct glyph_shape;

struct graphics_hook_table {
  // Makes font n the one text is set in (g_set_font): the font table is read
  // now, the font's metrics when text first needs them. Default: nothing.
  void (*font_load)(int n);
  // Lets the font tables release memory before a page opens. Default: nothing.
  void (*font_free_memory)();
  // Resets the text engine's active characters (g_clear). Default: nothing.
  void (*text_active_reset)();
  // Encoding number of font n; above 2 the font is drawn from vectors. Default: 0.
  int (*font_get_encoding)(int n);
  // Short name of font n (upper case, as in the font table). Default: "".
  std::string (*font_get_name)(int n);
  // Draws character ch of font n from its vector file at the current point.
  // Default: draws nothing.
  int (*mychar)(int n, int ch);
  // The shape of character ch of font n as its vector file draws it, or
  // null when it has none to give. Default: null.
  glyph_shape* (*vector_shape)(int n, int ch);
};

extern graphics_hook_table graphics_hooks;
extern const graphics_hook_table graphics_hook_defaults;

// Back to every hook's default.
void graphics_hooks_reset();

#endif
