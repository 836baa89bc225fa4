// Calls from the graph module up into the console. Every hook starts out as
// the harmless default named here; install_hooks installs the real
// operations at start-up.
#ifndef VUX_GRAPH_HOOKS_H
#define VUX_GRAPH_HOOKS_H

struct graph_hook_table {
  // The console's check_abort: 1 when the user asked the run to stop (a long
  // graph, a streamed big file). Default: 0.
  int (*user_abort)();
};

extern graph_hook_table graph_hooks;
extern const graph_hook_table graph_hook_defaults;

// Back to every hook's default.
void graph_hooks_reset();

#endif
