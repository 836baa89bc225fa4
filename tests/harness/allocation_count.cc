#include "harness/allocation_count.h"

#include <cstdlib>
#include <new>

#include "base/memory.h"

namespace {

long long operator_new_calls = 0;

// What the standard operator new does: ask, and on failure let the new
// handler (the program's own, see mem_reserve) free memory or end the run.
void* counted_new(std::size_t size) {
  ++operator_new_calls;
  if (size == 0) size = 1;
  for (;;) {
    if (void* p = std::malloc(size)) return p;
    std::new_handler handler = std::get_new_handler();
    if (!handler) throw std::bad_alloc();
    handler();
  }
}

void* counted_new_nothrow(std::size_t size) noexcept {
  try {
    return counted_new(size);
  } catch (const std::bad_alloc&) {
    return nullptr;
  }
}

}  // namespace

long long allocations_made() { return operator_new_calls + mem_blocks_served(); }

// Every form but the aligned ones, which keep their own allocation and release
// in pairs; all counted forms release with free.
void* operator new(std::size_t size) { return counted_new(size); }
void* operator new[](std::size_t size) { return counted_new(size); }
void* operator new(std::size_t size, const std::nothrow_t&) noexcept {
  return counted_new_nothrow(size);
}
void* operator new[](std::size_t size, const std::nothrow_t&) noexcept {
  return counted_new_nothrow(size);
}
void operator delete(void* p) noexcept { std::free(p); }
void operator delete[](void* p) noexcept { std::free(p); }
void operator delete(void* p, std::size_t) noexcept { std::free(p); }
void operator delete[](void* p, std::size_t) noexcept { std::free(p); }
void operator delete(void* p, const std::nothrow_t&) noexcept { std::free(p); }
void operator delete[](void* p, const std::nothrow_t&) noexcept { std::free(p); }
