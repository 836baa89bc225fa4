/*
 * Keeps the replaceable hook table and restores its do-nothing defaults.
 */
#include "interpreter/hooks.h"

namespace {

void no_bigfile(const std::string&) {}

}  // namespace

constexpr interpreter_hook_table interpreter_hook_defaults = {.bigfile_run = no_bigfile};

// Constant-initialized from a constexpr table, so it is ready before dynamic initializers run.
interpreter_hook_table interpreter_hooks = interpreter_hook_defaults;

void interpreter_hooks_reset() { interpreter_hooks = interpreter_hook_defaults; }
