/*
 * Checks the allocator by its visible effects: the header in front of a block, the running totals,
 * the debug reports and the ways it ends the program. Totals are compared with a reading taken at
 * the start of the test, since other blocks may be alive. The death tests run in a child process
 * and, where they check the text, send standard output to standard error, the only stream
 * GoogleTest matches.
 */
#include "base/memory.h"

#include <gtest/gtest.h>

#include <cstdint>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <new>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"

namespace {

// The header is two 32-bit words in the eight bytes before the block: index 0 is the marker, index
// 1 the size. memcpy reads them without aliasing trouble.
int32_t header_word(void* block, int index) {
  int32_t word;
  std::memcpy(&word, static_cast<char*>(block) - 8 + 4 * index, sizeof word);
  return word;
}

TEST(Memory, BlockHeaderHoldsTheMarkerAndTheSize) {
  void* block = mem_alloc(1);
  EXPECT_EQ(header_word(block, 0), 1234);
  // The stored size includes the header: 1 + 8 = 9.
  EXPECT_EQ(header_word(block, 1), 9);
  mem_free(block, "test");
}

TEST(Memory, InUseAndPeakFollowTheBlocks) {
  long long before = mem_in_use();
  void* block = mem_alloc(100);
  EXPECT_EQ(mem_in_use(), before + 108);
  mem_free(block, "test");
  EXPECT_EQ(mem_in_use(), before);
  // At least, not equal: an earlier test may have left a higher peak.
  EXPECT_GE(mem_peak(), before + 108);
}

TEST(Memory, EveryBlockServedIsCounted) {
  long long before = mem_blocks_served();
  void* a = mem_alloc(10);
  void* b = mem_zalloc(20);
  char* c = mem_strdup("text");
  mem_free(a, "test");
  mem_free(b, "test");
  mem_free(c, "test");
  // All three blocks are freed by now, so the count covers blocks handed out and does not fall on
  // a free.
  EXPECT_EQ(mem_blocks_served(), before + 3);
}

TEST(Memory, ZallocGivesZeroedMemory) {
  auto* bytes = static_cast<unsigned char*>(mem_zalloc_n(50, 4));
  for (int i = 0; i < 200; ++i) ASSERT_EQ(bytes[i], 0);
  EXPECT_EQ(header_word(bytes, 1), 208);
  mem_free(bytes, "test");
}

TEST(Memory, StrdupCopiesTheText) {
  char* copy = mem_strdup("figure");
  EXPECT_STREQ(copy, "figure");
  mem_free_any(copy);
}

TEST(Memory, LargeRequestsAreReportedUnderTheDebugBitAndServed) {
  settings_reset();
  msg_reset();
  settings.debug_flags = debug_memory;
  void *quiet = nullptr, *loud = nullptr, *loud_z = nullptr;
  std::string out = capture_stdout([&] {
    // 40000 is the largest silent request and 40001 the first reported; the report gives the size
    // asked for, without the header.
    quiet = mem_alloc(40000);
    loud = mem_alloc(40001);
    loud_z = mem_zalloc(40001);
  });
  EXPECT_EQ(out,
            "0:  allocating a lot of memory 40001 \n0: (z) allocating a lot of memory 40001 \n");
  static_cast<char*>(loud)[40000] = 1;
  EXPECT_EQ(static_cast<char*>(loud_z)[40000], 0);
  mem_free(quiet, "t");
  mem_free(loud, "t");
  mem_free(loud_z, "t");
  settings_reset();
  msg_reset();
}

TEST(Memory, ContainersAllocateThroughIt) {
  long long before = mem_in_use();
  {
    mem_vector<double> v(10, 1.0);
    // Ten doubles take 80 bytes, plus 8 of header. The inner scope destroys the vector before the
    // last check.
    EXPECT_EQ(mem_in_use(), before + 88);
  }
  EXPECT_EQ(mem_in_use(), before);
}

TEST(MemoryDeath, ZeroSizeRequestsEndTheProgram) {
  EXPECT_EXIT(mem_alloc(0), testing::ExitedWithCode(1), "");
  EXPECT_EXIT(mem_zalloc(0), testing::ExitedWithCode(1), "");
}

TEST(MemoryDeath, FreeingABlockThatIsNotOursNamesTheTag) {
  // A block from the C library whose first eight bytes are not a header.
  auto run = [] {
    // Eight bytes in, the zeroed start of the raw block stands where the header would be, hence
    // the two zeros in the message.
    auto* raw = static_cast<char*>(std::calloc(1, 64));
    stdout_to_stderr();
    mem_free(raw + 8, "gpcode");
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Free memory \\(gpcode\\) not mine 0  0 ");
}

TEST(MemoryDeath, ABlockWhoseMarkerWasOverwrittenIsCaughtWithItsSize) {
  auto run = [] {
    // Kept alive by the C library so the second look reads our own bytes.
    auto* raw = static_cast<char*>(std::calloc(1, 64));
    // The header is valid until its first byte is cleared: on a little-endian machine 1234
    // (0x04D2) becomes 1024 (0x0400), while the size stays 64.
    std::memcpy(raw, &mem_marker, 4);
    int32_t size = 64;
    std::memcpy(raw + 4, &size, 4);
    raw[0] = 0;  // the marker overwritten, as a freed and reused block would be
    stdout_to_stderr();
    mem_free(raw + 8, "twice");
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Free memory \\(twice\\) not mine 64  64 ");
}

TEST(MemoryDeath, ExhaustionEndsTheProgramWithTheMemoryAdvice) {
  auto run = [] {
    mem_reserve();
    stdout_to_stderr();
    mem_alloc(static_cast<size_t>(1) << 62);
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "Memory allocation failure \\(size 4611686018427387904\\)(.|\n)*short of memory");
}

TEST(MemoryDeath, AStandardAllocationThatFailsTwiceEndsThroughTheSameFailurePath) {
  auto run = [] {
    mem_reserve();
    stdout_to_stderr();
    // The first failure releases the caches and retries; the second ends the run.
    std::new_handler handler = std::get_new_handler();
    // Called directly, so a handler must be installed by now; the C++ default is null. It takes no
    // argument, hence "size unknown" in the message.
    handler();
    handler();
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1),
              "Memory allocation failure \\(size unknown\\)(.|\n)*short of memory");
}

// The sanitizer's allocator ends the run itself on a request this large.
#ifndef __SANITIZE_ADDRESS__
TEST(MemoryDeath, AStringTooLargeToAllocateIsNoUncaughtException) {
  auto run = [] {
    mem_reserve();
    stdout_to_stderr();
    // 2^61 characters is below max_size on common 64-bit libraries, so the request reaches the
    // allocator instead of throwing length_error first.
    std::string text(static_cast<size_t>(1) << 61, 'x');
    std::printf("%zu\n", text.size());
  };
  EXPECT_EXIT(run(), testing::ExitedWithCode(1), "Memory allocation failure");
}
#endif

}  // namespace
