// Counts the allocations the test process makes: every operator new (the
// test binary replaces it, so the standard containers are counted too) and
// every block of the tagged allocator.
#ifndef VUX_TESTS_HARNESS_ALLOCATION_COUNT_H
#define VUX_TESTS_HARNESS_ALLOCATION_COUNT_H

// Allocations made since the process started.
long long allocations_made();

#endif
