// Tagged allocation: every block carries a marker and its size, frees name
// what they free, and running out of memory ends the program with a report.
#ifndef VUX_BASE_MEMORY_H
#define VUX_BASE_MEMORY_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

constexpr int32_t mem_marker = 1234;
constexpr size_t mem_header_size = 8;
// Requests above this are reported (and served) under the debug bit
// debug_memory: a hint that BIGFILE may be wiser.
constexpr size_t mem_large_request = 40000;
// Kept back at start-up so that the out-of-memory exit has room to work.
constexpr size_t mem_reserve_size = 1000;

struct memory_state {
  void* reserve = nullptr;
  long long in_use = 0;  // block sizes (request + 8) of all live blocks
  long long peak = 0;
  long long blocks = 0;  // blocks served since the program started
  bool new_retried = false;           // the standard allocator's one retry was used
};

extern memory_state mem;

// Takes the emergency reserve; ends the program when even that fails. Also
// routes failures of the standard allocator (strings, containers) into the
// same failure path, so none escapes as an exception.
void mem_reserve();

// What the standard allocator calls when it runs out: the first time the
// caches are released for one retry, after that the program ends with status 1.
void mem_new_failure();

// Uninitialised memory of size bytes; never returns null.
void* mem_alloc(size_t size);
// Zero-filled memory of size bytes; never returns null.
void* mem_zalloc(size_t size);
void* mem_zalloc_n(size_t count, size_t element_size);
char* mem_strdup(const char* text);

// Gives a block back; ends the program naming tag when the block is not ours.
void mem_free(void* block, const char* tag);
void mem_free_any(void* block);

long long mem_in_use();
long long mem_peak();
// How many blocks were ever served: what a run allocates, counted.
long long mem_blocks_served();

// A new program: the peak starts again from what is in use, and the standard
// allocator's one retry is there again. The reserve stays taken.
void mem_reset_counters();

// Standard-library allocator over the tagged allocator, so containers are counted too.
template <class T>
struct mem_allocator {
  using value_type = T;
  mem_allocator() noexcept = default;
  template <class U>
  mem_allocator(const mem_allocator<U>&) noexcept {}
  T* allocate(size_t n) {
    size_t bytes = n * sizeof(T);
    return static_cast<T*>(mem_alloc(bytes ? bytes : 1));
  }
  void deallocate(T* p, size_t) noexcept { mem_free(p, "container"); }
  template <class U>
  bool operator==(const mem_allocator<U>&) const noexcept {
    return true;
  }
};

template <class T>
using mem_vector = std::vector<T, mem_allocator<T>>;

#endif
