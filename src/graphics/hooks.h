// Calls from the graphics core up into the font tables, the vector fonts and
// the text engine. The upper layers install their routines at start-up; until
// then each hook is a harmless default, so the core runs on its own in tests.
#ifndef VUX_GRAPHICS_HOOKS_H
#define VUX_GRAPHICS_HOOKS_H

#include <string>

struct graphics_hooks {
  // Makes font n the one text is set in (g_set_font): the font table is read
  // now, the font's metrics when text first needs them. Default: nothing.
  void (*font_load)(int n);
  // Lets the font tables release memory before a page opens. Default: nothing.
  void (*font_free_memory)();
  // Resets the text engine's active characters (g_clear). Default: nothing.
  void (*text_reset_active)();
  // Encoding number of font n; above 2 the font is drawn from vectors. Default: 0.
  int (*font_get_encoding)(int n);
  // Short name of font n (upper case, as in the font table). Default: "".
  std::string (*font_get_name)(int n);
  // Draws character ch of font n from its vector file at the current point.
  // Default: draws nothing.
  int (*mychar)(int n, int ch);
  // Font number of a short name (markers). Default: 1, the fallback font.
  int (*cvtfont)(const std::string& name);
  // Box of character c of font n in units of the font size. Default: zeros.
  void (*font_char_bbox)(int n, int c, double& x1, double& y1, double& x2, double& y2);
};

extern graphics_hooks ghooks;

// Puts every hook back to its default.
void graphics_hooks_reset();

#endif
