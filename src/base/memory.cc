/*
 * Puts a small header holding a marker and the block's full size in front of each block and hands
 * out the address just past it. Freeing steps back over the header, checks the marker and takes
 * the size off the running total in mem. When memory runs out, caches are released for one more
 * try; if that fails too, the reserve is freed so that the fatal exit has room to work.
 */
#include "base/memory.h"

#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>

#include "base/hooks.h"
#include "base/messages.h"
#include "base/settings.h"

memory_state mem;

namespace {

struct block_header {
  int32_t marker;
  int32_t size;  // request + 8
};
// Block addresses are found by adding and subtracting mem_header_size, so the struct and the
// constant must agree.
static_assert(sizeof(block_header) == mem_header_size);

void give_back_reserve() {
  std::free(mem.reserve);
  mem.reserve = nullptr;
}

std::string format_size(const char* format, long long size) {
  char text[96];
  std::snprintf(text, sizeof text, format, size);
  return text;
}

// Asks the C library, then once more after the caches were released.
void* raw_block(size_t total, bool zeroed) {
  auto ask = [&] { return zeroed ? std::calloc(1, total) : std::malloc(total); };
  void* block = ask();
  if (!block) {
    base_hooks.release_cache();
    block = ask();
  }
  return block;
}

void* finish_block(void* raw, size_t size) {
  auto* header = static_cast<block_header*>(raw);
  header->marker = mem_marker;
  // The stored size includes the header: a request for 100 bytes records 108, the same amount
  // mem_free later subtracts.
  header->size = static_cast<int32_t>(size + mem_header_size);
  mem.in_use += header->size;
  if (mem.in_use > mem.peak) mem.peak = mem.in_use;
  ++mem.blocks;
  return static_cast<char*>(raw) + mem_header_size;
}

// Large requests are common and harmless here (a data file of a million
// points, a font's metrics), so they are reported only when asked for.
bool reports_large_requests() { return (settings.debug_flags & debug_memory) != 0; }

// The block size field is 32 bits wide; larger requests cannot be described.
constexpr size_t max_request = 0x7fffffff - mem_header_size;

}  // namespace

// The standard library calls this handler again after each failed attempt, so returning means "try
// again" and giving up must not return.
void mem_new_failure() {
  if (!mem.new_retried) {
    // Set before the hook runs, so that a failure inside release_cache ends the program instead of
    // entering the hook again.
    mem.new_retried = true;
    base_hooks.release_cache();
    return;
  }
  give_back_reserve();
  fatal_exit("\n Memory allocation failure (size unknown)  \n");
}

void mem_reserve() {
  // Installed ahead of the early return, so a repeated call puts the handler back even when the
  // reserve is already held.
  std::set_new_handler(mem_new_failure);
  if (mem.reserve) return;
  mem.reserve = std::malloc(mem_reserve_size);
  if (!mem.reserve) fatal_exit("Not able to alocate save memory\n");
}

void* mem_alloc(size_t size) {
  if (size == 0) fatal_exit(" error, attempt to allocate ZERO memory \n");
  if (size > mem_large_request && reports_large_requests())
    msg_printf(" allocating a lot of memory %lld \n", static_cast<long long>(size));
  // A size above max_request goes straight to the failure path; the test also keeps the sum with
  // the header from wrapping and within the 32-bit size field.
  void* raw = size <= max_request ? raw_block(size + mem_header_size, false) : nullptr;
  if (!raw) {
    give_back_reserve();
    fatal_exit(
        format_size("\n Memory allocation failure (size %lld)  \n", static_cast<long long>(size)));
  }
  return finish_block(raw, size);
}

void* mem_zalloc(size_t size) {
  if (size == 0) {
    give_back_reserve();
    fatal_exit(" zerror, attempt to allocate ZERO memory \n");
  }
  if (size > mem_large_request && reports_large_requests())
    msg_printf("(z) allocating a lot of memory %lld \n", static_cast<long long>(size));
  void* raw = size <= max_request ? raw_block(size + mem_header_size, true) : nullptr;
  if (!raw) {
    give_back_reserve();
    fatal_exit(
        format_size("\n\n (z) Memory allocation failure %lld  \n\n", static_cast<long long>(size)));
  }
  return finish_block(raw, size);
}

void* mem_zalloc_n(size_t count, size_t element_size) {
  // Dividing keeps the check itself from overflowing: with 8-byte elements, counts above 268435454
  // are refused. A zero count or element size passes here and is refused by mem_zalloc.
  if (element_size != 0 && count > max_request / element_size) {
    give_back_reserve();
    fatal_exit("\n\n (z) Memory allocation failure (too many elements)  \n\n");
  }
  return mem_zalloc(count * element_size);
}

char* mem_strdup(const char* text) {
  // The extra byte holds the terminator, so an empty string asks for 1 byte and does not meet
  // mem_alloc's refusal of zero.
  size_t n = std::strlen(text) + 1;
  char* copy = static_cast<char*>(mem_alloc(n));
  std::memcpy(copy, text, n);
  return copy;
}

void mem_free(void* block, const char* tag) {
  if (!block) return;
  auto* header = reinterpret_cast<block_header*>(static_cast<char*>(block) - mem_header_size);
  mem.in_use -= header->size;
  if (header->marker != mem_marker) {
    char text[128];
    std::snprintf(text, sizeof text, "Free memory (%s) not mine %ld  %ld \n", tag,
                  static_cast<long>(header->size), static_cast<long>(header->size));
    fatal_exit(text);
  }
  header->marker = 0;  // a second free of the same block is then caught
  std::free(header);
}

void mem_free_any(void* block) { mem_free(block, "UNKNOWN"); }

long long mem_in_use() { return mem.in_use; }
long long mem_peak() { return mem.peak; }
long long mem_blocks_served() { return mem.blocks; }

void mem_reset_counters() {
  mem.peak = mem.in_use;
  mem.new_retried = false;
}
