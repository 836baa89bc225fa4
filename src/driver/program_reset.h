// The one way back to the state of a program that has not started: every
// layer's records and every hook record, lowest layer first.
#ifndef VUX_DRIVER_PROGRAM_RESET_H
#define VUX_DRIVER_PROGRAM_RESET_H

// Every record at its start value and every hook at its default (start-up,
// before the hooks are installed; test fixtures).
void program_reset();

#endif
