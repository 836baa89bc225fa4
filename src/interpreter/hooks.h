// Calls from the interpreter up into the driver. Every hook starts out as the
// harmless default named here; install_hooks installs the real operations at
// start-up.
#ifndef VUX_INTERPRETER_HOOKS_H
#define VUX_INTERPRETER_HOOKS_H

#include <string>

struct interpreter_hook_table {
  // The driver's bigfile_run: compiles and runs the named file line by line
  // (BIGFILE). Default: nothing runs.
  void (*bigfile_run)(const std::string& name);
};

extern interpreter_hook_table interpreter_hooks;
extern const interpreter_hook_table interpreter_hook_defaults;

// Back to every hook's default.
void interpreter_hooks_reset();

#endif
