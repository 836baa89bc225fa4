// The operating system services of platform.h that run without a terminal.
#include "platform/platform.h"

#include <gtest/gtest.h>

#include <cstring>
#include <fstream>
#include <string>

namespace {

// What /proc/meminfo says is available, read as a person would read it.
long long listed_available() {
  std::ifstream meminfo("/proc/meminfo");
  std::string name, unit;
  long long kib = 0;
  while (meminfo >> name >> kib >> unit)
    if (name == "MemAvailable:") return kib * 1024;
  return -1;
}

TEST(Platform, FreeMemoryIsTheAvailableMemoryInBytes) {
  long long listed = listed_available();
  long long free_now = platform_free_memory();
  if (listed < 0) {
    EXPECT_EQ(free_now, -1);
    return;
  }
  EXPECT_GT(free_now, 0);
  EXPECT_EQ(free_now % 1024, 0);
  // Both looks see the same system a moment apart: the same order of size.
  EXPECT_LT(free_now / 2, listed);
  EXPECT_LT(listed / 2, free_now);
}

TEST(Platform, PagesComeZeroFilledAndGoBack) {
  constexpr size_t bytes = 3 * 4096 + 100;
  auto* pages = static_cast<unsigned char*>(platform_pages_take(bytes));
  ASSERT_NE(pages, nullptr);
  for (size_t i = 0; i < bytes; ++i) ASSERT_EQ(pages[i], 0) << i;
  std::memset(pages, 0xab, bytes);
  EXPECT_EQ(pages[bytes - 1], 0xab);
  platform_pages_give_back(pages, bytes);
  platform_pages_give_back(nullptr, bytes);  // nothing to give back: no harm
}

}  // namespace
