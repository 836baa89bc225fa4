// Axes of graphs run through the real binary: their messages, and ticks and
// labels as Ghostscript draws them.
#include <gtest/gtest.h>

#include <string>

#include "harness/e2e.h"
#include "harness/render.h"
#include "interpreter/script_probe.h"

namespace {

// Data from (0, 1) to (10, 5): X runs -1 to 11 in steps of 2, Y 0.5 to 5.5
// in steps of 0.5. A 10 x 10 graph at the origin puts the axes from 1.5 to
// 8.5 cm on the page.
const std::string data_file = "0 1\n10 5\n";

e2e_result run_graph(const std::string& options) {
  std::string script =
      "size 10 10\nbegin graph\n  nobox\n  data d.dat\n  d1 line\n" + options + "end graph\n";
  return run_vux({.args = {"fig"},
                  .files = {{"fig.vux", script}, {"d.dat", data_file}},
                  .stdin_closed = true});
}

TEST(AxisRun, RefusedSpacingsAreReportedOncePerAxisAndTheGraphIsDrawn) {
  e2e_result r =
      run_graph("  xaxis dticks 0.001\n  yaxis dsubticks 0.0001\n  y2axis log min 0 max 100\n");
  EXPECT_EQ(r.status, 0);
  // X and X2 take the XAXIS line, Y and Y2 the YAXIS line, but a log axis
  // has no subticks; its range of 0 is reported.
  EXPECT_EQ(messages(r),
            "=== end graph\n"
            "9: too many ticks \n9: too many subticks \n9: too many ticks \n"
            "9: FATAL ERROR, LOG AXIS WITH MIN OF ZERO***\n");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  EXPECT_TRUE(page.ok) << page.gs_output;
}

TEST(AxisRun, TicksOfTheTopAndRightAxesPointIntoTheGraph) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e_result r =
      run_graph("  xticks length 0.3\n  yticks length 0.3\n  xsubticks off\n  ysubticks off\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(messages(r), "");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  // x = 6 lies at 1.5 + 7/12 * 7 cm, y = 3 at 1.5 + 2.5/5 * 7 cm.
  double x6 = 1.5 + 7.0 / 12 * 7, y3 = 1.5 + 2.5 / 5 * 7;
  EXPECT_TRUE(user_ink_near(page, x6, 1.5 + 0.2, 1));  // X: up
  EXPECT_TRUE(user_ink_near(page, x6, 8.5 - 0.2, 1));  // X2: down
  EXPECT_FALSE(user_ink_near(page, x6, 8.5 + 0.2, 1));
  EXPECT_TRUE(user_ink_near(page, 1.5 + 0.2, y3, 1));  // Y: right
  EXPECT_TRUE(user_ink_near(page, 8.5 - 0.2, y3, 1));  // Y2: left
  EXPECT_FALSE(user_ink_near(page, 8.5 + 0.2, y3, 1));
  // Between ticks the inside stays white.
  EXPECT_FALSE(user_ink_near(page, x6 + 0.3, 8.5 - 0.2, 1));
}

TEST(AxisRun, LabelsOfTheTopAndRightAxesAppearWhenSwitchedOn) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  e2e_result off = run_graph("");
  e2e_result on = run_graph("  x2labels on\n  y2labels on\n");
  EXPECT_EQ(messages(on), "");
  rendered_page plain = render_postscript(off.dir / "fig.ps");
  rendered_page labelled = render_postscript(on.dir / "fig.ps");
  ASSERT_TRUE(plain.ok) << plain.gs_output;
  ASSERT_TRUE(labelled.ok) << labelled.gs_output;
  // "6" above the top axis and "3.0" right of the right axis.
  double x6 = 1.5 + 7.0 / 12 * 7, y3 = 1.5 + 2.5 / 5 * 7;
  double e = 7.0 / 23;
  EXPECT_FALSE(user_ink_near(plain, x6, 8.5 + 0.5 * e + 0.3 * e, 2));
  EXPECT_TRUE(user_ink_near(labelled, x6, 8.5 + 0.2 * e + 0.5 * e + 0.3 * e, 2));
  EXPECT_FALSE(user_ink_near(plain, 8.5 + 0.4, y3, 2));
  EXPECT_TRUE(user_ink_near(labelled, 8.5 + 0.4, y3, 2));
}

}  // namespace
