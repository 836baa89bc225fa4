#include "harness/render.h"

#include <gtest/gtest.h>

#include <unistd.h>

#include <fstream>
#include <string>

namespace {

namespace fs = std::filesystem;

fs::path write_temp(const std::string& name, const std::string& text) {
  fs::path path = fs::path(testing::TempDir()) / (std::to_string(getpid()) + "_" + name);
  std::ofstream(path) << text;
  return path;
}

TEST(Render, ReadsBackThePixelsOfAPage) {
  fs::path ps = write_temp("render_red_square.ps",
                           "%!PS\n1 0 0 setrgbcolor 72 72 72 72 rectfill showpage\n");
  rendered_page page = render_postscript(ps);
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(page.at(100, 100), (rgb{255, 0, 0}));
  EXPECT_EQ(page.at(10, 10), (rgb{255, 255, 255}));
  EXPECT_EQ(page.at_cm(3.5, 3.5), (rgb{255, 0, 0}));
}

TEST(Render, FailsOnAPostScriptError) {
  fs::path ps = write_temp("render_error.ps", "%!PS\nnosuchoperator\nshowpage\n");
  rendered_page page = render_postscript(ps);
  EXPECT_FALSE(page.ok);
}

TEST(Render, CropsAnEpsFileToItsBoundingBox) {
  fs::path eps = write_temp("render_box.eps",
                            "%!PS-Adobe-2.0 EPSF-2.0\n%%BoundingBox: 100 100 150 120\n"
                            "0 0 1 setrgbcolor 100 100 50 20 rectfill\n");
  rendered_page page = render_postscript(eps, true);
  ASSERT_TRUE(page.ok) << page.gs_output;
  EXPECT_EQ(page.width, 50);
  EXPECT_EQ(page.height, 20);
  EXPECT_EQ(page.at(25, 10), (rgb{0, 0, 255}));
}

}  // namespace
