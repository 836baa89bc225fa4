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

// Where Ghostscript writes: the descriptor it is given, the temporary copy.
constexpr const char* ghostscript_output = "/dev/fd/3";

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

// Ghostscript writes through its descriptor 3 into a temporary file that
// replaces the copy only when it succeeded, so a failed run leaves an earlier
// copy as it was, and it never opens a name of its own in the folder.
bool run_ghostscript(const std::string& gs, copy_format format, const std::string& ps_name,
                     const std::string& copy) {
  int fd = output_begin(output_slot::copy, copy);
  if (fd < 0) {
    std::printf("Unable to write {%s}: %s \n", copy.c_str(), std::strerror(errno));
    return false;
  }
  std::vector<std::string> args{std::string(ghostscript_program)};
  for (std::string& arg : ghostscript_arguments(format, ps_name, ghostscript_output,
                                                settings.eps_mode, settings.png_dpi))
    args.push_back(std::move(arg));
  program_outcome outcome = platform_run_program(gs, args, fd);
  close(fd);
  if (!outcome.started) {
    output_abandon(output_slot::copy);
    std::printf("Ghostscript could not be started (%s), {%s} not written \n",
                std::strerror(outcome.error), copy.c_str());
    return false;
  }
  if (outcome.status != 0) {
    output_abandon(output_slot::copy);
    std::printf("Ghostscript ended with status %d, {%s} not written \n", outcome.status,
                copy.c_str());
    return false;
  }
  if (!output_commit(output_slot::copy)) {
    std::printf("Unable to write {%s}: %s \n", copy.c_str(), std::strerror(errno));
    return false;
  }
  return true;
}

// False when the copy was asked for and not written for a reason other than
// Ghostscript's absence.
bool write_copy(copy_format format, const std::string& ps_name) {
  std::string copy = copy_name(ps_name, format == copy_format::pdf ? ".pdf" : ".png");
  // A device, a FIFO or the standard output cannot be read back.
  if (output_way_of(output_slot::figure) != output_way::replace) {
    std::printf("Copy {%s} needs the figure in a file, not written \n", copy.c_str());
    return false;
  }
  std::string gs = platform_find_program(ghostscript_program);
  if (gs.empty()) {
    std::printf("Ghostscript (gs) is not installed, {%s} not written; the figure is in {%s} \n",
                copy.c_str(), ps_name.c_str());
    return true;
  }
  if (!copy_name_is_free(copy, ps_name)) return false;
  std::printf("\n Writing output to file (%s) \n", copy.c_str());
  return run_ghostscript(gs, format, ps_name, copy);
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

int write_copies(const std::string& ps_name) {
  if (ps_name.empty()) return 0;
  bool written = true;
  if (settings.pdf_copy) written = write_copy(copy_format::pdf, ps_name) && written;
  if (settings.png_dpi > 0) written = write_copy(copy_format::png, ps_name) && written;
  std::fflush(stdout);
  return written ? 0 : 2;
}
