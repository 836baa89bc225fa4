/*
 * Checks how an EPS file is placed inside a figure: its bounding box is read, the picture is
 * scaled to the wanted width and put at the current point, and its text is copied between lines
 * that save and restore the PostScript state. The tests compare the written text exactly, then
 * make sure that bad boxes, flat scales, a full state stack and unreadable files write nothing and
 * leave the drawing state alone. A last test has Ghostscript draw the result and looks at its
 * pixels. An including test opens a page and makes its file first, then marks the output just
 * before the call, so that only the inclusion is compared.
 */
#include "graphics/eps.h"

#include <gtest/gtest.h>

#include <cmath>

#include "graphics/gstate.h"
#include "graphics/page_fixture.h"
#include "graphics/primitives.h"
#include "harness/render.h"

namespace {

class Eps : public page_test {
 protected:
  // Returns the path of the new file, in the form that include() takes.
  std::string write_eps(const std::string& text, const std::string& file = "pic.eps") {
    return folder.write(file, text);
  }
  // Includes the file and returns what was printed on the console.
  static std::string include(const std::string& path, double width, double height = 0) {
    return capture_stdout([&] { g_postscript(path, width, height); });
  }
};

// The box is 100 by 50 with its corner away from the origin, so both the scaling and the shift of
// the corner show up in the expected matrices.
constexpr char small_eps[] =
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 10 20 110 70\n"
    "10 20 moveto 110 70 lineto stroke\n"
    "showpage\n";

// The page set-up puts user (0, 0) at (42.5197, 28.6299) points, 28.3465 points a cm
// (72 x 0.393701 exactly: 28.346472).
constexpr char small_eps_framed[] =
    "/VUXSTATE save def \n"
    "gsave\n"
    "/a4small {} def /legal {} def\n"
    "/letter {} def /note {} def /copypage {} def \n"
    "/erasepage {} def /showpage {} def \n"
    // the current point (2, 3) becomes the origin
    " [28.3465 0 0 28.3465 99.2127 113.669] umatrix \n"
    " 0 0 m \n"
    // the scale 5 / 100 about that origin, by way of the device origin
    " [28.3465 0 0 28.3465 0 0] umatrix \n"
    "  [28.3465 0 0 28.3465 99.2127 113.669] umatrix \n"
    "  [28.3465 0 0 28.3465 0 0] umatrix \n"
    "  [1.41732 0 0 1.41732 0 0] umatrix \n"
    "  [1.41732 0 0 1.41732 99.2127 113.669] umatrix \n"
    "  [1.41732 0 0 1.41732 -1.42109e-14 0] umatrix \n"
    "  [1.41732 0 0 1.41732 99.2127 113.669] umatrix \n"
    // the lower left corner of the bounding box moves to the origin
    "  [1.41732 0 0 1.41732 85.0394 85.3229] umatrix \n"
    " 0 setgray 0 setlinecap 0 setlinewidth 0 setlinejoin\n"
    "10 setmiterlimit [] 0 setdash\n"
    "%!PS-Adobe-3.0 EPSF-3.0\n"
    "%%BoundingBox: 10 20 110 70\n"
    "10 20 moveto 110 70 lineto stroke\n"
    "showpage\n"
    "grestore VUXSTATE restore \n"
    // the figure's own state is written again
    " [28.3465 0 0 28.3465 42.5197 28.6299] umatrix \n"
    " 0 0 0 setrgbcolor \n"
    "0.02 setlinewidth \n"
    "[] 0 setdash \n";

TEST_F(Eps, SmallFileIsFramedScaledAndPlacedAtTheCurrentPoint) {
  open_page();
  std::string path = write_eps(small_eps);
  g_move(2, 3);
  mark();
  EXPECT_EQ(include(path, 5), "");
  // The origin moves to 42.5197 + 2 x 28.3465 = 99.2127 and 28.6299 + 3 x 28.3465 = 113.669. The
  // width 5 over 100 units gives 28.3465 x 0.05 = 1.41732 points a unit. Taking the box corner
  // (10, 20) back to the origin then leaves 99.2127 - 14.1732 = 85.0394 and 113.669 - 28.3465 =
  // 85.3229.
  EXPECT_EQ(since_mark(), small_eps_framed);
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  // The state saved for the inclusion has been taken off the stack again.
  EXPECT_EQ(gcore.depth, 0);
  EXPECT_EQ(g.xinline, 0);
}

TEST_F(Eps, DosLineEndsAndABoxGivenAtTheEndAreRead) {
  open_page();
  // The first box line only points to the end of the file, so the numbers must come from the last
  // one. The carriage returns are gone from the copied text, while the tab and the colon in the
  // last line are kept.
  std::string path = write_eps(
      "%!PS-Adobe-3.0 EPSF-3.0\r\n"
      "%%BoundingBox: (atend)\r\n"
      "newpath\r\n"
      "%%Trailer\r\n"
      "%%BoundingBox:\t0:0 200 100\r\n");
  mark();
  EXPECT_EQ(include(path, 4), "");
  std::string out = since_mark();
  // 4 cm over 200 units: 0.02 cm a unit.
  EXPECT_NE(out.find("  [0.566929 0 0 0.566929 42.5197 28.6299] umatrix \n"
                     " 0 setgray 0 setlinecap 0 setlinewidth 0 setlinejoin\n"
                     "10 setmiterlimit [] 0 setdash\n"
                     "%!PS-Adobe-3.0 EPSF-3.0\n"
                     "%%BoundingBox: (atend)\n"
                     "newpath\n"
                     "%%Trailer\n"
                     "%%BoundingBox:\t0:0 200 100\n"
                     "grestore VUXSTATE restore \n"),
            std::string::npos)
      << out;
}

TEST_F(Eps, LastLineWithoutItsLineEndDoesNotSwallowTheClosingLine) {
  open_page();
  // The file ends in a comment without a line end. Written straight after it, the closing line
  // would become part of that comment and PostScript would never restore the state.
  std::string path = write_eps("%%BoundingBox: 0 0 10 10\nnewpath\n%%EOF");
  mark();
  EXPECT_EQ(include(path, 1), "");
  std::string out = since_mark();
  EXPECT_NE(out.find("newpath\n%%EOF\ngrestore VUXSTATE restore \n"), std::string::npos) << out;
}

TEST_F(Eps, PendingLineIsStrokedBeforeTheFrame) {
  open_page();
  std::string path = write_eps(small_eps);
  g_move(1, 1);
  // The open path belongs to the figure, so its stroke must come before the save and the m inside
  // the frame, which starts a new path.
  g_line(2, 3);
  mark();
  EXPECT_EQ(include(path, 5), "");
  EXPECT_EQ(since_mark(), "stroke \n" + std::string(small_eps_framed));
}

// The label ends up in the test's name, so it may hold only letters, digits and underscores.
struct invalid_case {
  std::string label, text;
};

void PrintTo(const invalid_case& c, std::ostream* os) { *os << c.label; }

class InvalidEps : public Eps, public testing::WithParamInterface<invalid_case> {};

TEST_P(InvalidEps, IsReportedAndLeavesTheOutputAndStateUnchanged) {
  open_page();
  std::string path = write_eps(GetParam().text);
  g_move(2, 3);
  // A width other than the default is set on purpose: a state that was reset, and not left alone,
  // would show in the last check.
  g_set_line_width(0.1);
  gmatrix before = g.image;
  mark();
  EXPECT_EQ(include(path, 5), "0: Invalid EPS file\n");
  EXPECT_EQ(since_mark(), "");
  EXPECT_EQ(gcore.depth, 0);
  double x, y;
  g_get_xy(x, y);
  EXPECT_EQ(x, 2);
  EXPECT_EQ(y, 3);
  EXPECT_EQ(g.image, before);
  EXPECT_EQ(g.lwidth, 0.1);
}

// A box counts only if its tag starts the line and four finite numbers span a width and a height
// above zero. The digit in 1O0 is a letter O, and -1e308 to 1e308 overflows to an infinite width.
// The last box line decides even when an earlier one was good. In the last case 190 characters
// stand before the tag, so a reader that cut lines into pieces of that length could mistake it for
// a line start.
INSTANTIATE_TEST_SUITE_P(
    Cases, InvalidEps,
    testing::Values(invalid_case{"NoBoundingBox", "%!PS\nnewpath\n"}, invalid_case{"EmptyFile", ""},
                    invalid_case{"ZeroWidth", "%%BoundingBox: 10 0 10 50\n"},
                    invalid_case{"ZeroHeight", "%%BoundingBox: 0 7 100 7\n"},
                    invalid_case{"OnlyAtend", "%%BoundingBox: (atend)\n"},
                    invalid_case{"ThreeNumbers", "%%BoundingBox: 0 0 100\n"},
                    invalid_case{"NoNumbers", "%%BoundingBox:\n"},
                    invalid_case{"NotANumber", "%%BoundingBox: 0 0 1O0 50\n"},
                    invalid_case{"Infinite", "%%BoundingBox: 0 0 1e999 50\n"},
                    invalid_case{"NaN", "%%BoundingBox: 0 0 nan 50\n"},
                    invalid_case{"WidthTooLarge", "%%BoundingBox: -1e308 0 1e308 50\n"},
                    invalid_case{"LastLineWinsEvenWhenBad",
                                 "%%BoundingBox: 0 0 100 50\n%%BoundingBox: 0 0 0 0\n"},
                    invalid_case{"IndentedTag", " %%BoundingBox: 0 0 100 50\n"},
                    invalid_case{"TagInsideALongLine",
                                 "%" + std::string(189, 'x') + "%%BoundingBox: 0 0 100 50\n"}),
    [](const testing::TestParamInfo<invalid_case>& test) { return test.param.label; });

// Scaled to nothing (or to no finite size) the picture could only be drawn
// under a flat matrix: it is not drawn, with one message, and nothing changes.
TEST_F(Eps, AFlatScaleDrawsNothing) {
  open_page();
  std::string path = write_eps(small_eps);
  g_move(2, 3);
  gmatrix before = g.image;
  // A width of 1e-200 is not zero itself, but the area of the scaled unit square underflows to
  // zero, so it must be treated like 0. NaN fails no simple comparison with zero and needs
  // catching too.
  for (double width : {0.0, 1e-200, std::nan("")}) {
    mark();
    EXPECT_EQ(include(path, width), "0: Image matrix FLAT, a 1D world, giving up \n") << width;
    EXPECT_EQ(since_mark(), "") << width;
    EXPECT_EQ(gcore.depth, 0);
    EXPECT_EQ(g.image, before);
  }
}

TEST_F(Eps, NoRoomToSaveTheStateWritesNothing) {
  open_page();
  std::string path = write_eps(small_eps);
  // This fills the stack completely, so the inclusion cannot save the state and must give up
  // before it writes the opening lines of the frame.
  for (int i = 0; i < max_gsave; ++i) g_gsave();
  mark();
  EXPECT_EQ(include(path, 5), "0: Over 99 GSAVE's, probably a loop in your code\n");
  EXPECT_EQ(since_mark(), "");
  EXPECT_EQ(gcore.depth, max_gsave);
}

TEST_F(Eps, MissingFileIsReportedWithTheSystemsReason) {
  open_page();
  mark();
  std::string missing = (dir / "none.eps").string();
  std::string shown;
  // The message goes to the console and the system's reason to the error output, so one capture
  // runs inside the other.
  std::string reason = capture_stderr([&] { shown = include(missing, 5); });
  EXPECT_EQ(shown, "0: Unable to open input file {" + missing + "} \n");
  EXPECT_EQ(reason, "Reason: No such file or directory\n");
  EXPECT_EQ(since_mark(), "");
}

TEST_F(Eps, FolderIsNotAFile) {
  open_page();
  mark();
  std::string shown;
  // On Linux a folder can be opened for reading and only the read itself fails, which is where
  // this reason comes from.
  std::string reason = capture_stderr([&] { shown = include(dir.string(), 5); });
  EXPECT_EQ(shown, "0: Unable to open input file {" + dir.string() + "} \n");
  EXPECT_EQ(reason, "Reason: Is a directory\n");
  EXPECT_EQ(since_mark(), "");
}

struct box_case {
  std::string line;
  double llx, lly, urx, ury;
};

TEST(EpsBoundingBox, LinesAreSplitAtBlanksColonsAndTabs) {
  // Four zeros are the answer for a line without a usable box. A fifth number is ignored, but
  // fewer than four, a word among them, a different tag or a missing colon all give zeros.
  const box_case cases[] = {
      {"%%BoundingBox: 0 0 100 50\n", 0, 0, 100, 50},
      {"%%BoundingBox: -12.5 +3 4e2 50 99\n", -12.5, 3, 400, 50},
      {"%%BoundingBox:1:2\t3 4\r\n", 1, 2, 3, 4},
      {"%%BoundingBox: 1 2 3", 0, 0, 0, 0},
      {"%%BoundingBox: 1 2 3 x", 0, 0, 0, 0},
      {"%%BoundingBox: (atend)", 0, 0, 0, 0},
      {"%%HiResBoundingBox: 1 2 3 4", 0, 0, 0, 0},
      {"%%BoundingBox 1 2 3 4", 0, 0, 0, 0},
  };
  for (const box_case& c : cases) {
    eps_box box = eps_parse_bounding_box(c.line);
    EXPECT_EQ(box.llx, c.llx) << c.line;
    EXPECT_EQ(box.lly, c.lly) << c.line;
    EXPECT_EQ(box.urx, c.urx) << c.line;
    EXPECT_EQ(box.ury, c.ury) << c.line;
  }
}

// ---- What Ghostscript draws

TEST_F(Eps, RenderedPictureFillsItsPlaceAndTheFigureGoesOn) {
  // The check stands here and not in the fixture, because the other tests only compare text and
  // run without Ghostscript.
  if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  open_page();
  // A red rectangle over the whole bounding box, drawn with a state of its own.
  std::string path = write_eps(
      "%!PS-Adobe-3.0 EPSF-3.0\n"
      "%%BoundingBox: 50 50 150 100\n"
      "1 0 0 setrgbcolor 50 50 100 50 rectfill\n"
      "0 1 0 setrgbcolor 9 setlinewidth [1 2] 0 setdash\n"
      "showpage\n");
  g_set_color(0x010000FF);
  g_set_line_width(0.1);
  g_move(2, 3);
  EXPECT_EQ(include(path, 5), "");
  // The same blue solid line after the picture: its state did not leak out,
  // and its showpage did not end the page.
  g_move(1, 7);
  g_line(9, 7);
  close_page();
  rendered_page page = render_postscript(output);
  ASSERT_TRUE(page.ok) << page.gs_output;
  auto user = [&](double x, double y) { return user_colour(page, x, y); };
  // 5 cm wide from (2, 3), so 2.5 cm high.
  EXPECT_EQ(user(2.1, 3.1), rgb::red);
  EXPECT_EQ(user(6.9, 5.4), rgb::red);
  // The picture covers x 2 to 7 and y 3 to 5.5. The red points lie just inside two opposite
  // corners and in the middle, the white ones 0.1 beyond each side.
  EXPECT_EQ(user(4.5, 4.25), rgb::red);
  EXPECT_EQ(user(1.9, 4.25), rgb::white);
  EXPECT_EQ(user(7.1, 4.25), rgb::white);
  EXPECT_EQ(user(4.5, 2.9), rgb::white);
  EXPECT_EQ(user(4.5, 5.6), rgb::white);
  // The whole line is sampled in small steps, since a dash pattern left over from the picture
  // would show as white gaps at some of them.
  for (double x = 1.2; x < 9; x += 0.05) ASSERT_EQ(user(x, 7), rgb::blue) << x;
  // The line is 0.1 wide and ends 0.05 above its centre, so a point 0.15 up would be coloured only
  // if the picture's much wider line had leaked out.
  EXPECT_EQ(user(5, 7.15), rgb::white);
}

}  // namespace
