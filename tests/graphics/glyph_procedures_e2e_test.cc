// Markers and vector characters are written once a page as procedures and
// each use is a call: scripts that draw them in every situation the drawing
// depends on look as they do with every use written out in full (the debug
// bit of the inline form), and render without an error.
#include <gtest/gtest.h>

#include <filesystem>
#include <string>

#include "harness/e2e.h"
#include "harness/inline_form.h"
#include "harness/render.h"

namespace {

namespace fs = std::filesystem;

// qualifier is a command-line option put before the script name; the default empty string means
// none.
struct script_case {
  const char* name;
  const char* script;
  const char* qualifier = "";
};

// Every built-in marker, in a grid of cells.
std::string marker_grid(double size) {
  const char* names[] = {
      "dot",      "cross",     "fcircle", "fsquare",   "ftriangle", "fdiamond", "circle", "square",
      "triangle", "diamond",   "plus",    "club",      "heart",     "diamondz", "spade",  "star",
      "snake",    "dag",       "ddag",    "asterix",   "asterisk",  "oplus",    "ominus", "otimes",
      "odot",     "trianglez", "wcircle", "wtriangle", "wsquare",   "wdiamond", "plane",  "handpen",
      "scircle",  "ssquare",   "phone",   "letter",    "star2",     "star3",    "star4",  "flower"};
  std::string s;
  int i = 0;
  for (const char* name : names) {
    // Eight to a row, cells 1.2 apart. The integer division picks the row: marker 9 lands in
    // column 1 of row 1, at (2.2, 2.2). The 40 names fill five rows, so the last points lie at 9.4
    // across and 5.8 up, inside the 11 by 8 page.
    s += "amove " + std::to_string(1 + (i % 8) * 1.2) + " " + std::to_string(1 + (i / 8) * 1.2) +
         "\nmarker " + name + " " + std::to_string(size) + "\n";
    ++i;
  }
  return s;
}

// The second grid lies on the first, so each marker is used again on the same page at another size
// and colour.
const std::string markers_in_colour =
    "size 11 8\nset color red\n" + marker_grid(0.5) + "set color blue\n" + marker_grid(0.2);
const std::string white_markers_on_colour =
    "size 11 8\namove 0.5 0.5\nbox 10 7 fill green\n" + marker_grid(0.8);
// The unequal scale inside the rotation makes strokes and outlines pass through a matrix that is
// not a plain turn or enlargement.
const std::string markers_turned = "size 14 12\namove 6 6\nbegin rotate 30\nbegin scale 1.5 0.6\n" +
                                   marker_grid(0.4) + "end scale\nend rotate\n";

// The entries keep pointers into the strings above, not copies. Those strings must therefore be
// defined earlier in this file, so that they are initialized first, and must not be changed
// afterwards.
const script_case cases[] = {
    {"markers_in_colour", markers_in_colour.c_str()},
    {"white_markers_on_colour", white_markers_on_colour.c_str()},
    {"markers_turned_and_squeezed", markers_turned.c_str()},
    {"markers_in_grey", markers_in_colour.c_str(), "/NOCOLOR"},
    {"tex_and_plotter_fonts",
     "size 14 8\nset hei 0.6\namove 1 6\nset font texcmr\ntext Roman x^2_i \\alpha\\beta\\gamma\n"
     "amove 1 4.5\nset font texcmit color red\ntext Italic \\int_0^\\infty e^{-t} dt\n"
     "amove 1 3\nset font plsr color blue\ntext Simplex plotter 123\n"
     "amove 1 1.5\nset font pltr\nset lstyle 2\ntext Triplex, dashed\n"},
    {"font_line_width",
     "size 12 6\nset fontlwidth 0.05\nset font plsr hei 0.8\namove 1 4\ntext Wide strokes\n"
     "amove 1 2\nmarker circle 0.6\nrmove 1 0\nmarker wsquare 0.6\nset fontlwidth 0\n"
     "amove 1 1\ntext Thin strokes\n"},
    {"text_turned_and_scaled",
     "size 12 12\namove 6 6\nbegin rotate 45\nbegin scale 2 0.7\nset font texcmr hei 0.5\n"
     "text Turned \\alpha^2\nmarker star 0.5\nend scale\nend rotate\n"},
    {"characters_in_a_path",
     "size 12 6\namove 1 3.5\nset font texcmb hei 1.5\nbegin path stroke fill cyan\n"
     "text Path\nend path\namove 1 0.5\nbegin clip\nbegin path clip\nset font plsr\ntext Clip\n"
     "end path\namove 0 0\nbox 12 6 fill red\nend clip\n"},
    {"tiny_and_huge_sizes",
     "size 20 15\nset font texcmr\namove 1 1\nset hei 0.0004\ntext tiny \\alpha\n"
     "marker circle 0.0004\namove 1 2\nset hei 0.004\ntext small \\alpha\nmarker fsquare 0.004\n"
     "amove 1 4\nset hei 8\ntext Bg\namove 15 12\nmarker wcircle 4\n"},
    {"negative_height",
     "size 10 10\nset font texcmr\namove 5 5\nset hei -1\ntext Ab\namove 3 3\nmarker ftriangle "
     "-1\n"},
    {"definitions_outlive_clip_gsave_and_eps",
     "size 14 8\nset font texcmr hei 0.8\nbegin clip\namove 0 0\nbegin path clip\nbox 14 8\n"
     "end path\namove 1 6\ntext First\nmarker circle 0.5\nend clip\ngsave\namove 1 4.5\n"
     "text First again\nmarker dot 0.5\nmarker circle 0.5\ngrestore\namove 8 1\n"
     "postscript logo.eps 4 2\namove 1 2\ntext First after\nmarker circle 0.5\nmarker dot 0.5\n"},
    {"graph_with_markers_and_a_key",
     "size 16 12\nbegin graph\n  size 16 12\n  data pts.dat\n  d1 marker fcircle color red key "
     "\"one\"\n  d2 marker wtriangle msize 0.5 key \"two\"\n  d3 marker plane key \"three\"\n"
     "  d1 err 10%\nend graph\n"},
    {"subroutine_marker_drawing_text",
     "size 10 10\nsub tag size value\n  set font texmi hei size\n  text \\alpha\n  return 0\n"
     "end sub\ndefine marker tag tag\namove 5 5\nmarker tag 1\ndefmarker mine texsy 65 1 0 0\n"
     "amove 2 2\nmarker mine 1\n"},
    {"math_text_page",
     "size 21 29.7\nset font texcmr hei 0.3\namove 1 27\nbegin text width 19\n"
     "Line x^{2} + y_{i0} = \\alpha^2_k e^{-t/\\tau}, \\sum_{n=0}^N a_n and \\sqrt{x+1}.\n"
     "A paragraph with \\frac{a}{b} and \\beta_{\\gamma} inside it, so that lines break.\n"
     "end text\n"},
};

std::string points_file() {
  std::string s;
  // Rows hold x and three data columns whose remainders scatter the points within fixed ranges:
  // row 1 is 1 37 58 31 and row 3 is 3 10 75 53.
  for (int i = 0; i < 300; ++i)
    s += std::to_string(i) + " " + std::to_string((i * 37) % 101) + " " +
         std::to_string((i * 53) % 89 + 5) + " " + std::to_string((i * 11) % 71 + 20) + "\n";
  return s;
}

// Names a failing case; without it GoogleTest would print the raw bytes of the struct.
void PrintTo(const script_case& c, std::ostream* os) { *os << c.name; }

class GlyphProcedures : public testing::TestWithParam<script_case> {};

TEST_P(GlyphProcedures, LookAsWhenEveryUseIsWrittenInline) {
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  const script_case& c = GetParam();
  // All cases get the data file and the logo, though most scripts name neither.
  e2e_run run{.args = {"fig"},
              .files = {{"fig.vux", c.script},
                        {"pts.dat", points_file()},
                        {"logo.eps", read_file(fs::path(VUX_SOURCE_DIR) / "examples/logo.eps")}},
              .stdin_closed = true};
  // The option goes in front, giving for example /NOCOLOR fig.
  if (*c.qualifier) run.args.insert(run.args.begin(), c.qualifier);
  inline_form_comparison r = compare_with_inline_form(run, "fig.ps");
  ASSERT_EQ(r.compact.status, 0) << r.compact.out;
  // Messages carry a line number, a colon and a space before their text, so a run without messages
  // has no such pair in its output.
  EXPECT_EQ(r.compact.out.find(": "), std::string::npos) << r.compact.out;
  ASSERT_TRUE(r.rendered()) << r.compact_page.gs_output << r.inline_page.gs_output;
  ASSERT_TRUE(r.difference.same_size);
  // Differences away from edges fail the test; the total and the largest are recorded as
  // properties with no limit set on them.
  EXPECT_EQ(r.difference.off_edges, 0) << r.difference.pixels << " pixels differ";
  RecordProperty("pixels_differing", static_cast<int>(r.difference.pixels));
  RecordProperty("largest_difference", r.difference.largest);
  std::string compact = r.compact.file("fig.ps");
  // Guards the comparison itself: if the compact run also wrote its glyphs inline, the two pages
  // would match without testing any procedure.
  EXPECT_NE(compact.find("} bind def \n"), std::string::npos) << "drawn from procedures";
}

// GoogleTest accepts just letters, digits and underscores in these names, and they must be unique,
// so the name of a new case has to obey that.
INSTANTIATE_TEST_SUITE_P(Scripts, GlyphProcedures, testing::ValuesIn(cases),
                         [](const testing::TestParamInfo<script_case>& p) { return p.param.name; });

}  // namespace
