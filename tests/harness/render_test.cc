/*
 * Checks the PostScript renderer on small pages whose pixels follow from their source. Each test
 * writes its input through the fixture, renders it with Ghostscript and looks at the success flag,
 * the size or single pixels. The page checks stop at a failed render, since pixels mean nothing
 * then.
 */
#include "harness/render.h"

#include <gtest/gtest.h>

#include <string>

#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// Each test writes its PostScript (and Ghostscript its PNG) into a folder of
// its own, removed when the test ends, whatever its outcome.
class Render : public testing::Test {
 protected:
  fs::path write_temp(const std::string& name, const std::string& text) const {
    return folder_.write(name, text);
  }

 private:
  temp_dir folder_;
};

TEST_F(Render, ReadsBackThePixelsOfAPage) {
  fs::path ps =
      write_temp("render_red_square.ps", "%!PS\n1 0 0 setrgbcolor 72 72 72 72 rectfill showpage\n");
  rendered_page page = render_postscript(ps);
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The square covers points 72 to 144 both ways, and at 72 dpi a point is a pixel, so (100, 100)
  // lies well inside.
  EXPECT_EQ(page.at(100, 100), rgb::red);
  EXPECT_EQ(page.at(10, 10), rgb::white);
  // 3.5 cm is 3.5 * 72 / 2.54, about 99.2 pixels, inside the same square.
  EXPECT_EQ(page.at_cm(3.5, 3.5), rgb::red);
}

TEST_F(Render, FailsOnAPostScriptError) {
  fs::path ps = write_temp("render_error.ps", "%!PS\nnosuchoperator\nshowpage\n");
  rendered_page page = render_postscript(ps);
  EXPECT_FALSE(page.ok);
}

TEST_F(Render, CropsAnEpsFileToItsBoundingBox) {
  fs::path eps = write_temp("render_box.eps",
                            "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 100 100 150 120\n"
                            "0 0 1 setrgbcolor 100 100 50 20 rectfill\n");
  rendered_page page = render_postscript(eps, true);
  ASSERT_TRUE(page.ok) << page.gs_output;
  // The box runs from 100 to 150 and from 100 to 120, so the crop leaves 50 by 20 pixels, counted
  // from the box's own corner.
  EXPECT_EQ(page.width, 50);
  EXPECT_EQ(page.height, 20);
  EXPECT_EQ(page.at(25, 10), rgb::blue);
}

}  // namespace
