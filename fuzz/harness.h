// What every fuzz target shares: a private working folder with copies of the
// data folders, whole program runs reset between inputs, and the Ghostscript
// check of every figure that a run completes.
#ifndef VUX_FUZZ_HARNESS_H
#define VUX_FUZZ_HARNESS_H

#include <string>
#include <string_view>

// Lines one fuzzed program may execute: ends loops and recursion quickly.
constexpr long long fuzz_line_budget = 20000;

struct fuzz_workspace {
  std::string dir;          // private folder of this process, ending with "/"
  std::string data_source;  // the build folder whose font/ and exe/ are copied
  int rendered = 0;         // figures handed to Ghostscript
  int known = 0;            // render failures of the non-finite numbers kind
};

extern fuzz_workspace fuzz;

// Once per process: makes the folder, copies font/ and exe/ into it, works
// inside it, silences standard output and makes fatal exits return here.
void fuzz_setup();

// name inside the working folder.
std::string fuzz_path(const std::string& name);

// Writes bytes as the file name inside the working folder.
void fuzz_write(const std::string& name, std::string_view bytes);

// The whole file name inside the working folder.
std::string fuzz_read(const std::string& name);

// Inputs of more than one file: a line "!FILE name" (a comment to VUX) ends
// the script and starts the file name, up to the next such line; name is 1
// to 24 of a-z, 0-9, "_", "." and "-", not starting with "." and none of the
// harness's own files. Removes the files the previous input wrote, writes
// these into the working folder (a part with any other name is dropped) and
// returns the script.
std::string_view fuzz_split_files(std::string_view input);

// Runs script as "in.vux" from a reset program, answering "n" (run anyway)
// to the question after compile messages, with the line budget; the figure
// goes to "out.ps" (or "out.eps" in EPS mode). Returns the figure's path when
// the run completed and left one, else an empty string.
std::string fuzz_run_script(std::string_view script, bool eps_mode);

// Renders the figure in Ghostscript. A failure aborts (a finding), except one
// whose figure holds a non-finite number or that Ghostscript calls limitcheck:
// those are counted and logged in "known-findings/" under the build folder,
// unless VUX_FUZZ_STRICT is set.
void fuzz_render_or_abort(const std::string& path, bool eps_mode);

// Runs script and renders whatever figure it completed.
void fuzz_run_and_render(std::string_view script, bool eps_mode);

#endif
