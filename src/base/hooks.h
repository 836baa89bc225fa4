// Calls from the messages and the allocator up into the driver and the font
// tables. Every hook starts out as the harmless default named here;
// install_hooks installs the real operations at start-up.
#ifndef VUX_BASE_HOOKS_H
#define VUX_BASE_HOOKS_H

#include <string>

struct base_hook_table {
  // The driver's driver_slot_text: the source text that the "=== " echo of a
  // message shows for a line number. Default: empty.
  std::string (*echo_source)(int line);
  // The font tables' font_release_cache: gives cached data back when an
  // allocation fails, before the one retry. Default: nothing.
  void (*release_cache)();
};

extern base_hook_table base_hooks;
extern const base_hook_table base_hook_defaults;

// Back to every hook's default.
void base_hooks_reset();

#endif
