#include "driver/copies.h"

#include <sys/stat.h>
#include <unistd.h>

#include <cerrno>
#include <cstdio>
#include <cstring>

#include "base/settings.h"
#include "platform/output_file.h"
#include "platform/run_program.h"
#include "platform/text_file.h"

namespace {

// Where a converter writes: the descriptor it is given, the temporary copy.
constexpr const char* converter_output = "/dev/fd/3";

// PostScript run before the figure: pdfwrite's list of fonts it never embeds
// (the base fonts) emptied.
constexpr const char* pdf_embed_base_fonts = "<</NeverEmbed []>> setdistillerparams";

// Ghostscript reads a leading "-" or "@" as an option or an argument file and
// a leading "%" or "|" as a device or a pipe; "./" makes every relative name
// a plain file.
std::string as_plain_file(const std::string& name) {
  return !name.empty() && name[0] == '/' ? name : "./" + name;
}

// In OutputFile a "%" starts a page-number format; doubled it stands for itself.
std::string output_file_argument(const std::string& name) {
  std::string argument = "-sOutputFile=";
  for (char c : as_plain_file(name)) {
    argument += c;
    if (c == '%') argument += '%';
  }
  return argument;
}

bool same_file(const std::string& a, const std::string& b) {
  if (a == b) return true;
  struct stat a_info {
  }, b_info{};
  if (stat(a.c_str(), &a_info) != 0 || stat(b.c_str(), &b_info) != 0) return false;
  return a_info.st_dev == b_info.st_dev && a_info.st_ino == b_info.st_ino;
}

// A copy that would overwrite the figure or the script is refused.
bool copy_name_is_free(const std::string& copy, const std::string& ps_name) {
  if (same_file(copy, ps_name)) {
    std::printf("Copy {%s} would replace the figure itself, not written \n", copy.c_str());
    return false;
  }
  if (same_file(copy, resolve_name_case(settings.script_name))) {
    std::printf("Copy {%s} is the script being run, not written \n", copy.c_str());
    return false;
  }
  return true;
}

// How one copy went: written, left out because a program it needs is not
// installed (reported, no failure), or not written (reported, a failure).
enum class copy_outcome { written, skipped, failed };

// A device, a FIFO or the standard output cannot be read back.
bool figure_in_file(const std::string& copy) {
  if (output_way_of(output_slot::figure) == output_way::replace) return true;
  std::printf("Copy {%s} needs the figure in a file, not written \n", copy.c_str());
  return false;
}

// The path of a converter on the PATH; empty, with the report that the copy
// is not written and where the figure is, when it is not installed.
std::string find_converter(std::string_view program, const char* described, const std::string& copy,
                           const std::string& ps_name) {
  std::string path = platform_find_program(program);
  if (path.empty())
    std::printf("%s is not installed, {%s} not written; the figure is in {%s} \n", described,
                copy.c_str(), ps_name.c_str());
  return path;
}

// Runs the converter at path (named label in the reports) with args; it
// writes through its descriptor 3 into fd. False, reported as copy not
// written, when it could not be started or failed.
bool run_converter(const char* label, const std::string& path, const std::vector<std::string>& args,
                   int fd, const std::string& copy) {
  program_outcome outcome = platform_run_program(path, args, fd);
  if (!outcome.started) {
    std::printf("%s could not be started (%s), {%s} not written \n", label,
                std::strerror(outcome.error), copy.c_str());
    return false;
  }
  if (outcome.status != 0) {
    std::printf("%s ended with status %d, {%s} not written \n", label, outcome.status,
                copy.c_str());
    return false;
  }
  return true;
}

// Why copy could not be written, from errno.
void report_unwritable(const std::string& copy) {
  std::printf("Unable to write {%s}: %s \n", copy.c_str(), std::strerror(errno));
}

// The converter writes through its descriptor 3 into a temporary file that
// replaces the copy only when it succeeded, so a failed run leaves an earlier
// copy as it was, and it never opens a name of its own in the folder.
bool convert_into(const std::string& copy, const char* label, const std::string& path,
                  const std::vector<std::string>& args) {
  int fd = output_begin(output_slot::copy, copy);
  if (fd < 0) {
    report_unwritable(copy);
    return false;
  }
  bool converted = run_converter(label, path, args, fd, copy);
  close(fd);
  if (!converted) {
    output_abandon(output_slot::copy);
    return false;
  }
  if (!output_commit(output_slot::copy)) {
    report_unwritable(copy);
    return false;
  }
  return true;
}

std::vector<std::string> ghostscript_command(copy_format format, const std::string& ps_name) {
  std::vector<std::string> args{std::string(ghostscript_program)};
  for (std::string& arg : ghostscript_arguments(format, ps_name, converter_output,
                                                settings.eps_mode, settings.png_dpi))
    args.push_back(std::move(arg));
  return args;
}

copy_outcome write_copy(copy_format format, const std::string& ps_name) {
  std::string copy = copy_name(ps_name, format == copy_format::pdf ? ".pdf" : ".png");
  if (!figure_in_file(copy)) return copy_outcome::failed;
  std::string gs = find_converter(ghostscript_program, "Ghostscript (gs)", copy, ps_name);
  if (gs.empty()) return copy_outcome::skipped;
  if (!copy_name_is_free(copy, ps_name)) return copy_outcome::failed;
  std::printf("\n Writing output to file (%s) \n", copy.c_str());
  bool written = convert_into(copy, "Ghostscript", gs, ghostscript_command(format, ps_name));
  return written ? copy_outcome::written : copy_outcome::failed;
}

// The PDF an SVG copy is made from when no PDF copy was written: a scratch
// file beside the SVG copy, in output_temp_name(output_slot::scratch).
bool write_scratch_pdf(const std::string& gs, const std::string& ps_name, const std::string& svg) {
  int fd = output_begin_scratch(output_slot::scratch, svg);
  if (fd < 0) {
    report_unwritable(svg);
    return false;
  }
  bool made =
      run_converter("Ghostscript", gs, ghostscript_command(copy_format::pdf, ps_name), fd, svg);
  close(fd);
  if (!made) output_abandon(output_slot::scratch);
  return made;
}

// pdftocairo draws the SVG copy from the PDF copy when this run wrote one,
// else from a scratch PDF removed once the SVG copy is done.
copy_outcome write_svg(const std::string& ps_name, bool pdf_written) {
  std::string svg = copy_name(ps_name, ".svg");
  if (!figure_in_file(svg)) return copy_outcome::failed;
  std::string gs;
  if (!pdf_written) {
    gs = find_converter(ghostscript_program, "Ghostscript (gs)", svg, ps_name);
    if (gs.empty()) return copy_outcome::skipped;
  }
  std::string cairo = find_converter(svg_program, "pdftocairo (poppler-utils)", svg, ps_name);
  if (cairo.empty()) return copy_outcome::skipped;
  if (!copy_name_is_free(svg, ps_name)) return copy_outcome::failed;
  std::printf("\n Writing output to file (%s) \n", svg.c_str());
  std::string pdf = copy_name(ps_name, ".pdf");
  if (!pdf_written) {
    if (!write_scratch_pdf(gs, ps_name, svg)) return copy_outcome::failed;
    pdf = output_temp_name(output_slot::scratch);
  }
  bool written = convert_into(svg, "pdftocairo", cairo, svg_arguments(pdf, converter_output));
  output_discard(output_slot::scratch);
  return written ? copy_outcome::written : copy_outcome::failed;
}

}  // namespace

std::string copy_name(const std::string& ps_name, std::string_view extension) {
  size_t slash = ps_name.rfind('/');
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  size_t dot = ps_name.rfind('.');
  std::string stem = dot == std::string::npos || dot < base ? ps_name : ps_name.substr(0, dot);
  return stem + std::string(extension);
}

std::vector<std::string> ghostscript_arguments(copy_format format, const std::string& input,
                                               const std::string& output, bool eps, int dpi) {
  std::vector<std::string> args{"-q", "-dSAFER", "-dBATCH", "-dNOPAUSE"};
  if (eps) args.emplace_back("-dEPSCrop");
  if (format == copy_format::pdf) {
    args.emplace_back("-sDEVICE=pdfwrite");
    // Every font goes into the PDF, the base fonts too, as subsets.
    args.emplace_back("-dEmbedAllFonts=true");
    args.emplace_back("-dSubsetFonts=true");
  } else {
    args.emplace_back("-sDEVICE=png16m");
    args.push_back("-r" + std::to_string(dpi));
    args.emplace_back("-dTextAlphaBits=4");
    args.emplace_back("-dGraphicsAlphaBits=4");
  }
  args.push_back(output_file_argument(output));
  if (format == copy_format::pdf) {
    args.emplace_back("-c");
    args.emplace_back(pdf_embed_base_fonts);
    args.emplace_back("-f");
  }
  args.push_back(as_plain_file(input));
  return args;
}

std::vector<std::string> svg_arguments(const std::string& pdf, const std::string& output) {
  return {std::string(svg_program), "-svg", as_plain_file(pdf), as_plain_file(output)};
}

int write_copies(const std::string& ps_name) {
  if (ps_name.empty()) return 0;
  bool failed = false;
  copy_outcome pdf = copy_outcome::skipped;
  if (settings.pdf_copy) pdf = write_copy(copy_format::pdf, ps_name);
  failed = pdf == copy_outcome::failed;
  if (settings.png_dpi > 0)
    failed = write_copy(copy_format::png, ps_name) == copy_outcome::failed || failed;
  if (settings.svg_copy)
    failed = write_svg(ps_name, pdf == copy_outcome::written) == copy_outcome::failed || failed;
  std::fflush(stdout);
  return failed ? 2 : 0;
}
