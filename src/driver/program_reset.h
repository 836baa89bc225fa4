// The one way back to the state of a program that has not started: every
// layer's records and every hook record, lowest layer first.
#ifndef VUX_DRIVER_PROGRAM_RESET_H
#define VUX_DRIVER_PROGRAM_RESET_H

// Every record at its start value and every hook at its default, as a fresh
// process has them before install_hooks (start-up; a harness that runs
// program after program; test fixtures). The run settings are cleared too,
// the memory counters start again, and nothing read from a data file is
// kept: the font table, the metrics and vector fonts, and the vocabulary of
// "inittex.ini" are read again when first needed, so that a \presave or a
// changed data file is seen as a new process would see it.
// Kept on purpose, as they belong to the process and not to a program: the
// allocator's emergency reserve, the terminal's saved mode and the cleanups
// registered for ending signals (platform), and the test seams.
void program_reset();

#endif
