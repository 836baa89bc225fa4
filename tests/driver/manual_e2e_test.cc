// The user manual's examples and every script of examples/ through the real
// binary: each runs without a message and Ghostscript renders its page.
#include <gtest/gtest.h>

#include <algorithm>
#include <filesystem>
#include <map>
#include <sstream>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/inline_form.h"
#include "harness/render.h"

namespace {

namespace fs = std::filesystem;

const fs::path examples_dir = fs::path(VUX_SOURCE_DIR) / "examples";
const fs::path manual_file = fs::path(VUX_SOURCE_DIR) / "docs" / "manual.md";

// An example of the manual: the file it names and the code block below it.
struct manual_example {
  std::string name;  // such as "shapes.vux"
  std::string block;
};

// Finds the lines "[examples/x.vux](../examples/x.vux):" of the manual and
// the ```vux block that follows each.
std::vector<manual_example> manual_examples(const std::string& text) {
  std::vector<manual_example> found;
  std::istringstream in(text);
  std::string line;
  const std::string lead = "[examples/";
  while (std::getline(in, line)) {
    if (line.rfind(lead, 0) != 0) continue;
    size_t end = line.find(']');
    if (end == std::string::npos) continue;
    manual_example e{line.substr(lead.size(), end - lead.size()), ""};
    while (std::getline(in, line) && line.empty()) {}
    if (line != "```vux") {
      found.push_back(e);  // no block: the comparison below fails
      continue;
    }
    while (std::getline(in, line) && line != "```") e.block += line + "\n";
    found.push_back(e);
  }
  return found;
}

// Every file a script of examples/ may read: scripts, data, included files
// and the EPS picture.
std::map<std::string, std::string> example_files() {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(examples_dir)) {
    std::string ext = entry.path().extension().string();
    std::string name = entry.path().filename().string();
    if (ext == ".vux" || ext == ".dat" || ext == ".inc" || name == "logo.eps")
      files[name] = read_file(entry.path());
  }
  // The BIGFILE graph streams a file that the repository does not hold.
  std::string big;
  for (int i = 0; i < 2000; ++i) big += std::to_string(i) + " " + std::to_string(i % 50) + "\n";
  files["big.dat"] = big;
  return files;
}

std::vector<std::string> example_scripts() {
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(examples_dir))
    if (entry.path().extension() == ".vux") names.push_back(entry.path().stem().string());
  std::sort(names.begin(), names.end());
  return names;
}

TEST(Manual, EveryExampleIsAFileOfExamplesWithTheSameText) {
  std::string manual = read_file(manual_file);
  ASSERT_FALSE(manual.empty());
  std::vector<manual_example> examples = manual_examples(manual);
  EXPECT_GE(examples.size(), 20u);
  for (const manual_example& e : examples) {
    fs::path file = examples_dir / e.name;
    ASSERT_TRUE(fs::is_regular_file(file)) << e.name;
    EXPECT_EQ(e.block, read_file(file)) << e.name;
  }
}

TEST(Manual, EveryScriptOfExamplesIsShownInTheManual) {
  std::string manual = read_file(manual_file);
  std::vector<manual_example> shown = manual_examples(manual);
  for (const std::string& name : example_scripts()) {
    bool found = std::any_of(shown.begin(), shown.end(),
                             [&](const manual_example& e) { return e.name == name + ".vux"; });
    EXPECT_TRUE(found) << name;
  }
}

class ExampleScript : public testing::TestWithParam<std::string> {};

TEST_P(ExampleScript, RunsWithoutMessagesAndRenders) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string& name = GetParam();
  e2e_result r = run_vux({.args = {"/EPS", name}, .files = example_files(), .stdin_closed = true});
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (" + name + ".eps) \n");
  ASSERT_TRUE(r.has_file(name + ".eps"));
  rendered_page page = render_postscript(r.dir / (name + ".eps"), true);
  ASSERT_TRUE(page.ok) << page.gs_output;
  int ink = 0;
  for (int y = 0; y < page.height; ++y)
    for (int x = 0; x < page.width; ++x) ink += !(page.at(x, y) == rgb::white);
  EXPECT_GT(ink, 200) << name;
}

// Its markers and vector characters drawn from procedures look as they do
// written out in full at each use: at 300 dpi a pixel may differ only where
// an edge moves by less than a pixel.
TEST_P(ExampleScript, LooksAsWithItsMarkersAndCharactersWrittenInline) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  const std::string& name = GetParam();
  inline_form_comparison c = compare_with_inline_form(
      {.args = {"/EPS", name}, .files = example_files(), .stdin_closed = true}, name + ".eps");
  ASSERT_TRUE(c.rendered()) << c.compact_page.gs_output << c.inline_page.gs_output;
  ASSERT_TRUE(c.difference.same_size);
  EXPECT_EQ(c.difference.off_edges, 0) << c.difference.pixels << " pixels differ";
  RecordProperty("pixels_differing", static_cast<int>(c.difference.pixels));
  RecordProperty("largest_difference", c.difference.largest);
}

INSTANTIATE_TEST_SUITE_P(AllExamples, ExampleScript, testing::ValuesIn(example_scripts()),
                         [](const testing::TestParamInfo<std::string>& p) { return p.param; });

}  // namespace
