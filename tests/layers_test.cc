// The folders of src/ are layers: a file may include its own layer and the
// ones below it, never one above. Calls that must go up use hook records.
#include <gtest/gtest.h>

#include <array>
#include <filesystem>
#include <fstream>
#include <regex>
#include <string>
#include <vector>

namespace {

namespace fs = std::filesystem;

constexpr std::array<const char*, 10> layer_order = {"platform",    "base",  "language", "graphics",
                                                     "text",        "curve", "key",      "graph",
                                                     "interpreter", "driver"};

// Position of a layer in the order; -1 for a folder that is no layer.
int layer_rank(const std::string& folder) {
  for (size_t i = 0; i < layer_order.size(); ++i)
    if (folder == layer_order[i]) return static_cast<int>(i);
  return -1;
}

struct include_line {
  std::string file;
  int line = 0;
  std::string target;
};

// The quoted includes of a file whose target names a folder of src/.
std::vector<include_line> project_includes(const fs::path& file) {
  static const std::regex include_re(R"re(^\s*#\s*include\s*"([a-z_]+)/[^"]+")re");
  std::vector<include_line> found;
  std::ifstream in(file);
  std::string text;
  int number = 0;
  while (std::getline(in, text)) {
    ++number;
    std::smatch m;
    if (std::regex_search(text, m, include_re)) found.push_back({file.string(), number, m[1]});
  }
  return found;
}

// Every include that points up the order or to an unknown folder.
std::vector<std::string> layer_violations(const fs::path& src) {
  std::vector<std::string> violations;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& path = entry.path();
    if (path.extension() != ".h" && path.extension() != ".cc") continue;
    std::string folder = path.parent_path().filename().string();
    // main.cc sits above every layer.
    int rank =
        path.parent_path() == src ? static_cast<int>(layer_order.size()) : layer_rank(folder);
    for (const include_line& inc : project_includes(path)) {
      int target = layer_rank(inc.target);
      if (rank < 0 || target < 0 || target > rank)
        violations.push_back(inc.file + ":" + std::to_string(inc.line) + " includes " + inc.target +
                             "/");
    }
  }
  return violations;
}

TEST(Layers, NoIncludePointsUp) {
  fs::path src = fs::path(VUX_SOURCE_DIR) / "src";
  ASSERT_TRUE(fs::is_directory(src));
  std::vector<std::string> violations = layer_violations(src);
  std::string listing;
  for (const std::string& v : violations) listing += v + "\n";
  EXPECT_TRUE(violations.empty()) << listing;
}

// Every hook record is the one of its layer, in the layer's hooks.h.
TEST(Layers, EachHookRecordIsItsLayersInItsHooksFile) {
  fs::path src = fs::path(VUX_SOURCE_DIR) / "src";
  static const std::regex record_re(R"re(^struct ([a-z_]+_hook_table) \{)re");
  int records = 0;
  for (const auto& entry : fs::recursive_directory_iterator(src)) {
    if (!entry.is_regular_file()) continue;
    const fs::path& path = entry.path();
    std::string folder = path.parent_path().filename().string();
    std::ifstream in(path);
    for (std::string text; std::getline(in, text);) {
      std::smatch m;
      if (!std::regex_search(text, m, record_re)) continue;
      ++records;
      EXPECT_EQ(path.filename(), "hooks.h") << path << ": " << m[1];
      EXPECT_EQ(m[1], folder + "_hook_table") << path;
    }
  }
  EXPECT_GT(records, 0);
}

// The device writes what the graphics core hands it: it calls no g_
// operation, reads no core record and no hook.
TEST(Layers, TheDeviceCallsNothingAboveIt) {
  fs::path device = fs::path(VUX_SOURCE_DIR) / "src" / "graphics" / "device.cc";
  static const std::regex upward_re(R"re(\bg_[a-z_]+\(|\bg\.[a-z]|\bgcore\.|_hooks\.)re");
  static const std::regex quoted_re(R"re("(\\.|[^"\\])*")re");
  std::ifstream in(device);
  ASSERT_TRUE(in.good());
  int number = 0;
  for (std::string text; std::getline(in, text);) {
    ++number;
    std::string code = std::regex_replace(text, quoted_re, "\"\"");
    EXPECT_FALSE(std::regex_search(code, upward_re)) << device << ":" << number << ": " << text;
  }
}

TEST(Layers, EveryFolderIsALayer) {
  fs::path src = fs::path(VUX_SOURCE_DIR) / "src";
  for (const auto& entry : fs::directory_iterator(src)) {
    if (!entry.is_directory()) continue;
    EXPECT_GE(layer_rank(entry.path().filename().string()), 0) << entry.path();
  }
}

}  // namespace
