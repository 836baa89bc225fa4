// /PDF and /PNG through the real binary: the copies Ghostscript writes beside
// the PostScript show the figure's pixels where the PostScript has them.
#include <gtest/gtest.h>
#include <signal.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

#include <algorithm>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <iterator>
#include <map>
#include <sstream>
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

// A line of text in every font of the font table, PostScript, TeX-layout
// and vector fonts alike.
std::string every_font_script() {
  std::string script = "size 12 30\n";
  std::ifstream table(fs::path(VUX_BINARY).parent_path() / "font" / "font.dat");
  std::string line;
  double y = 29;
  while (std::getline(table, line)) {
    std::istringstream fields(line);
    std::string name;
    if (!(fields >> name) || name[0] == '!') continue;
    script += "amove 1 " + std::to_string(y) + "\nset font " + name + " hei 0.35\ntext " + name +
              " Abc 123 \\alpha\n";
    y -= 0.45;
  }
  return script;
}

// The rows of pdffonts: every font the PDF uses, by name, and whether it is embedded.
std::map<std::string, bool> pdf_fonts(const fs::path& pdf) {
  int status = 0;
  std::istringstream rows(program_output({"pdffonts", pdf.string()}, status));
  std::map<std::string, bool> fonts;
  std::string row;
  for (int skip = 0; skip < 2 && std::getline(rows, row); ++skip) {}
  while (std::getline(rows, row)) {
    std::istringstream words(row);
    std::vector<std::string> w{std::istream_iterator<std::string>(words), {}};
    // The name first; from the end: object number, generation, uni, sub, emb.
    if (w.size() < 7) continue;
    std::string name = w[0].size() > 7 && w[0][6] == '+' ? w[0].substr(7) : w[0];
    fonts[name] = w[w.size() - 5] == "yes";
  }
  EXPECT_EQ(status, 0);
  return fonts;
}

// Journals take a PDF only when it carries its fonts: every one is embedded,
// the base fonts (Times, Helvetica, Courier, Symbol, ZapfDingbats) too.
TEST_F(Copies, PdfEmbedsEveryFont) {
  if (!program_available("pdffonts")) GTEST_SKIP() << "pdffonts (poppler-utils) is not installed";
  // The EPS and the page: the same fonts.
  for (bool eps : {true, false}) {
    std::vector<std::string> args{"/PDF", "fonts"};
    if (eps) args.insert(args.begin(), "/EPS");
    e2e_result r = run_vux(
        {.args = args, .files = {{"fonts.vux", every_font_script()}}, .stdin_closed = true});
    ASSERT_EQ(r.status, 0) << r.out;
    std::map<std::string, bool> fonts = pdf_fonts(r.dir / "fonts.pdf");
    for (const char* name :
         {"Times-Roman", "Times-BoldItalic", "Helvetica", "Helvetica-Oblique", "Courier",
          "Courier-Bold", "Symbol", "ZapfDingbats", "ZapfChancery-MediumItalic", "Palatino-Roman",
          "Bookman-Light", "AvantGarde-Demi", "NewCenturySchlbk-Italic"})
      EXPECT_EQ(fonts.count(name), 1u) << name;
    for (const auto& [name, embedded] : fonts) EXPECT_TRUE(embedded) << name << " " << eps;
  }
}

// The copies run in Ghostscript's safe mode: PostScript of an EPS file placed
// in the figure cannot write files, and the copy fails.
TEST_F(Copies, PostScriptOfTheFigureCannotWriteFiles) {
  const std::string eps =
      "%!PS-Adobe-3.0 EPSF-3.0\n%%BoundingBox: 0 0 20 20\n"
      "(pwned) (w) file dup (x) writestring closefile\n0 0 moveto 20 20 lineto stroke\n";
  for (const char* copy : {"/PDF", "/PNG"}) {
    e2e_result r =
        run_vux({.args = {"/EPS", copy, "fig"},
                 .files = {{"fig.vux", "size 10 12\namove 1 1\npostscript inc.eps 3 3\n"},
                           {"inc.eps", eps}},
                 .stdin_closed = true});
    EXPECT_EQ(r.status, 2) << copy;
    EXPECT_EQ(r.written, std::vector<std::string>{"fig.eps"}) << copy;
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
  // Ghostscript writes through the descriptor it is given, never a name of its own.
  EXPECT_EQ(r.file("arguments"),
            "-q\n-dSAFER\n-dBATCH\n-dNOPAUSE\n-dEPSCrop\n-sDEVICE=pdfwrite\n"
            "-dEmbedAllFonts=true\n-dSubsetFonts=true\n-sOutputFile=/dev/fd/3\n"
            "-c\n<</NeverEmbed []>> setdistillerparams\n-f\n./my fig.eps\n");
  EXPECT_EQ(r.written, (std::vector<std::string>{"arguments", "my fig.eps"}));
}

// Where the real programs are, for a PATH that holds some of them.
std::string real_program(const std::string& name) {
  int status = 0;
  std::string path = program_output({"sh", "-c", "command -v " + name}, status);
  while (!path.empty() && path.back() == '\n') path.pop_back();
  return path;
}

// A folder for the PATH with the real Ghostscript and, when given, a
// pdftocairo of the test's own.
struct converters {
  temp_dir programs;
  explicit converters(const std::string& pdftocairo = "") {
    fs::create_symlink(real_program("gs"), programs.path("gs"));
    if (pdftocairo.empty()) return;
    fs::path fake = programs.write("pdftocairo", pdftocairo);
    chmod(fake.c_str(), 0755);
  }
  std::string path() const { return programs.dir().string(); }
};

// A converter that starts its copy, tells its process number in NAME.pid and
// then takes its time (exec keeps that number for the sleep).
std::string slow_converter(const std::string& name) {
  return "#!/bin/sh\n"
         "printf 'unfinished' > /dev/fd/3\n"
         "echo $$ > " +
         name + ".pid.part && mv " + name + ".pid.part " + name +
         ".pid\n"
         "exec sleep 60\n";
}

struct signal_case {
  const char* name;
  int signo;
  const char* qualifier;  // the copy asked for
  const char* converter;  // the program that is slow
  const char* copy;       // the copy it writes
};

class SignalDuringCopy : public testing::TestWithParam<signal_case> {};

// The signal ends vux, the converter it runs, its unfinished copy and the
// scratch PDF of an SVG copy; the figure and the earlier copy stay.
TEST_P(SignalDuringCopy, EndsTheConverterAndLeavesTheEarlierCopy) {
  const signal_case& c = GetParam();
  std::string converter = c.converter;
  // An SVG copy needs a real Ghostscript for its scratch PDF.
  if (converter != "gs" && !program_available("gs")) GTEST_SKIP() << "gs is not installed";
  temp_dir programs;
  if (converter != "gs") fs::create_symlink(real_program("gs"), programs.path("gs"));
  fs::path slow = programs.write(converter, slow_converter(converter));
  chmod(slow.c_str(), 0755);
  temp_dir folder;
  const fs::path& dir = folder.dir();
  folder.write("fig.vux", figure);
  folder.write(c.copy, "earlier copy");
  pid_t vux = fork();
  ASSERT_GE(vux, 0);
  if (vux == 0) {
    if (chdir(dir.c_str()) != 0) _exit(127);
    if (!freopen("/dev/null", "r", stdin) || !freopen("/dev/null", "w", stdout) ||
        !freopen("/dev/null", "w", stderr))
      _exit(127);
    // Inherited as ignored (a job started in the background), the signal would not end vux.
    signal(SIGINT, SIG_DFL);
    signal(SIGTERM, SIG_DFL);
    // The fake converter comes first; its mv and sleep are found after it.
    const char* path = std::getenv("PATH");
    setenv("PATH", (programs.dir().string() + ":" + (path ? path : "/bin:/usr/bin")).c_str(), 1);
    execl(VUX_BINARY, VUX_BINARY, "/EPS", c.qualifier, "fig.vux", static_cast<char*>(nullptr));
    _exit(127);
  }
  // Waits until the converter has begun the copy.
  std::string converter_pid;
  for (int tries = 0; tries < 20000 && converter_pid.empty(); ++tries) {
    converter_pid = read_file(dir / (converter + ".pid"));
    if (converter_pid.empty()) usleep(500);
  }
  kill(vux, c.signo);
  int status = 0;
  waitpid(vux, &status, 0);
  ASSERT_FALSE(converter_pid.empty());
  EXPECT_TRUE(WIFSIGNALED(status) && WTERMSIG(status) == c.signo) << status;
  pid_t converter_process = static_cast<pid_t>(std::stol(converter_pid));
  bool converter_gone = kill(converter_process, 0) != 0 && errno == ESRCH;
  if (!converter_gone) kill(converter_process, SIGKILL);
  EXPECT_TRUE(converter_gone);
  EXPECT_EQ(read_file(dir / c.copy), "earlier copy");
  EXPECT_NE(read_file(dir / "fig.eps").find("%%Trailer"), std::string::npos);
  std::vector<std::string> names;
  for (const auto& entry : fs::directory_iterator(dir)) names.push_back(entry.path().filename());
  std::sort(names.begin(), names.end());
  std::vector<std::string> expected{"fig.eps", c.copy, "fig.vux", converter + ".pid"};
  std::sort(expected.begin(), expected.end());
  EXPECT_EQ(names, expected);
}

const signal_case signal_cases[] = {
    {"PdfTerminated", SIGTERM, "/PDF", "gs", "fig.pdf"},
    {"PdfInterrupted", SIGINT, "/PDF", "gs", "fig.pdf"},
    {"SvgTerminated", SIGTERM, "/SVG", "pdftocairo", "fig.svg"},
    {"SvgInterrupted", SIGINT, "/SVG", "pdftocairo", "fig.svg"},
};

INSTANTIATE_TEST_SUITE_P(Signals, SignalDuringCopy, testing::ValuesIn(signal_cases),
                         [](const auto& c) { return std::string(c.param.name); });

// ---- SVG copies ----

class SvgCopies : public testing::Test {
 protected:
  void SetUp() override {
    for (const char* program : {"gs", "pdftocairo", "rsvg-convert", "xmllint"})
      if (!program_available(program)) GTEST_SKIP() << program << " is not installed";
  }
};

// The SVG copy is well-formed XML and shows what the PNG copy shows, on a
// page and cropped to an EPS figure, and no PDF is left beside it.
TEST_F(SvgCopies, ParseAsXmlAndMatchThePngCopy) {
  for (bool eps : {true, false}) {
    std::vector<std::string> args{"/SVG", "/PNG=72"};
    if (eps) args.insert(args.begin(), "/EPS");
    e2e_result r = run_fig(args);
    std::string figure_name = eps ? "fig.eps" : "fig.ps";
    EXPECT_EQ(r.status, 0);
    EXPECT_EQ(r.out, writing(figure_name) + writing("fig.png") + writing("fig.svg"));
    std::vector<std::string> expected{figure_name, "fig.png", "fig.svg"};
    std::sort(r.written.begin(), r.written.end());
    std::sort(expected.begin(), expected.end());
    EXPECT_EQ(r.written, expected);
    int status = 0;
    std::string said = program_output({"xmllint", "--noout", (r.dir / "fig.svg").string()}, status);
    EXPECT_EQ(status, 0) << said;
    rendered_page svg = render_svg(r.dir / "fig.svg");
    rendered_page png = read_png_page(r.dir / "fig.png");
    ASSERT_TRUE(svg.ok) << svg.gs_output;
    ASSERT_TRUE(png.ok);
    // A page of fractional points: rsvg-convert rounds up, Ghostscript down.
    EXPECT_NEAR(svg.width, png.width, 1);
    EXPECT_NEAR(svg.height, png.height, 1);
    for (const probe& p : eps_probes) {
      rgb want = eps ? eps_user_colour(png, p.x_cm, p.y_cm) : user_colour(png, p.x_cm, p.y_cm);
      rgb got = eps ? eps_user_colour(svg, p.x_cm, p.y_cm) : user_colour(svg, p.x_cm, p.y_cm);
      EXPECT_EQ(want, p.colour) << p.x_cm << ' ' << p.y_cm;
      EXPECT_EQ(got, p.colour) << p.x_cm << ' ' << p.y_cm;
    }
  }
}

// Records its arguments and the first line of the PDF it is given, and
// writes a small SVG.
const std::string recording_pdftocairo =
    "#!/bin/sh\nprintf '%s\\n' \"$@\" > arguments\n"
    "IFS= read -r first < \"$2\"; printf '%s\\n' \"$first\" > first_line\n"
    "printf '<svg xmlns=\"http://www.w3.org/2000/svg\"/>' > /dev/fd/3\n";

// With /PDF the SVG copy is drawn from the PDF copy; without it from a
// complete scratch PDF beside it, which is gone afterwards.
TEST_F(SvgCopies, AreDrawnFromThePdfCopyOrFromAScratchPdf) {
  converters fake(recording_pdftocairo);
  e2e_result both = run_fig({"/EPS", "/PDF", "/SVG"}, {{"PATH", fake.path()}});
  EXPECT_EQ(both.status, 0);
  EXPECT_EQ(both.out, writing("fig.eps") + writing("fig.pdf") + writing("fig.svg"));
  EXPECT_EQ(both.file("arguments"), "-svg\n./fig.pdf\n/dev/fd/3\n");
  EXPECT_EQ(both.file("fig.svg"), "<svg xmlns=\"http://www.w3.org/2000/svg\"/>");

  e2e_result alone = run_fig({"/EPS", "/SVG"}, {{"PATH", fake.path()}});
  EXPECT_EQ(alone.status, 0);
  EXPECT_EQ(alone.out, writing("fig.eps") + writing("fig.svg"));
  std::string args = alone.file("arguments");
  EXPECT_TRUE(args.starts_with("-svg\n./.fig.svg.")) << args;
  EXPECT_TRUE(args.ends_with(".tmp\n/dev/fd/3\n")) << args;
  EXPECT_TRUE(alone.file("first_line").starts_with("%PDF-"));
  std::sort(alone.written.begin(), alone.written.end());
  EXPECT_EQ(alone.written,
            (std::vector<std::string>{"arguments", "fig.eps", "fig.svg", "first_line"}));
}

// Without pdftocairo, or without Ghostscript, the SVG copy is reported and
// not written, and the run succeeds.
TEST(SvgCopiesWithoutTheirPrograms, AreReportedAndTheRunSucceeds) {
  if (!program_available("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  converters gs_only;
  e2e_result r = run_fig({"/EPS", "/SVG"}, {{"PATH", gs_only.path()}});
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing("fig.eps") +
                       "pdftocairo (poppler-utils) is not installed, {fig.svg} not written; the "
                       "figure is in {fig.eps} \n");
  EXPECT_EQ(r.written, std::vector<std::string>{"fig.eps"});

  temp_dir no_programs;
  e2e_result none = run_fig({"/SVG"}, {{"PATH", no_programs.dir().string()}});
  EXPECT_EQ(none.status, 0);
  EXPECT_EQ(none.out, writing("fig.ps") +
                          "Ghostscript (gs) is not installed, {fig.svg} not written; the figure "
                          "is in {fig.ps} \n");
  EXPECT_EQ(none.written, std::vector<std::string>{"fig.ps"});
}

// A failing pdftocairo, or a failing Ghostscript before it: status 2, the
// earlier SVG copy as it was, no temporary file left.
TEST(SvgCopiesThatFail, KeepTheEarlierCopy) {
  if (!program_available("gs")) GTEST_SKIP() << "Ghostscript is not installed";
  converters failing("#!/bin/sh\nprintf '%s\\n' \"$@\" > arguments\nexit 3\n");
  e2e_result r = run_fig({"/EPS", "/SVG", "/OUT=my fig.eps"}, {{"PATH", failing.path()}},
                         {{"my fig.svg", "earlier copy"}});
  EXPECT_EQ(r.status, 2);
  EXPECT_EQ(r.out, writing("my fig.eps") + writing("my fig.svg") +
                       "pdftocairo ended with status 3, {my fig.svg} not written \n");
  EXPECT_EQ(r.file("my fig.svg"), "earlier copy");
  EXPECT_EQ(r.written, (std::vector<std::string>{"arguments", "my fig.eps"}));

  temp_dir programs;
  for (const char* name : {"gs", "pdftocairo"}) {
    fs::path fake =
        programs.write(name, "#!/bin/sh\necho ran > " + std::string(name) + ".ran\nexit 3\n");
    chmod(fake.c_str(), 0755);
  }
  e2e_result gs_fails =
      run_fig({"/SVG"}, {{"PATH", programs.dir().string()}}, {{"fig.svg", "earlier copy"}});
  EXPECT_EQ(gs_fails.status, 2);
  EXPECT_EQ(gs_fails.out, writing("fig.ps") + writing("fig.svg") +
                              "Ghostscript ended with status 3, {fig.svg} not written \n");
  EXPECT_EQ(gs_fails.file("fig.svg"), "earlier copy");
  std::sort(gs_fails.written.begin(), gs_fails.written.end());
  EXPECT_EQ(gs_fails.written, (std::vector<std::string>{"fig.ps", "gs.ran"}));
}

}  // namespace
