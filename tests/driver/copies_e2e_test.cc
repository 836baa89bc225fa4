// /PDF and /PNG through the real binary: the copies Ghostscript writes beside
// the PostScript show the figure's pixels where the PostScript has them.
#include <gtest/gtest.h>
#include <sys/stat.h>

#include <algorithm>
#include <filesystem>
#include <string>
#include <vector>

#include "harness/e2e.h"
#include "harness/render.h"
#include "harness/temp_dir.h"

namespace {

namespace fs = std::filesystem;

// A 10 x 12 cm figure (portrait, so a page shows it unturned): a red box from (2, 2) to (5, 4) and
// a black bar from (6, 5) to (9, 7).
const std::string figure =
    "size 10 12\namove 2 2\nbox 3 2 fill red\namove 6 5\nbox 3 2 fill black\n";

std::string writing(const std::string& name) {
  return "\n Writing output to file (" + name + ") \n";
}

e2e_result run_fig(std::vector<std::string> args, std::map<std::string, std::string> env = {},
                   std::map<std::string, std::string> files = {}) {
  args.push_back("fig");
  files["fig.vux"] = figure;
  return run_vux({.args = args, .files = files, .env = env, .stdin_closed = true});
}

struct probe {
  double x_cm, y_cm;
  rgb colour;
};

const probe eps_probes[] = {
    {3.5, 3, rgb::red},   {7.5, 6, rgb::black}, {1, 1, rgb::white},
    {7.5, 3, rgb::white}, {3.5, 6, rgb::white},
};

class Copies : public testing::Test {
 protected:
  void SetUp() override {
    if (!ghostscript_available()) GTEST_SKIP() << "Ghostscript is not installed";
  }
};

// The PDF of an EPS figure has the EPS's cropped page and its pixels.
TEST_F(Copies, PdfOfAnEpsShowsTheFigureCropped) {
  e2e_result r = run_fig({"/EPS", "/PDF"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing("fig.eps") + writing("fig.pdf"));
  std::sort(r.written.begin(), r.written.end());
  EXPECT_EQ(r.written, (std::vector<std::string>{"fig.eps", "fig.pdf"}));
  EXPECT_EQ(r.file("fig.pdf").substr(0, 5), "%PDF-");
  rendered_page eps = render_postscript(r.dir / "fig.eps", true);
  rendered_page pdf = render_postscript(r.dir / "fig.pdf");
  ASSERT_TRUE(eps.ok) << eps.gs_output;
  ASSERT_TRUE(pdf.ok) << pdf.gs_output;
  EXPECT_EQ(pdf.width, eps.width);
  EXPECT_EQ(pdf.height, eps.height);
  for (const probe& p : eps_probes) {
    EXPECT_EQ(eps_user_colour(eps, p.x_cm, p.y_cm), p.colour) << p.x_cm << ' ' << p.y_cm;
    EXPECT_EQ(eps_user_colour(pdf, p.x_cm, p.y_cm), p.colour) << p.x_cm << ' ' << p.y_cm;
  }
}

TEST_F(Copies, PngOfAnEpsHasItsSizeAtTheResolutionAsked) {
  e2e_result r = run_fig({"/EPS", "/PNG=72"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing("fig.eps") + writing("fig.png"));
  rendered_page eps = render_postscript(r.dir / "fig.eps", true);
  rendered_page png = read_png_page(r.dir / "fig.png");
  ASSERT_TRUE(eps.ok) << eps.gs_output;
  ASSERT_TRUE(png.ok);
  EXPECT_EQ(png.width, eps.width);
  EXPECT_EQ(png.height, eps.height);
  for (const probe& p : eps_probes) EXPECT_EQ(eps_user_colour(png, p.x_cm, p.y_cm), p.colour);

  e2e_result doubled = run_fig({"--eps", "--png=144"});
  rendered_page fine = read_png_page(doubled.dir / "fig.png");
  ASSERT_TRUE(fine.ok);
  EXPECT_NEAR(fine.width, 2 * eps.width, 2);
  EXPECT_NEAR(fine.height, 2 * eps.height, 2);
  EXPECT_EQ(fine.at(2 * (eps_origin_points + 99), 2 * (eps_origin_points + 85)), rgb::red);
}

// Copies of a PostScript page show the whole page, the figure where the page has it.
TEST_F(Copies, CopiesOfAPageShowThePage) {
  e2e_result r = run_fig({"-pdf", "-png=72"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing("fig.ps") + writing("fig.pdf") + writing("fig.png"));
  rendered_page ps = render_postscript(r.dir / "fig.ps");
  rendered_page pdf = render_postscript(r.dir / "fig.pdf");
  rendered_page png = read_png_page(r.dir / "fig.png");
  ASSERT_TRUE(ps.ok) << ps.gs_output;
  ASSERT_TRUE(pdf.ok) << pdf.gs_output;
  ASSERT_TRUE(png.ok);
  for (const rendered_page* page : {&ps, &pdf, &png}) {
    EXPECT_EQ(page->width, ps.width);
    EXPECT_EQ(page->height, ps.height);
    for (const probe& p : eps_probes) EXPECT_EQ(user_colour(*page, p.x_cm, p.y_cm), p.colour);
  }
}

TEST_F(Copies, ABadResolutionIsReportedAndTheDefaultUsed) {
  e2e_result r = run_fig({"/EPS", "/PNG=0"});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, "PNG resolution {0} is not a whole number from 1 to 2400, 150 used \n" +
                       writing("fig.eps") + writing("fig.png"));
  rendered_page png = read_png_page(r.dir / "fig.png");
  rendered_page eps = render_postscript(r.dir / "fig.eps", true);
  ASSERT_TRUE(png.ok && eps.ok);
  EXPECT_NEAR(png.width, eps.width * 150 / 72, 2);
}

// A "%" in a name is no page-number format: the copy gets the name.
TEST_F(Copies, APercentInTheNameStaysInTheName) {
  e2e_result r = run_fig({"/EPS", "/PDF", "/OUT=page%d.eps"});
  EXPECT_EQ(r.status, 0);
  std::sort(r.written.begin(), r.written.end());
  EXPECT_EQ(r.written, (std::vector<std::string>{"page%d.eps", "page%d.pdf"}));
}

// Names that Ghostscript would read as a pipe reach it as file names, which
// its safe mode refuses: the copy fails and no command ever runs.
TEST_F(Copies, AnOutputNameThatLooksLikeACommandRunsNothing) {
  for (std::string name : {"|touch pwned", "%pipe%touch pwned"}) {
    e2e_result r = run_fig({"/EPS", "/PDF", "/OUT=" + name + ".eps"});
    EXPECT_EQ(r.status, 2) << name;
    std::string refused = "Ghostscript ended with status 1, {" + name + ".pdf} not written \n";
    ASSERT_GE(r.out.size(), refused.size());
    EXPECT_EQ(r.out.substr(r.out.size() - refused.size()), refused);
    EXPECT_EQ(r.written, std::vector<std::string>{name + ".eps"});
  }
}

TEST_F(Copies, ACopyThatWouldReplaceTheFigureIsRefused) {
  e2e_result r = run_fig({"/PDF", "/OUT=fig.pdf"});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out,
            writing("fig.pdf") + "Copy {fig.pdf} would replace the figure itself, not written \n");
  EXPECT_EQ(r.file("fig.pdf").substr(0, 4), "\x04 \n%");
}

TEST(CopiesWithoutGhostscript, AreReportedAndTheRunSucceeds) {
  temp_dir no_programs;
  e2e_result r = run_fig({"/EPS", "/PDF", "/PNG"}, {{"PATH", no_programs.dir().string()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(
      r.out,
      writing("fig.eps") +
          "Ghostscript (gs) is not installed, {fig.pdf} not written; the figure is in {fig.eps} \n"
          "Ghostscript (gs) is not installed, {fig.png} not written; the figure is in {fig.eps} "
          "\n");
  EXPECT_EQ(r.written, std::vector<std::string>{"fig.eps"});
}

// A Ghostscript that records its arguments and fails: the run ends with
// status 2 and an earlier copy is left as it was.
TEST(CopiesWithoutGhostscript, AFailedConversionKeepsTheEarlierCopy) {
  temp_dir programs;
  fs::path gs = programs.write("gs", "#!/bin/sh\nprintf '%s\\n' \"$@\" > arguments\nexit 3\n");
  chmod(gs.c_str(), 0755);
  e2e_result r = run_fig({"/EPS", "/PDF", "/OUT=my fig.eps"}, {{"PATH", programs.dir().string()}},
                         {{"my fig.pdf", "earlier copy"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, writing("my fig.eps") + writing("my fig.pdf") +
                       "Ghostscript ended with status 3, {my fig.pdf} not written \n");
  EXPECT_EQ(r.file("my fig.pdf"), "earlier copy");
  std::string arguments = r.file("arguments");
  std::string temp = ".my fig.pdf.";
  size_t at = arguments.find("-sOutputFile=./" + temp);
  ASSERT_NE(at, std::string::npos) << arguments;
  EXPECT_EQ(arguments.substr(0, at),
            "-q\n-dSAFER\n-dBATCH\n-dNOPAUSE\n-dEPSCrop\n-sDEVICE=pdfwrite\n");
  EXPECT_EQ(arguments.substr(arguments.find(".tmp\n", at)), ".tmp\n./my fig.eps\n");
  EXPECT_EQ(r.written, (std::vector<std::string>{"arguments", "my fig.eps"}));
}

}  // namespace
