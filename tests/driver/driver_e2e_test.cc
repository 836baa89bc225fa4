// The compile-and-run driver through the real binary: the question,
// continuation lines, include files and the empty buffer.
#include <gtest/gtest.h>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

const std::string bad_script = "size 10 8\nfoo\namove 1 1\n";
// The message names the verb in capitals and follows an echo of its line. The question comes with
// the last line, 3, which is echoed too because no message had shown it yet.
const std::string compile_report =
    "=== foo\n2: Unrecognised command verb {FOO}   0 \n=== amove 1 1\n3: Abort (Y/N)  [Y] \n";

struct answer_case {
  const char* answer;
  bool runs;
};

// GoogleTest prints a failing parameter through this function; the brackets make the empty answer
// and the bare newline visible.
void PrintTo(const answer_case& c, std::ostream* os) { *os << '[' << c.answer << ']'; }

class AbortQuestion : public testing::TestWithParam<answer_case> {};

TEST_P(AbortQuestion, OnlyNRunsTheScript) {
  e2e_result r = run_vux(
      {.args = {"fig"}, .files = {{"fig.vux", bad_script}}, .stdin_text = GetParam().answer});
  // A run declined writes nothing, and says so in its status.
  EXPECT_EQ(r.status, GetParam().runs ? 0 : 1);
  EXPECT_EQ(r.has_file("fig.ps"), GetParam().runs);
  std::string expected = compile_report;
  if (GetParam().runs) expected += "\n Writing output to file (fig.ps) \n";
  EXPECT_EQ(r.out, expected);
}

// A bare newline takes the default Y shown in the question, and empty input declines as well.
const answer_case answer_cases[] = {
    {"\n", false}, {"y", false}, {"Y", false}, {"", false}, {"n", true}, {"N", true},
};

INSTANTIATE_TEST_SUITE_P(Answers, AbortQuestion, testing::ValuesIn(answer_cases));

// No question appears in the output, and the run goes ahead even with stdin closed, where a
// question would have been declined.
TEST(Driver, AScriptWithoutMessagesRunsWithoutAsking) {
  e2e_result r = run_vux(
      {.args = {"fig"}, .files = {{"fig.vux", "size 10 8\namove 1 1\n"}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  EXPECT_TRUE(r.has_file("fig.ps"));
}

TEST(Driver, AContinuationLineJoinsTheNextLineIntoOneSlot) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 8\nbox 2 2 &\nfill red\nfoo\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.out, "=== foo\n3: Unrecognised command verb {FOO}   0 \n3: Abort (Y/N)  [Y] \n");
}

TEST(Driver, TraceShowsTheJoinedSourceAndAlwaysAsks) {
  e2e_result r = run_vux(
      {.args = {"/TRACE", "fig"}, .files = {{"fig.vux", "size 10 8 &\n"}}, .stdin_text = "y"});
  // The "&" on the last line has nothing to join; it is dropped and the blank before it stays,
  // hence two blanks at the end. The question comes although the script has no errors.
  EXPECT_EQ(r.out, "1: Source | size 10 8  \n1: Abort (Y/N)  [Y] \n");
}

// The source lines it echoes are messages: the executed lines come only after
// the answer n, and without it not at all.
TEST(Driver, TraceEchoesTheExecutedLinesOnlyAfterTheAnswerN) {
  const std::string compiled = "1: Source | size 4 4 \n2: Source | box 1 1 \n2: Abort (Y/N)  [Y] \n";
  e2e_result run = run_vux(
      {.args = {"/TRACE", "fig"}, .files = {{"fig.vux", "size 4 4\nbox 1 1\n"}}, .stdin_text = "n"});
  EXPECT_EQ(run.status, 0);
  // The output file is announced between the two trace lines: "size" is echoed first, and the file
  // is reported before "box" is.
  EXPECT_EQ(run.out, compiled + "1: Trace |size 4 4\n\n Writing output to file (fig.ps) \n" +
                         "2: Trace |box 1 1\n");
  // Closed input counts as a refusal, so the status is 1 and the output stops at the question.
  e2e_result declined = run_vux({.args = {"/TRACE", "fig"},
                                 .files = {{"fig.vux", "size 4 4\nbox 1 1\n"}},
                                 .stdin_closed = true});
  EXPECT_EQ(declined.status, 1);
  EXPECT_EQ(declined.out, compiled);
}

TEST(Driver, IncludedLinesTakeSlotsOfTheirOwn) {
  e2e_result r =
      run_vux({.args = {"fig"},
               .files = {{"fig.vux", "size 10 8\namove 1 1\ninclude part.vux\namove 2 2\nbar\n"},
                         {"part.vux", "amove 3 3\nfoo\n"}},
               .stdin_closed = true});
  // The include line keeps slot 3 and the two lines of part.vux take 4 and 5, which makes "foo" 5.
  // The script goes on at 6, so "bar" is 7.
  EXPECT_EQ(r.out,
            "=== foo\n5: Unrecognised command verb {FOO}   0 \n"
            "=== bar\n7: Unrecognised command verb {BAR}   0 \n7: Abort (Y/N)  [Y] \n");
}

TEST(Driver, AMissingIncludeFileIsReportedAndCompilingGoesOn) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 8\ninclude none.vux\nfoo\n"}},
                          .stdin_closed = true});
  // The failed include still occupies slot 2, so "foo" stays at 3. The system's reason goes to
  // stderr, apart from the numbered message.
  EXPECT_EQ(r.out,
            "=== include none.vux\n2: Unable to open input file {NONE.VUX} \n"
            "=== foo\n3: Unrecognised command verb {FOO}   0 \n3: Abort (Y/N)  [Y] \n");
  EXPECT_EQ(
      r.err,
      "KVUX V3.3b,  Compiling...\nReason: No such file or directory\nKVUX V3.3b,  Running...\n");
}

TEST(Driver, ATenthNestedIncludeIsRefused) {
  std::map<std::string, std::string> files{{"fig.vux", "size 10 8\ninclude i1.vux\n"}};
  // Each file includes the next, so i1 to i9 fill nine levels and i10 would be the tenth. i10.vux
  // does exist, which keeps the refusal distinct from a missing file; i11.vux is never asked for.
  for (int i = 1; i <= 10; ++i)
    files["i" + std::to_string(i) + ".vux"] = "include i" + std::to_string(i + 1) + ".vux\n";
  e2e_result r = run_vux({.args = {"fig"}, .files = files, .stdin_closed = true});
  EXPECT_NE(r.out.find("Too many nested include files, {I10.VUX} not read \n"), std::string::npos)
      << r.out;
}

// No script is named, so there is nothing to compile: the status is 1, as for a declined run, but
// without a message or a question.
TEST(Driver, AnEmptyBufferCompilesNothingAndWritesNothing) {
  e2e_result r = run_vux({.args = {"/MENU", "/DRA"}, .stdin_closed = true});
  EXPECT_EQ(r.status, 1);
  EXPECT_EQ(r.out, "");
  EXPECT_TRUE(r.written.empty());
}

TEST(Driver, CtrlZLinesCompileAsEmptyLines) {
  // The literal is split after \x1a because a hex escape takes every hex digit that follows, and
  // the "f" of "foo" is one. "foo" would be reported if it were compiled, so the silent run shows
  // that the whole line was ignored.
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux",
                                     "size 10 8\n\x1a"
                                     "foo\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
}

}  // namespace

namespace {

TEST(Demo, TheDemoFigureRunsCleanlyAndRenders) {
  std::string demo = read_file(std::string(VUX_SOURCE_DIR) + "/examples/demo.vux");
  // An unreadable demo would otherwise reach the run as an empty script and fail later with a less
  // clear message.
  ASSERT_FALSE(demo.empty());
  e2e_result r =
      run_vux({.args = {"/EPS", "demo"}, .files = {{"demo.vux", demo}}, .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "\n Writing output to file (demo.eps) \n");
  rendered_page page = render_postscript(r.dir / "demo.eps", true);
  EXPECT_TRUE(page.ok) << page.gs_output;
  // The red source box and the blue target box.
  EXPECT_EQ(eps_user_colour(page, 3, 6.5), rgb::red);
  EXPECT_EQ(eps_user_colour(page, 11, 6.5).b, 255);
}

}  // namespace

namespace {

// A big file is handled while the script runs, so its bad verb is reported after the output file
// is announced, without a question and with status 0. The script's PART.DAT finds part.dat.
TEST(BigFiles, AreCompiledAndRunLineByLine) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 12\nbigfile PART.DAT\n"},
                                    {"part.dat", "amove 1 1\r\naline 2 2\nfoo\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      "\n Writing output to file (fig.ps) \n=== foo\n3: Unrecognised command verb {FOO}   0 \n");
  // The first line of part.dat ends in CR LF; its move must come out as cleanly as the line after
  // it.
  EXPECT_NE(r.file("fig.ps").find("1 1 m \n2 2 l \n"), std::string::npos);
}

TEST(BigFiles, OneThatRunsItselfIsStoppedAtTheTenthLevel) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 12\nbigfile loop.dat\n"},
                                    {"loop.dat", "rmove 1 0\nbigfile loop.dat\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("3: Too many nested big files, {loop.dat} not read \n"), std::string::npos)
      << r.out;
  // Each level moves 1 cm right before it calls the file again. Nine levels run, so x reaches 9,
  // and the refused tenth would have written "10 0 m".
  EXPECT_NE(r.file("fig.ps").find("9 0 m \n"), std::string::npos);
  EXPECT_EQ(r.file("fig.ps").find("10 0 m \n"), std::string::npos);
}

}  // namespace

namespace {

TEST(Continuations, ThreeLinesEndingInAmpersandCompileAsTwoSlots) {
  e2e_result r = run_vux({.args = {"/TRACE", "fig"},
                          .files = {{"fig.vux", "amove 1 1 &\nrline 1 0 &\nrline 0 1 &\n"}},
                          .stdin_closed = true});
  // Only one line is joined on: the joined text keeps the second line's "&".
  EXPECT_EQ(r.out,
            "2: Source | amove 1 1 rline 1 0 & \n3: Source | rline 0 1  \n2: Abort (Y/N)  [Y] \n");
}

}  // namespace
