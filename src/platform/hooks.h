// Calls from the platform up into the console: the handling of the signals
// that platform_catch_signal catches. Every hook starts out as the harmless
// default named here; install_hooks installs the real operations at start-up.
#ifndef VUX_PLATFORM_HOOKS_H
#define VUX_PLATFORM_HOOKS_H

struct platform_hook_table {
  // The console's console_signal: handles caught signal signo with the
  // sub-code the system reports (si_code); runs inside the signal handler.
  // Default: the signal's own action, as if it had not been caught.
  void (*signal)(int signo, int code);
};

extern platform_hook_table platform_hooks;
extern const platform_hook_table platform_hook_defaults;

// Back to every hook's default.
void platform_hooks_reset();

#endif
