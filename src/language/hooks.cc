#include "language/hooks.h"

eval_hook_table eval_hooks;

void eval_hooks_reset() { eval_hooks = eval_hook_table{}; }
