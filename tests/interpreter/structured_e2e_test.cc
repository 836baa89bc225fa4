// Features that meet across modules: loops over file channels, markers
// drawn by user subroutines.
#include <gtest/gtest.h>

#include "harness/e2e.h"

namespace {

// UNTIL stands at the head of the loop, so three data lines give three output lines and no fourth.
// A number is written with a blank after it and a string without: "a" and 1*10 become "a10 ".
TEST(ChannelLoops, UntilEofReadsEveryLineOfAFile) {
  e2e_result r =
      run_vux({.args = {"fig"},
               .files = {{"fig.vux",
                          "size 10 12\nfopen \"data.txt\" f read\nfopen \"out.txt\" g write\n"
                          "until eof(f)\nfread f w$ n\nfwriteln g w$ n*10\nnext\n"
                          "fclose f\nfclose g\n"},
                         {"data.txt", "a 1\nb 2\nc 3\n"}},
               .stdin_closed = true});
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  EXPECT_EQ(r.file("out.txt"), "a10 \nb20 \nc30 \n");
}

// MARKER gives no size here, so the text height 0.5 reaches mk as s, and RLINE from 3 3 ends at
// 3.5 3.
TEST(SubroutineMarkers, RunTheirSubroutineWithTheSize) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux",
                                     "size 10 12\nsub mk s v\namove 3 3\nrline s 0\nend sub\n"
                                     "define marker mine mk\namove 2 2\nset hei 0.5\n"
                                     "marker mine\n"}},
                          .stdin_closed = true});
  EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  EXPECT_NE(r.file("fig.ps").find("3 3 m \n3.5 3 l \n"), std::string::npos) << r.file("fig.ps");
}

}  // namespace
