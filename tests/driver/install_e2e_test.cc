// The installed program: `cmake --install` (what `make install` runs) into a
// fresh prefix gives a vux that finds its fonts and vocabulary from any
// folder; --help and the man page name every qualifier.
#include <gtest/gtest.h>

#include <filesystem>
#include <map>
#include <string>

#include "driver/startup.h"
#include "harness/e2e.h"
#include "harness/render.h"
#include "harness/temp_dir.h"
#include "platform/run_program.h"

namespace {

namespace fs = std::filesystem;

std::string writing(const std::string& name) {
  return "\n Writing output to file (" + name + ") \n";
}

std::map<std::string, std::string> folder_files(const fs::path& folder) {
  std::map<std::string, std::string> files;
  for (const auto& entry : fs::directory_iterator(folder))
    if (entry.is_regular_file()) files[entry.path().filename().string()] = read_file(entry.path());
  return files;
}

TEST(Install, TheInstalledBinaryFindsItsDataFromAnyFolder) {
  temp_dir prefix;
  std::string build = fs::path(VUX_BINARY).parent_path().string();
  program_outcome installed = platform_run_program(
      VUX_CMAKE, {"cmake", "--install", build, "--prefix", prefix.dir().string()});
  ASSERT_TRUE(installed.started);
  ASSERT_EQ(installed.status, 0);
  for (const char* file :
       {"bin/vux", "share/vux/font/font.dat", "share/vux/font/texcmr.fmt",
        "share/vux/exe/inittex.ini", "share/man/man1/vux.1", "share/vux/examples/text.vux",
        "share/vux/examples/graph_line.vux", "share/vux/examples/graph_line.dat"})
    EXPECT_TRUE(fs::is_regular_file(prefix.path(file))) << file;

  // The text example needs the fonts and inittex.ini; the run is in a
  // folder of its own, away from the build tree.
  std::map<std::string, std::string> examples = folder_files(prefix.path("share/vux/examples"));
  e2e_result r = run_vux({.args = {"/EPS", "text"},
                          .files = examples,
                          .stdin_closed = true,
                          .binary = prefix.path("bin/vux").string()});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing("text.eps"));
  ASSERT_TRUE(r.has_file("text.eps"));
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  rendered_page page = render_postscript(r.dir / "text.eps", true);
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The frame's corner at (0.5, 0.5) is drawn.
  EXPECT_NE(eps_user_colour(page, 0.5, 0.5), rgb::white);
}

std::string man_page() { return read_file(fs::path(VUX_SOURCE_DIR) / "man/vux.1"); }

TEST(Help, NamesEveryQualifierAndTheEnvironmentVariable) {
  e2e_result help = run_vux({.args = {"--help"}});
  EXPECT_EQ(help.status, 0);
  std::string man = man_page();
  ASSERT_FALSE(man.empty());
  for (const std::string& q : known_qualifiers()) {
    EXPECT_NE(help.out.find(" " + q), std::string::npos) << q;
    EXPECT_NE(man.find(q), std::string::npos) << q;
  }
  for (const char* name : {"VUX_NOCONTROLD", "--help", "--version"}) {
    EXPECT_NE(help.out.find(name), std::string::npos) << name;
  }
  for (const char* name : {"VUX_NOCONTROLD", "\\-\\-help", "\\-\\-version"})
    EXPECT_NE(man.find(name), std::string::npos) << name;
}

}  // namespace
