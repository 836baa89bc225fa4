// Start-up wiring: the few calls that go from a lower layer up to a higher
// one are installed here, once, before anything is compiled. Each layer that
// calls upward keeps them in one record, <layer>_hooks in its hooks.h, whose
// fields start as harmless defaults; downward calls are plain calls.
#ifndef VUX_DRIVER_WIRING_H
#define VUX_DRIVER_WIRING_H

// Fills every field of every hook record: platform, base, language,
// graphics, graph and interpreter, lowest layer first.
void install_hooks();

#endif
