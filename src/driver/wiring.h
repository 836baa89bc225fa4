// Start-up wiring: the few calls that go from a lower layer up to a higher
// one are installed here, once, before anything is compiled.
#ifndef VUX_DRIVER_WIRING_H
#define VUX_DRIVER_WIRING_H

#include <string>

// Fills every hook record (compiler, evaluator, graphics, fonts, executor).
void install_hooks();

// Compiles text as one expression and evaluates it: its number (or the
// carried value in its bytes).
double evaluate_expression_text(const std::string& text);

#endif
