// The "inittex.ini" that the build writes from data/inittex.vux: it holds the
// vocabulary the texts use and reads back to the same bytes.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/e2e.h"
#include "text/font_fixture.h"
#include "text/text_tables.h"

namespace {

// The file lies in the exe folder beside the program binary and must be built before these tests.
const std::filesystem::path built_ini =
    std::filesystem::path(VUX_BINARY).parent_path() / "exe" / "inittex.ini";

class BuiltInittex : public font_fixture {
 protected:
  // The text tables outlive a test, so they are emptied before and after it; otherwise a lookup
  // could find an entry left by an earlier test.
  void SetUp() override {
    font_fixture::SetUp();
    text_tables_reset();
  }
  void TearDown() override {
    text_tables_reset();
    font_fixture::TearDown();
  }
};

TEST_F(BuiltInittex, HoldsTheFamiliesGreekLettersSymbolsAndMacros) {
  ASSERT_TRUE(text_ini_read(built_ini.string()));
  EXPECT_EQ(output(), "");
  const char* families[] = {"TEXCMR", "TEXMI", "TEXSY", "TEXEX"};
  for (int f = 0; f < 4; ++f) {
    // Family f owns text_styles entries in a row, so f * text_styles is its first style, the only
    // one checked here.
    EXPECT_EQ(text_tables.family_font[f * text_styles], cvtfont(families[f])) << f;
    EXPECT_EQ(text_tables.family_size[f * text_styles], 1.0) << f;
  }
  const std::pair<const char*, int> mathchars[] = {
      {"alpha", 0x10b},      {"beta", 0x10c},      {"omega", 0x121},  {"Gamma", 0x000},
      {"Omega", 0x00a},      {"pm", 0x206},        {"times", 0x202},  {"div", 0x204},
      {"le", 0x214},         {"ge", 0x215},        {"approx", 0x219}, {"infty", 0x231},
      {"partial", 0x140},    {"nabla", 0x272},     {"cdot", 0x201},   {"circ", 0x20e},
      {"rightarrow", 0x221}, {"leftarrow", 0x220}, {"sum", 0x1350},   {"int", 0x1352},
  };
  for (const auto& [name, code] : mathchars) EXPECT_EQ(text_find_mathchar(name), code) << name;
  const std::pair<const char*, const char*> macros[] = {
      {"rm", "\\setfont{rm}"}, {"it", "\\setfont{rmi}"}, {"bf", "\\setfont{rmb}"},
      {"tt", "\\setfont{tt}"}, {"sf", "\\setfont{ss}"},  {"ne", "\\mathchar{$236}\\mathchar{$3d}"},
  };
  for (const auto& [name, body] : macros) {
    const text_macro* m = text_find_macro(name);
    ASSERT_NE(m, nullptr) << name;
    EXPECT_EQ(m->body, body) << name;
  }
  // The trailing space is part of the stored replacement and is compared too.
  EXPECT_EQ(text_tables.active['^'], "\\sup ");
  EXPECT_EQ(text_tables.active['_'], "\\sub ");
  EXPECT_EQ(output(), "");
}

TEST_F(BuiltInittex, ReadsBackToTheSameBytes) {
  ASSERT_TRUE(text_ini_read(built_ini.string()));
  // The copy goes to the test's own folder, so the built file stays as it was for the comparison,
  // which also catches entries lost or reordered that the lookups above do not name.
  std::string copy = folder.path("inittex.ini").string();
  ASSERT_TRUE(text_ini_write(copy));
  EXPECT_EQ(read_file(copy), read_file(built_ini));
  EXPECT_EQ(output(), "");
}

}  // namespace
