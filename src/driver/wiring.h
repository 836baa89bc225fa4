// Start-up wiring: the few calls that go from a lower layer up to a higher
// one are installed here, once, before anything is compiled.
#ifndef VUX_DRIVER_WIRING_H
#define VUX_DRIVER_WIRING_H

// Fills every hook record (compiler, evaluator, graphics, fonts, executor).
void install_hooks();

#endif
