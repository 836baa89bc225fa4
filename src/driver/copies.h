// Copies of the figure in other formats (PDF, PNG), made by Ghostscript from
// the PostScript output once the page is closed.
#ifndef VUX_DRIVER_COPIES_H
#define VUX_DRIVER_COPIES_H

#include <string>
#include <string_view>
#include <vector>

// The program that makes the copies, looked for on the PATH.
constexpr std::string_view ghostscript_program = "gs";

enum class copy_format { pdf, png };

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

// Writes the copies the run settings ask for of the figure in ps_name (none
// when ps_name is empty). Returns the exit status: 0, also when Ghostscript
// is not installed (reported, the PostScript stays); 2 when a copy asked for
// was not written.
int write_copies(const std::string& ps_name);

#endif
