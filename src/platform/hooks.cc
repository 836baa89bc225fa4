/*
 * Holds the hook table in use and its defaults.
 */
#include "platform/hooks.h"

#include <signal.h>

namespace {

void default_action(int signo, int) {
  // Restored first, so that the raised signal does not reach the catching handler again.
  signal(signo, SIG_DFL);
  raise(signo);
}

}  // namespace

constexpr platform_hook_table platform_hook_defaults = {.signal = default_action};

platform_hook_table platform_hooks = platform_hook_defaults;

void platform_hooks_reset() { platform_hooks = platform_hook_defaults; }
