/*
 * A constant default table initialises the live one, so user_abort is callable before main.
 */
#include "graph/hooks.h"

namespace {

int never_abort() { return 0; }

}  // namespace

constexpr graph_hook_table graph_hook_defaults = {.user_abort = never_abort};

graph_hook_table graph_hooks = graph_hook_defaults;

void graph_hooks_reset() { graph_hooks = graph_hook_defaults; }
