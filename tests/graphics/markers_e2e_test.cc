// The MARKER, DEFMARKER, DEFINE MARKER and PLOTTER commands through the real
// binary: the PostScript text where it is fixed, and a rendered sheet of all
// the built-in markers.
#include <gtest/gtest.h>

#include <algorithm>
#include <cmath>
#include <string>

#include "graphics/marker_texts.h"
#include "harness/e2e.h"
#include "harness/render.h"
#include "language/marker_table.h"

namespace {

e2e_result run_script(const std::string& text) {
  return run_vux({.args = {"fig"}, .files = {{"fig.vux", text}}, .stdin_closed = true});
}

// The script run with markers and vector characters written inline: /DEBUG
// and its answers (the debug bit of the inline form, no trace).
e2e_result run_script_inline(const std::string& text) {
  return run_vux(
      {.args = {"/DEBUG", "fig"}, .files = {{"fig.vux", text}}, .stdin_text = "2048\n0\n"});
}

// What a marker at (2, 3) writes: the move to its point, then the marker.
const std::string marker_at_2_3 = "2 3 m \n" + fcircle_at_2_3;
const std::string marker_at_2_3_inline = "2 3 m \n" + fcircle_at_2_3_inline;

// If the set-up's end is missing, the whole text is returned so that a failing comparison shows
// it. Adding to npos instead would wrap round to offset 25 and cut the text at a wrong place.
std::string after_setup(const std::string& ps) {
  // The set-up ends with the defaults and the move to the origin.
  const std::string end = "0 0 0 setrgbcolor \n0 0 m \n";
  size_t at = ps.find(end);
  return at == std::string::npos ? ps : ps.substr(at + end.size());
}

// The end of a page with no line pending: a stroke before showpage would mean that a marker had
// left part of a path behind.
const std::string trailer = "showpage \ngrestore \n%%Trailer \n\x04 \n";

TEST(MarkerCommand, FcircleAtSizePointThreeWritesTheMarkerFontCharacter) {
  // Three routes to height 0.3: the default height, 2 * 0.15, and 3 * 0.1 with the marker chosen
  // by its number. All must give the same text, with character size 0.21, which is 0.7 of the
  // height.
  for (const char* line : {"set hei 0.3\nmarker fcircle\n", "set hei 0.15\nmarker fcircle 2\n",
                           "set hei 0.1\nmarker 3 3\n"}) {
    e2e_result r = run_script(std::string("size 10 12\namove 2 3\n") + line);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
    EXPECT_EQ(after_setup(r.file("fig.ps")), marker_at_2_3 + trailer) << line;
    r = run_script_inline(std::string("size 10 12\namove 2 3\n") + line);
    ASSERT_EQ(r.status, 0);
    EXPECT_EQ(after_setup(r.file("fig.ps")), marker_at_2_3_inline + trailer) << line;
  }
}

TEST(MarkerCommand, DefmarkerReplacesABuiltInForLaterLines) {
  e2e_result r =
      run_script("size 10 12\namove 2 3\nmarker dot\ndefmarker dot pszd 108 1 0 0\nmarker dot\n");
  ASSERT_EQ(r.status, 0);
  std::string ps = after_setup(r.file("fig.ps"));
  // Each of the two markers has a procedure of its own.
  size_t times = ps.find("/Times-Roman f (\\56) s m} bind def \n3 M1 \n");
  // Character 108 is the letter l, drawn at size 1, where the built-in dot is a Times full stop,
  // octal 56, at size 3.
  size_t dingbat = ps.find("/ZapfDingbats f (l) s m} bind def \n1 M2 \n");
  EXPECT_NE(times, std::string::npos) << ps;
  EXPECT_NE(dingbat, std::string::npos) << ps;
  EXPECT_LT(times, dingbat);
}

TEST(MarkerCommand, ASubroutineMarkerWithoutItsSubroutineIsReportedWhenDrawn) {
  e2e_result r = run_script("size 10 12\ndefine marker blob drawblob\namove 2 3\nmarker blob\n");
  ASSERT_EQ(r.status, 0);
  EXPECT_EQ(r.out,
            "\n Writing output to file (fig.ps) \n=== marker blob\n"
            "4: You MUST define the sub before defining the marker\n");
  EXPECT_EQ(after_setup(r.file("fig.ps")), "2 3 m \n" + trailer);
}

TEST(MarkerCommand, AnUnknownNameIsReportedWhenCompiledAndDrawsNothing) {
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 12\namove 2 3\nmarker nosuch\n"}},
                          .stdin_text = "n\n"});
  ASSERT_EQ(r.status, 0);
  EXPECT_NE(r.out.find("=== marker nosuch\n3: Invalid marker name {NOSUCH} \n"), std::string::npos)
      << r.out;
  // The failed lookup leaves number 0 for the marker, so a second message follows the one about
  // the name.
  EXPECT_NE(r.out.find("3: Invalid marker number 0 \n"), std::string::npos) << r.out;
}

TEST(PlotterCommand, FontsOneToEightAreDrawnFromThePlotterFont) {
  e2e_result r = run_script(
      "size 10 12\namove 2 3\ndefmarker mya rm 65 1 0 0\ndefmarker myb ssbi 65 1 0 0\n"
      "marker mya\nplotter fonts\nmarker mya\nmarker myb\n");
  ASSERT_EQ(r.status, 0);
  std::string ps = after_setup(r.file("fig.ps"));
  const std::string times = "/Times-Roman f (A) s m} bind def \n1 M1 \n";
  size_t plotter = ps.find(times);
  ASSERT_NE(plotter, std::string::npos) << ps;
  // Cutting after the Times call removes its own f, so a later one would come from a PostScript
  // font selected after PLOTTER.
  std::string after = ps.substr(plotter + times.size());
  EXPECT_EQ(after.find(" f "), std::string::npos) << "no PostScript font after PLOTTER: " << after;
  // Hershey characters set their own stroke width (40 thousandths of the
  // height) and are stroked; both fonts draw the one character of the
  // plotter font, and each marker calls it.
  const std::string stroked = "1 index setmatrix stroke grestore \n";
  // One counter numbers characters and markers together: the Times marker took M1, the shared
  // character is G2, and the two markers after it are M3 and M4.
  size_t glyph = after.find("/G2 {");
  ASSERT_NE(glyph, std::string::npos) << after;
  EXPECT_NE(after.find("dup 40 mul ", glyph), std::string::npos) << after;
  EXPECT_NE(after.find(stroked, glyph), std::string::npos) << after;
  EXPECT_EQ(after.find("/G", glyph + 1), std::string::npos) << "one procedure: " << after;
  EXPECT_NE(after.find("G2 grestore} bind def \n1 M3 \n"), std::string::npos) << after;
  EXPECT_NE(after.find("G2 grestore} bind def \n1 M4 \n"), std::string::npos) << after;
  r = run_script_inline(
      "size 10 12\namove 2 3\ndefmarker mya rm 65 1 0 0\ndefmarker myb ssbi 65 1 0 0\n"
      "marker mya\nplotter fonts\nmarker mya\nmarker myb\n");
  ps = after_setup(r.file("fig.ps"));
  plotter = ps.find(" 1.000000 /Times-Roman f (A) s 2 3 m \n");
  ASSERT_NE(plotter, std::string::npos) << ps;
  // The match is 38 characters long, so 40 goes past it and the f inside it does not reach the
  // next check.
  after = ps.substr(plotter + 40);
  EXPECT_EQ(after.find(" f "), std::string::npos) << "no PostScript font after PLOTTER: " << after;
  // Height 1 times 40 / 1000 gives 0.04. Inline, the character is written out per marker, so the
  // width must occur twice.
  size_t first = after.find("0.04 setlinewidth \n");
  ASSERT_NE(first, std::string::npos) << after;
  EXPECT_NE(after.find("0.04 setlinewidth \n", first + 1), std::string::npos)
      << "both fonts switched";
  EXPECT_NE(after.find("gsave \nstroke \ngrestore \n"), std::string::npos);
}

// ---- A sheet of every built-in marker, seven to a row, checked by pixels.

constexpr double cell = 2.0;  // cm around each marker point
constexpr int per_row = 7;

// Corners are inclusive and start inverted, so the first inked pixel sets all four. With count 0
// they mean nothing.
struct ink_box {
  int count = 0;
  int x1 = 1 << 20, y1 = 1 << 20, x2 = -1, y2 = -1;
};

// Both ranges are inclusive, and the caller keeps them on the page. A pixel not exactly white
// counts as ink, whatever its colour.
ink_box ink_in(const rendered_page& page, int x1, int y1, int x2, int y2) {
  ink_box box;
  for (int x = x1; x <= x2; ++x) {
    for (int y = y1; y <= y2; ++y) {
      if (page.at(x, y) == rgb::white) continue;
      ++box.count;
      box.x1 = std::min(box.x1, x);
      box.y1 = std::min(box.y1, y);
      box.x2 = std::max(box.x2, x);
      box.y2 = std::max(box.y2, y);
    }
  }
  return box;
}

TEST(MarkerSheet, EveryBuiltInMarkerInksItsCellCentredOnItsPoint) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  std::string script = "size 15 16\nset hei 1\n";
  std::vector<std::pair<double, double>> points;
  int i = 0;
  for (const builtin_marker& m : builtin_markers()) {
    // Columns run right from 1 and rows down from 13: index 9 is column 2 of row 1, at (5, 11).
    double x = 1 + cell * (i % per_row), y = 13 - cell * (i / per_row);
    points.push_back({x, y});
    script += "amove " + std::to_string(x) + " " + std::to_string(y) + "\nmarker " +
              std::string(m.name) + "\n";
    ++i;
  }
  e2e_result r = run_script(script);
  ASSERT_EQ(r.status, 0);
  ASSERT_EQ(r.out, "\n Writing output to file (fig.ps) \n");
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  int total = 0;
  for (size_t n = 0; n < points.size(); ++n) {
    const std::string name(builtin_markers()[n].name);
    auto [x, y] = points[n];
    int cx = user_pixel_x(x), cy = user_pixel_y(y);
    int half = static_cast<int>(cell / 2 * points_per_cm);
    // The inner box drops a rim two pixels wide. Equal counts then prove the rim empty, which also
    // keeps a pixel on the border of two cells from being counted twice in total.
    ink_box inside = ink_in(page, cx - half + 2, cy - half + 2, cx + half - 2, cy + half - 2);
    ink_box whole = ink_in(page, cx - half, cy - half, cx + half, cy + half);
    total += whole.count;
    ASSERT_GT(inside.count, 10) << name;
    EXPECT_EQ(whole.count, inside.count) << name << " reaches the edge of its cell";
    // Centred: the middle of the ink lies within 0.1 cm of the point.
    double mid_x = (inside.x1 + inside.x2 + 1) / 2.0 / points_per_cm - portrait_origin_x_cm;
    // A pixel spans from its index to the next, hence the + 1: pixels 10 to 19 are centred on 15.
    double mid_y = (inside.y1 + inside.y2 + 1) / 2.0 / points_per_cm - portrait_origin_y_cm;
    EXPECT_NEAR(mid_x, x, 0.1) << name;
    EXPECT_NEAR(mid_y, y, 0.1) << name;
  }
  // Nothing is drawn outside the cells.
  ink_box all = ink_in(page, 0, 0, page.width - 1, page.height - 1);
  EXPECT_EQ(all.count, total);

  // Each shape is the one its name says: ink (or none) at places of the cell.
  struct probe {
    const char* name;
    double dx, dy;  // cm from the marker point
    bool inked;
  };
  // At height 1 the disc has radius 0.35, half of 0.7: FCIRCLE is inked at 0.3 along an axis but
  // not at (0.33, 0.33), which is 0.47 from the centre. CROSS has diagonal arms, so the places
  // beside and above its centre stay white.
  constexpr probe probes[] = {
      {"PLUS", 0, 0, true},
      {"PLUS", 0.25, 0, true},
      {"PLUS", -0.25, 0, true},
      {"PLUS", 0, 0.25, true},
      {"PLUS", 0, -0.25, true},
      {"PLUS", 0.2, 0.2, false},
      {"PLUS", -0.2, -0.2, false},
      {"CROSS", 0, 0, true},
      {"CROSS", 0, 0.2, false},
      {"CROSS", 0.2, 0, false},
      {"FCIRCLE", 0, 0, true},
      {"FCIRCLE", 0.3, 0, true},
      {"FCIRCLE", 0.33, 0.33, false},
      {"CIRCLE", 0, 0, false},
      {"WCIRCLE", 0, 0, false},
      {"FSQUARE", 0.3, 0.3, true},
      {"SQUARE", 0, 0, false},
      {"FDIAMOND", 0, 0.4, true},
      {"FDIAMOND", 0.3, 0.4, false},
      {"FTRIANGLE", 0, 0, true},
      {"FTRIANGLE", 0.3, 0.25, false},
      {"STAR", 0, 0, true},
      {"STAR", 0, 0.18, true},
      {"STAR", 0.1, 0.3, false},
      {"DOT", 0, 0, true},
      {"DOT", 0.25, 0, false},
  };
  for (const probe& p : probes) {
    // Probe names must occur in the table, in capitals, since the search ends at a match and
    // nowhere else.
    int n = 0;
    while (builtin_markers()[static_cast<size_t>(n)].name != p.name) ++n;
    auto [x, y] = points[static_cast<size_t>(n)];
    int px = user_pixel_x(x + p.dx), py = user_pixel_y(y + p.dy);
    // A 3 by 3 window allows for rounding of one pixel; a blank probe needs all nine pixels white.
    bool inked = ink_in(page, px - 1, py - 1, px + 1, py + 1).count > 0;
    EXPECT_EQ(inked, p.inked) << p.name << " at " << p.dx << " " << p.dy;
  }
}

TEST(MarkerSheet, FilledMarkersTakeTheDrawingColourAndWhiteOnesStayWhiteInside) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  // Height 2 * 1.5 gives a disc of radius 1.05, larger than the white square laid over it, whose
  // edge lies about 0.7 out. The points 0.9 up and at (0.5, 0.5) are both within the disc, so blue
  // shows the disc and white shows the square's own fill.
  e2e_result r = run_script(
      "size 10 12\nset hei 2\nset color blue\namove 3 3\nmarker fcircle 1.5\namove 3 3\nmarker "
      "wsquare\n"
      "amove 7 3\nmarker wsquare\nset color red\namove 5 8\nmarker fdiamond\n");
  ASSERT_EQ(r.status, 0);
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  auto at = [&](double x, double y) { return user_colour(page, x, y); };
  // The white square covers the middle of the blue circle drawn before it.
  EXPECT_EQ(at(3, 3), rgb::white);
  EXPECT_EQ(at(7, 3), rgb::white);
  EXPECT_EQ(at(3, 3 + 0.9), rgb::blue) << "the circle pokes out above the square";
  EXPECT_EQ(at(3 + 0.5, 3 + 0.5), rgb::white) << "inside the square's corner";
  bool outline = false;
  // The thin outline may fall a pixel to either side after rounding, so three neighbours are
  // tried.
  for (int dx = -1; dx <= 1; ++dx)
    outline |= page.at(user_pixel_x(7 + 0.7) + dx, user_pixel_y(3)) == rgb::blue;
  EXPECT_TRUE(outline) << "the white square's outline is blue";
  EXPECT_EQ(at(5, 8), rgb::red);
  EXPECT_EQ(at(5, 8 + 0.8), rgb::red);
  EXPECT_EQ(at(5 + 0.5, 8 + 0.8), rgb::white);
}

}  // namespace
