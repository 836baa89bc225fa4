/*
 * Feeds argument lists to read_arguments and checks the three places where results end up: the
 * global settings, the outcome object and the text of its reports. One table drives a single test,
 * which resets the settings, reads the arguments and compares the file name and reports before it
 * calls the case's own check. No script is loaded or run here. A separate test covers the rule
 * that adds the default extension to a script name.
 */
#include "driver/startup.h"

#include <gtest/gtest.h>

#include "base/settings.h"
#include "harness/capture.h"

namespace {

struct arguments_case {
  std::vector<std::string> args;
  std::string file_name;  // "test.vux" when none was taken
  std::string reported;   // what the console shows
  // A plain function pointer, so the lambdas in the table cannot capture anything; they look at
  // the outcome passed in or at the global settings. It is null when the name and reports say
  // enough.
  void (*check)(const argument_outcome&);
};

void PrintTo(const arguments_case& c, std::ostream* os) {
  // Each argument is cut to 40 characters because one case passes a name of 300.
  for (const auto& a : c.args) *os << a.substr(0, 40) << ' ';
}

class ReadArguments : public testing::TestWithParam<arguments_case> {};

TEST_P(ReadArguments, SetsTheSettingsAndReportsTheRest) {
  const arguments_case& c = GetParam();
  // The settings are global, so without this a qualifier from one case would still be set in the
  // next.
  settings_reset();
  argument_outcome outcome;
  // The reports wait until the console's stream is settled (the figure may take standard output).
  EXPECT_EQ(capture_stdout([&] { read_arguments(c.args, outcome); }), "");
  // Compared whole, so an unexpected extra report fails the case, as does a missing one.
  EXPECT_EQ(outcome.reports, c.reported);
  EXPECT_EQ(outcome.file_name, c.file_name);
  if (c.check) c.check(outcome);
}

// Qualifiers are accepted in either case, and of two opposite ones the later wins: /NOD followed
// by /ADDD leaves add_ctrl_d at 1. The first argument that can be a file name is taken with its
// case kept; a further one is reported as unknown, in upper case. An absolute path such as
// /home/user/figs/plot.vux is a name although it starts with a slash, while /what is an unknown
// qualifier. "./fig.vux" is a name too, but ".hidden" is not.
const arguments_case argument_cases[] = {
    {{"/trace"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.trace_on, 1); }},
    {{"/Eps", "fig"},
     "fig",
     "",
     [](const argument_outcome&) {
       EXPECT_EQ(settings.eps_mode, 1);
       // Taking a name also records that a script was given.
       EXPECT_EQ(settings.file_given, 1);
     }},
    {{"/OUT=Fig.PS"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.out_name, "Fig.PS"); }},
    {{"/OUTPUT=a.ps"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.out_name, "a.ps"); }},
    {{"/OUTPUT"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.out_name, ""); }},
    {{"/OUT=figs/Plot.ps"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.out_name, "figs/Plot.ps"); }},
    {{"/PRINT", "/DEVICE"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.print_on, 0); }},
    {{"/PRINT"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.print_on, 1); }},
    {{"/draw"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.draw_now, 1); }},
    {{"/nod"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.add_ctrl_d, 0); }},
    {{"/NOD", "/ADDD"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.add_ctrl_d, 1); }},
    {{"/a0"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.paper_size, 0); }},
    {{"/A4"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.paper_size, 4); }},
    {{"/nomaxpath"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.max_path, 16959); }},
    {{"/NOCOLOR"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.grey_mode, 1); }},
    {{"/NOCOLOR", "/COLOR"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.grey_mode, 0); }},
    {{"/MENU", "/FILL", "/FONT"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.menu_mode, 1); }},
    {{"/debug"}, "test.vux", "", [](const argument_outcome& o) { EXPECT_TRUE(o.debug_prompt); }},
    {{"plot", "other"}, "plot", "Unrecognised qualifier {OTHER} \n", nullptr},
    {{"-x", "plot"}, "plot", "Unrecognised qualifier {-X} \n", nullptr},
    {{"/what", "[old]fig"}, "[old]fig", "Unrecognised qualifier {/WHAT} \n", nullptr},
    {{"-eps", "--trace", "Fig"},
     "Fig",
     "",
     [](const argument_outcome&) {
       // One or two hyphens work like the slash, so -eps sets the same field as /Eps.
       EXPECT_EQ(settings.eps_mode, 1);
       EXPECT_EQ(settings.trace_on, 1);
     }},
    {{"--out=b.ps"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.out_name, "b.ps"); }},
    {{"/home/user/figs/plot.vux"}, "/home/user/figs/plot.vux", "", nullptr},
    {{"/dev/figure"},
     "/dev/figure",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.print_on, 0); }},
    {{"./fig.vux", "../other.vux"},
     "./fig.vux",
     "Unrecognised qualifier {../OTHER.VUX} \n",
     nullptr},
    {{"/OUT=out/fig.ps", "plot"},
     "plot",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.out_name, "out/fig.ps"); }},
    {{".hidden"}, "test.vux", "Unrecognised qualifier {.HIDDEN} \n", nullptr},
    {{std::string(300, 'a')}, std::string(300, 'a'), "", nullptr},
    {{"/pdf"},
     "test.vux",
     "",
     [](const argument_outcome&) {
       EXPECT_TRUE(settings.pdf_copy);
       // Zero stands for no PNG asked for.
       EXPECT_EQ(settings.png_dpi, 0);
     }},
    {{"/PNG"},
     "test.vux",
     "",
     [](const argument_outcome&) {
       // Without a number the resolution is 150. With one, 1 and 2400 are the ends of the accepted
       // range. Anything else is reported and replaced by 150: 2401, nothing after the equals
       // sign, a negative number, trailing letters as in 72dpi, or a number too large for 32 bits.
       EXPECT_EQ(settings.png_dpi, 150);
       EXPECT_FALSE(settings.pdf_copy);
     }},
    {{"--png=300", "-pdf"},
     "test.vux",
     "",
     [](const argument_outcome&) {
       // The two copies do not exclude each other; one run can ask for both.
       EXPECT_EQ(settings.png_dpi, 300);
       EXPECT_TRUE(settings.pdf_copy);
     }},
    {{"/png=2400"},
     "test.vux",
     "",
     [](const argument_outcome&) { EXPECT_EQ(settings.png_dpi, 2400); }},
    {{"/png=1"}, "test.vux", "", [](const argument_outcome&) { EXPECT_EQ(settings.png_dpi, 1); }},
    {{"/PNG=2401"},
     "test.vux",
     "PNG resolution {2401} is not a whole number from 1 to 2400, 150 used \n",
     [](const argument_outcome&) { EXPECT_EQ(settings.png_dpi, 150); }},
    {{"/PNG="},
     "test.vux",
     "PNG resolution {} is not a whole number from 1 to 2400, 150 used \n",
     nullptr},
    {{"/png=-3"},
     "test.vux",
     "PNG resolution {-3} is not a whole number from 1 to 2400, 150 used \n",
     nullptr},
    {{"/png=72dpi"},
     "test.vux",
     "PNG resolution {72dpi} is not a whole number from 1 to 2400, 150 used \n",
     nullptr},
    {{"/png=99999999999"},
     "test.vux",
     "PNG resolution {99999999999} is not a whole number from 1 to 2400, 150 used \n",
     nullptr},
    {{"/PNGS", "/PDFX"},
     "test.vux",
     "Unrecognised qualifier {/PNGS} \nUnrecognised qualifier {/PDFX} \n",
     [](const argument_outcome&) {
       // A known name with an extra letter is not accepted as that qualifier, so both copies stay
       // off.
       EXPECT_EQ(settings.png_dpi, 0);
       EXPECT_FALSE(settings.pdf_copy);
     }},
    {{"--svg", "/EPS"},
     "test.vux",
     "",
     [](const argument_outcome&) {
       // The SVG copy is a plain switch: unlike /PNG it takes no value, and the next case shows
       // /SVG=1 refused.
       EXPECT_TRUE(settings.svg_copy);
       EXPECT_FALSE(settings.pdf_copy);
     }},
    {{"/SVG=1"},
     "test.vux",
     "Unrecognised qualifier {/SVG=1} \n",
     [](const argument_outcome&) { EXPECT_FALSE(settings.svg_copy); }},
    {{"--help"}, "test.vux", "", [](const argument_outcome& o) { EXPECT_TRUE(o.help); }},
    {{"-h"}, "test.vux", "", [](const argument_outcome& o) { EXPECT_TRUE(o.help); }},
    {{"--watch", "fig"}, "fig", "", [](const argument_outcome& o) { EXPECT_TRUE(o.watch); }},
    {{"fig", "/Watch"}, "fig", "", [](const argument_outcome& o) { EXPECT_TRUE(o.watch); }},
    {{"-"},
     "-",
     "",
     [](const argument_outcome& o) {
       EXPECT_TRUE(o.script_from_stdin);
       // Standard input is used up by the script, so questions cannot be answered from it and take
       // their defaults.
       EXPECT_TRUE(settings.answer_by_default);
     }},
    {{"fig", "-"},
     "fig",
     "Unrecognised qualifier {-} \n",
     [](const argument_outcome& o) {
       // Once a file name is taken, a lone hyphen is only an unknown qualifier, and standard input
       // stays free for answers.
       EXPECT_FALSE(o.script_from_stdin);
       EXPECT_FALSE(settings.answer_by_default);
     }},
    {{"--version"}, "test.vux", "", [](const argument_outcome& o) { EXPECT_TRUE(o.version); }},
};

INSTANTIATE_TEST_SUITE_P(Cases, ReadArguments, testing::ValuesIn(argument_cases));

// Only a dot in the last part of the path counts: folders such as ".", ".."
// or "d.x" hold no extension of the file.
TEST(DefaultExtension, AddsVuxWhenTheLastPartHoldsNoDot) {
  // The dot in "dir.x/plot" belongs to the folder, so .vux is added; ".plot" has its dot in the
  // last part and stays as it is.
  const std::pair<const char*, const char*> cases[] = {
      {"plot", "plot.vux"},
      {"plot.dat", "plot.dat"},
      {"dir.x/plot", "dir.x/plot.vux"},
      {"figs/plot", "figs/plot.vux"},
      {"./plot", "./plot.vux"},
      {"../plot", "../plot.vux"},
      {"./plot.vux", "./plot.vux"},
      {"/a.b/c.d/plot", "/a.b/c.d/plot.vux"},
      {".plot", ".plot"},
  };
  for (const auto& [name, expected] : cases) EXPECT_EQ(with_default_extension(name), expected);
}

}  // namespace
