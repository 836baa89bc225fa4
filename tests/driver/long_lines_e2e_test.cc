// Script lines far longer than one read, from the script, an include file and
// a big file, run by the real binary: each runs as the one line it is.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

const std::string writing = "\n Writing output to file (fig.ps) \n";

// 440 letters ending in "END": a 447-character assignment line.
const std::string long_text = [] {
  std::string text;
  for (int i = 0; i < 437; ++i) text += static_cast<char>('a' + i % 26);
  return text + "END";
}();
const std::string long_assignment = "s$ = \"" + long_text + "\"";

// A TEXT line of 245 characters (beyond the old 199) that ends in "Z".
const std::string long_text_line = [] {
  std::string line = "text";
  for (int i = 0; i < 60; ++i) line += " w" + std::to_string(i % 10) + "x";
  return line + " Z";
}();

struct source_case {
  const char* name;
  std::string script;  // after "size 10 10"
  std::string file;    // "long.vux", which the script may name
};

void PrintTo(const source_case& c, std::ostream* os) { *os << c.name; }

class LongScriptLine : public testing::TestWithParam<source_case> {};

e2e_result run_case(const source_case& c, const std::string& tail) {
  return run_vux({.args = {"fig"},
                  .files = {{"fig.vux", "size 10 10\n" + c.script + tail}, {"long.vux", c.file}},
                  .stdin_closed = true});
}

TEST_P(LongScriptLine, AssignsTheWholeString) {
  const source_case& c = GetParam();
  e2e_result r =
      run_case(c, "fopen \"out.txt\" f write\nfwriteln f len(s$) \" \" right$(s$,438)\nfclose f\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(r.file("out.txt"), "440  END\n");
}

TEST_P(LongScriptLine, DrawsTheWholeText) {
  source_case c = GetParam();
  // The same case with the TEXT line where the assignment stood.
  auto swap = [](std::string& text) {
    size_t at = text.find(long_assignment);
    if (at != std::string::npos) text.replace(at, long_assignment.size(), long_text_line);
  };
  swap(c.script);
  swap(c.file);
  e2e_result r = run_case(c, "");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing);
  std::string ps = r.file("fig.ps");
  EXPECT_NE(ps.find("(Z) s"), std::string::npos);
  EXPECT_TRUE(render_postscript(r.dir / "fig.ps").ok);
}

const source_case source_cases[] = {
    {"in the script", "amove 0.5 5\n" + long_assignment + "\n", ""},
    {"in an include file", "amove 0.5 5\ninclude long.vux\n", long_assignment + "\n"},
    // The variable is known to the script before the big file sets it.
    {"in a big file", "amove 0.5 5\ns$ = \"-\"\nbigfile long.vux\n", long_assignment + "\n"},
    {"last in an include file, without its line end", "amove 0.5 5\ninclude long.vux\n",
     long_assignment},
};

INSTANTIATE_TEST_SUITE_P(Sources, LongScriptLine, testing::ValuesIn(source_cases));

TEST(LongScriptLines, ATextPastItsRoomIsCutWithAReport) {
  std::string line = "text " + std::string(300, 'a') + "Q";
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 10\namove 0.5 5\n" + line + "\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing + "=== " + line + "\n3: TEXT line too long, cut to 254 characters \n");
  std::string ps = r.file("fig.ps");
  EXPECT_EQ(ps.find("(Q) s"), std::string::npos);
  EXPECT_TRUE(render_postscript(r.dir / "fig.ps").ok);
}

TEST(LongScriptLines, ATokenCountPastItsLimitIsStillReported) {
  std::string line = "amove 1 1";
  for (int i = 0; i < 290; ++i) line += " 1";
  e2e_result r = run_vux(
      {.args = {"fig"}, .files = {{"fig.vux", "size 10 10\n" + line + "\n"}}, .stdin_text = "n"});
  EXPECT_NE(r.out.find("2: Subscript out of range in tokenizer (use shorter lines) \n"),
            std::string::npos);
  // The line is one line: nothing of it runs as a command of its own.
  EXPECT_EQ(r.out.find("Unrecognised command"), std::string::npos);
}

}  // namespace
