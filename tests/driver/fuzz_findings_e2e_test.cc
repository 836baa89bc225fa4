// Scripts the fuzz targets in fuzz/ found failing, through the real binary:
// each now runs to its end with its message, and its figure renders.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

struct finding_case {
  const char* name;
  const char* script;
  const char* message;  // part of the console output
};

void PrintTo(const finding_case& c, std::ostream* os) { *os << c.name; }

class FuzzFinding : public testing::TestWithParam<finding_case> {};

TEST_P(FuzzFinding, RunsToItsEndAndRenders) {
  e2e_result r = run_vux(
      {.args = {"fig.vux"}, .files = {{"fig.vux", GetParam().script}}, .stdin_text = "n\n"});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_NE(r.out.find(GetParam().message), std::string::npos) << r.out;
  ASSERT_TRUE(r.has_file("fig.ps"));
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output << "\n" << r.file("fig.ps");
}

// A block that reads its own lines, opening a script without SIZE: the
// default page takes its BEGIN line, and its lines must not run as commands.
const finding_case finding_cases[] = {
    {"text_block_without_size_or_end", "begin text A\nrline 0 0\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
    {"text_block_without_size", "begin text width 4\nrline 0 0\nend text\namove 1 1\naline 2 2\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
    {"graph_block_without_size", "begin graph\nsize 5 5\nxaxis min 0 max 1\nend graph\namove 1 1\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
    {"key_block_without_size", "begin key\ntext a\nend key\namove 1 1\n",
     "No SIZE command at top of graph, assuming 10cm by 10cm"},
};

INSTANTIATE_TEST_SUITE_P(Scripts, FuzzFinding, testing::ValuesIn(finding_cases),
                         [](const auto& c) { return std::string(c.param.name); });

}  // namespace
