// The graphics state through the real binary, as the page shows it: colour
// fractions, what a restore or the end of a clip block leaves in force, and
// an EPS inclusion under a flat scale.
#include <gtest/gtest.h>

#include <cctype>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"

namespace {

struct pixel {
  double x, y;  // user cm of a portrait page
  rgb colour;
};

struct page_case {
  const char* name;
  std::string script;  // after "size 10 12"
  std::vector<pixel> pixels;
  std::string messages;  // the console after the line naming the output
};

void PrintTo(const page_case& c, std::ostream* os) { *os << c.name; }

// Fills the bounding box 0 0 100 50 in black.
const std::string black_eps =
    "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 0 0 100 50\n"
    "0 0 moveto 100 0 lineto 100 50 lineto 0 50 lineto closepath fill\nshowpage\n";

const std::string opening = "\n Writing output to file (fig.ps) \n";

class StatePages : public testing::TestWithParam<page_case> {};

TEST_P(StatePages, ShowWhatTheStateSays) {
  const page_case& c = GetParam();
  e2e_result r = run_vux({.args = {"fig"},
                          .files = {{"fig.vux", "size 10 12\n" + c.script}, {"box.eps", black_eps}},
                          .stdin_closed = true});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.out, opening + c.messages);
  if (!ghostscript_available()) GTEST_SKIP() << "no Ghostscript";
  rendered_page page = render_postscript(r.dir / "fig.ps");
  ASSERT_TRUE(page.ok) << page.gs_output;
  for (const pixel& p : c.pixels) {
    rgb got = user_colour(page, p.x, p.y);
    EXPECT_EQ(got, p.colour) << p.x << " " << p.y << ": " << int(got.r) << " " << int(got.g) << " "
                             << int(got.b);
  }
}

// A black square under a case, so that white paint shows.
const std::string black_ground = "amove 1 1\nbox 4 4 fill black\n";
// A thick line from (2, 2) to (6, 2): its cap shows beyond x = 6.
const std::string thick_line = "set lwidth 0.6\namove 2 2\naline 6 2\n";
// cvtrgb(1.5, -0.2, 0.5): full red, no green, half blue.
constexpr rgb rose{255, 0, 127};

const page_case page_cases[] = {
    {"fill above one is white",
     black_ground + "amove 2 2\nbox 2 2 fill 2\n",
     {{3, 3, rgb::white}, {1.5, 1.5, rgb::black}}},
    {"fill below zero is black", "amove 2 2\nbox 2 2 fill (-0.01)\n", {{3, 3, rgb::black}}},
    {"colour above one is white",
     black_ground + "set color (1.2) lwidth 0.5\namove 1.5 3\naline 4.5 3\n",
     {{3, 3, rgb::white}, {3, 1.5, rgb::black}}},
    {"rgb components held to 0 to 1",
     "amove 2 2\nbox 2 2 fill cvtrgb(1.5,-0.2,0.5)\n",
     {{3, 3, rose}}},
    {"grestore brings round caps back",
     "set cap round\ngsave\nset cap butt\ngrestore\n" + thick_line,
     {{6.2, 2, rgb::black}, {5.5, 2, rgb::black}}},
    {"grestore brings butt caps back",
     "gsave\nset cap round\ngrestore\n" + thick_line,
     {{6.2, 2, rgb::white}, {5.5, 2, rgb::black}}},
    {"a cap set inside a clip block lasts",
     "begin clip\nset cap round\nend clip\n" + thick_line,
     {{6.2, 2, rgb::black}}},
    // The rotation stays in the state after END CLIP, so the line goes up the page.
    {"a rotation inside a clip block lasts",
     "amove 2 2\nbegin clip\nrotate 90\nend clip\nset lwidth 0.2\nrline 3 0\n",
     {{2, 4, rgb::black}, {4, 2, rgb::white}}},
    {"a translation inside a clip block lasts",
     "begin clip\ntranslate 3 0\nend clip\nset lwidth 0.2\namove 0 5\naline 1 5\n",
     {{3.5, 5, rgb::black}, {0.5, 5, rgb::white}}},
    // Scaled to a width of 0 the picture has no size: it is not drawn, not even
    // at the page's scale, and the figure goes on.
    {"an eps of width zero draws nothing",
     "amove 2 2\npostscript \"box.eps\" 0 2\nset lwidth 0.2\namove 1 8\naline 5 8\n",
     {{3, 3, rgb::white}, {8, 5, rgb::white}, {3, 8, rgb::black}},
     "=== postscript \"box.eps\" 0 2\n3: Image matrix FLAT, a 1D world, giving up \n"},
    {"an eps of width one is one cm wide",
     "amove 2 2\npostscript \"box.eps\" 1 2\n",
     {{2.5, 2.25, rgb::black}, {3.2, 2.25, rgb::white}}},
};

INSTANTIATE_TEST_SUITE_P(Cases, StatePages, testing::ValuesIn(page_cases),
                         [](const testing::TestParamInfo<page_case>& c) {
                           std::string name = c.param.name;
                           for (char& ch : name)
                             if (!std::isalnum(static_cast<unsigned char>(ch))) ch = '_';
                           return name;
                         });

// XPOS and YPOS name the point the drawing reached after a clip block changed
// the transform: the line of the rotated case above ends at user (5, 2), which
// the page shows at (2, 5).
TEST(StateAfterClip, ThePositionFunctionsAgreeWithTheDrawing) {
  e2e_result r = run_vux(
      {.args = {"fig"},
       .files = {{"fig.vux",
                  "size 10 12\nfopen \"out.txt\" f write\namove 2 2\nbegin clip\nrotate 90\n"
                  "end clip\nrline 3 0\nfwriteln f xpos() ypos()\nfclose f\n"}},
       .stdin_closed = true});
  ASSERT_EQ(r.status, 0) << r.out;
  EXPECT_EQ(r.file("out.txt"), "5 2 \n");
}

}  // namespace
