// The compile-and-run driver: compiles the whole script to p-code, asks once
// when compiling reported anything, runs the lines and closes the page.
#ifndef VUX_DRIVER_DRIVER_H
#define VUX_DRIVER_DRIVER_H

#include <cstdint>
#include <string>

// Include files open at once; a tenth nested one is refused.
constexpr int include_max_depth = 9;
// Big files running inside each other at once; a tenth is refused (one that
// names itself would otherwise recurse until the stack runs out).
constexpr int bigfile_max_depth = 9;

// Compiles, asks, runs and closes; called once by start-up. False when
// nothing ran: the answer to the question was not n, or Escape stopped the
// compilation.
bool compile_and_run();

// Opens name as the next include file: its lines are compiled next.
void include_open(const std::string& name);

// Compiles and runs the file name line by line, without storing it.
void bigfile_run(const std::string& name);

// The compiled program, for the executor's loops and subroutine calls.
int driver_ncompiled();
const int32_t* driver_pcode(int slot);
int driver_plen(int slot);
// Both at once: the p-code of slot, its word count in plen.
const int32_t* driver_line(int slot, int& plen);

// The source text compiled into a slot ("[EOB]" past the last one).
std::string driver_slot_text(int slot);

// Releases everything the driver holds (tests start each case clean).
void driver_reset();

#endif
