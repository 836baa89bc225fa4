/*
 * Keeps one table of replaceable calls, and resets it by copying the default table over it whole.
 */
#include "base/hooks.h"

namespace {

std::string no_echo(int) { return {}; }
void nothing_cached() {}

}  // namespace

constexpr base_hook_table base_hook_defaults = {
    .echo_source = no_echo,
    .release_cache = nothing_cached,
};

base_hook_table base_hooks = base_hook_defaults;

void base_hooks_reset() { base_hooks = base_hook_defaults; }
