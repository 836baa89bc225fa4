/*
 * Checks the strings that the copy step is built from: the copy's file name and the argument lists
 * for Ghostscript and pdftocairo. Tables of names feed the parameterised tests, and the returned
 * values are compared with literal ones, so a changed option or a changed order of options shows
 * up here.
 */
#include "driver/copies.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <string>
#include <vector>

namespace {

struct name_case {
  std::string ps_name;
  std::string pdf;
};

class CopyName : public testing::TestWithParam<name_case> {};

TEST_P(CopyName, ReplacesTheExtensionOfTheFileItself) {
  EXPECT_EQ(copy_name(GetParam().ps_name, ".pdf"), GetParam().pdf);
}

// Only a dot in the last path component starts an extension: "dir.x/fig" gains ".pdf" and keeps
// its folder, "a.b.ps" loses just ".ps". A name that is all extension, ".ps", becomes ".pdf".
const name_case name_cases[] = {
    {"fig.ps", "fig.pdf"},
    {"fig.eps", "fig.pdf"},
    {"out/fig.eps", "out/fig.pdf"},
    {"dir.x/fig", "dir.x/fig.pdf"},
    {"fig", "fig.pdf"},
    {"a.b.ps", "a.b.pdf"},
    {"/tmp/x y/fig.ps", "/tmp/x y/fig.pdf"},
    {".ps", ".pdf"},
};

INSTANTIATE_TEST_SUITE_P(Cases, CopyName, testing::ValuesIn(name_cases));

using arguments = std::vector<std::string>;

// The order counts: -c starts inline PostScript and -f ends it, so "./fig.eps" is read as a file
// again. The resolution 0 leaves no -r option in a PDF's list.
TEST(GhostscriptArguments, PdfOfAnEpsIsCroppedToItsBoundingBox) {
  EXPECT_EQ(
      ghostscript_arguments(copy_format::pdf, "fig.eps", ".fig.pdf.1.tmp", true, 0),
      (arguments{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-dEPSCrop", "-sDEVICE=pdfwrite",
                 "-dEmbedAllFonts=true", "-dSubsetFonts=true", "-sOutputFile=./.fig.pdf.1.tmp",
                 "-c", "<</NeverEmbed []>> setdistillerparams", "-f", "./fig.eps"}));
}

// With cropping off there is no -dEPSCrop, and 300 becomes -r300. Absolute names get no "./".
TEST(GhostscriptArguments, PngOfAPageAtItsResolution) {
  EXPECT_EQ(
      ghostscript_arguments(copy_format::png, "/abs/fig.ps", "/abs/.fig.png.1.tmp", false, 300),
      (arguments{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE", "-sDEVICE=png16m", "-r300",
                 "-dTextAlphaBits=4", "-dGraphicsAlphaBits=4", "-sOutputFile=/abs/.fig.png.1.tmp",
                 "/abs/fig.ps"}));
}

TEST(SvgArguments, DrawThePdfAsSvgThroughPlainNames) {
  EXPECT_EQ(svg_arguments("fig.pdf", "/dev/fd/3"),
            (arguments{"pdftocairo", "-svg", "./fig.pdf", "/dev/fd/3"}));
  EXPECT_EQ(svg_arguments("/abs/.fig.svg.x.tmp", "/dev/fd/3"),
            (arguments{"pdftocairo", "-svg", "/abs/.fig.svg.x.tmp", "/dev/fd/3"}));
}

struct hostile_case {
  std::string name;
  std::string input;   // the argument naming the input
  std::string output;  // the argument naming the output
};

class GhostscriptNames : public testing::TestWithParam<hostile_case> {};

// Names that Ghostscript would read as options, argument files, devices,
// pipes or page formats reach it as plain files.
TEST_P(GhostscriptNames, ArePlainFiles) {
  const hostile_case& c = GetParam();
  for (copy_format format : {copy_format::pdf, copy_format::png}) {
    // One name serves as input and output, so each case checks both spellings in a single call.
    arguments args = ghostscript_arguments(format, c.name, c.name, false, 72);
    EXPECT_EQ(args.back(), c.input);
    EXPECT_EQ(std::count(args.begin(), args.end(), c.output), 1);
    EXPECT_EQ(std::count_if(args.begin(), args.end(),
                            [](const std::string& a) { return a.starts_with("-sOutputFile="); }),
              1);
  }
  // pdftocairo reads a leading "-" as an option.
  arguments svg = svg_arguments(c.name, c.name);
  // Elements 0 and 1 are the program and -svg. The output is compared with the input spelling
  // because "%" is not doubled for pdftocairo.
  EXPECT_EQ(svg[2], c.input);
  EXPECT_EQ(svg[3], c.input);
}

// A relative name gets "./", which hides a leading "-", "@", "|" or "%". In -sOutputFile a "%" is
// doubled as well, since Ghostscript reads it there as a page-number format: "page%d.ps" goes out
// as "./page%%d.ps".
const hostile_case hostile_cases[] = {
    {"-dNOSAFER.ps", "./-dNOSAFER.ps", "-sOutputFile=./-dNOSAFER.ps"},
    {"@args.ps", "./@args.ps", "-sOutputFile=./@args.ps"},
    {"|touch x.ps", "./|touch x.ps", "-sOutputFile=./|touch x.ps"},
    {"%pipe%touch x.ps", "./%pipe%touch x.ps", "-sOutputFile=./%%pipe%%touch x.ps"},
    {"page%d.ps", "./page%d.ps", "-sOutputFile=./page%%d.ps"},
    {"/tmp/%stdout", "/tmp/%stdout", "-sOutputFile=/tmp/%%stdout"},
};

INSTANTIATE_TEST_SUITE_P(Cases, GhostscriptNames, testing::ValuesIn(hostile_cases));

}  // namespace
