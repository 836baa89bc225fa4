// After start-up every upward call goes where the program means it to: no
// field of any hook record still holds its default.
#include "driver/wiring.h"

#include <gtest/gtest.h>

#include <array>
#include <cstring>
#include <type_traits>
#include <vector>

#include "base/hooks.h"
#include "driver/program_reset.h"
#include "graph/hooks.h"
#include "graphics/hooks.h"
#include "interpreter/hooks.h"
#include "language/hooks.h"
#include "platform/hooks.h"

namespace {

using any_function = void (*)();

// The positions (counted from 0) of the fields of a hook record that hold
// their default. A record holds function pointers only, so it reads as an
// array of them, and a field added later is checked without naming it here.
template <class table>
std::vector<size_t> fields_at_default(const table& now, const table& defaults) {
  static_assert(std::is_trivially_copyable_v<table>);
  static_assert(sizeof(table) % sizeof(any_function) == 0);
  constexpr size_t n = sizeof(table) / sizeof(any_function);
  std::array<any_function, n> a{}, b{};
  std::memcpy(a.data(), &now, sizeof(table));
  std::memcpy(b.data(), &defaults, sizeof(table));
  std::vector<size_t> same;
  for (size_t i = 0; i < n; ++i)
    if (a[i] == b[i]) same.push_back(i);
  return same;
}

class Wiring : public testing::Test {
 protected:
  void SetUp() override { program_reset(); }
  void TearDown() override { program_reset(); }
};

TEST_F(Wiring, AfterStartUpNoHookHoldsItsDefault) {
  install_hooks();
  using fields = std::vector<size_t>;
  EXPECT_EQ(fields_at_default(platform_hooks, platform_hook_defaults), fields{});
  EXPECT_EQ(fields_at_default(base_hooks, base_hook_defaults), fields{});
  EXPECT_EQ(fields_at_default(language_hooks, language_hook_defaults), fields{});
  EXPECT_EQ(fields_at_default(graphics_hooks, graphics_hook_defaults), fields{});
  EXPECT_EQ(fields_at_default(graph_hooks, graph_hook_defaults), fields{});
  EXPECT_EQ(fields_at_default(interpreter_hooks, interpreter_hook_defaults), fields{});
}

TEST_F(Wiring, AResetPutsEveryDefaultBack) {
  install_hooks();
  program_reset();
  auto all = [](size_t n) {
    std::vector<size_t> every(n);
    for (size_t i = 0; i < n; ++i) every[i] = i;
    return every;
  };
  auto count = [](const auto& table) { return sizeof table / sizeof(any_function); };
  EXPECT_EQ(fields_at_default(platform_hooks, platform_hook_defaults), all(count(platform_hooks)));
  EXPECT_EQ(fields_at_default(base_hooks, base_hook_defaults), all(count(base_hooks)));
  EXPECT_EQ(fields_at_default(language_hooks, language_hook_defaults), all(count(language_hooks)));
  EXPECT_EQ(fields_at_default(graphics_hooks, graphics_hook_defaults), all(count(graphics_hooks)));
  EXPECT_EQ(fields_at_default(graph_hooks, graph_hook_defaults), all(count(graph_hooks)));
  EXPECT_EQ(fields_at_default(interpreter_hooks, interpreter_hook_defaults),
            all(count(interpreter_hooks)));
}

}  // namespace
