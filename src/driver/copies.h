// Copies of the figure in other formats (PDF, PNG, SVG), made from the
// PostScript output once the page is closed.
#ifndef VUX_DRIVER_COPIES_H
#define VUX_DRIVER_COPIES_H

#include <string>
#include <string_view>
#include <vector>

// The programs that make the copies, looked for on the PATH: Ghostscript
// writes the PDF and PNG copies, poppler's pdftocairo the SVG copy from a PDF.
constexpr std::string_view ghostscript_program = "gs";
constexpr std::string_view svg_program = "pdftocairo";

enum class copy_format { pdf, png };  // the copies Ghostscript writes

// The copy's name: ps_name with the extension of its own file name (not of
// its folders) replaced by extension (".pdf"), or extension added.
std::string copy_name(const std::string& ps_name, std::string_view extension);

// Ghostscript's arguments after its own name for writing input as output:
// restricted to its safe mode, cropped to the bounding box when eps is set,
// every font embedded (as a subset) in a PDF, at dpi for PNG. Names are
// passed so that Ghostscript takes them as plain files, never as options,
// pipes or devices; the input comes last.
std::vector<std::string> ghostscript_arguments(copy_format format, const std::string& input,
                                               const std::string& output, bool eps, int dpi);

// pdftocairo's arguments, its own name first, for drawing the PDF file pdf
// as the SVG file output; names are passed as plain files, never as options.
std::vector<std::string> svg_arguments(const std::string& pdf, const std::string& output);

// Writes the copies the run settings ask for of the figure in ps_name (none
// when ps_name is empty): PDF, PNG, then SVG. Returns the exit status: 0,
// also when Ghostscript or pdftocairo is not installed (reported, the
// PostScript stays); 2 when a copy asked for was not written.
int write_copies(const std::string& ps_name);

#endif
