// End-to-end harness: runs the real vux binary in a fresh temporary folder
// and captures what it printed, its exit status and the files it wrote.
#ifndef VUX_TESTS_HARNESS_E2E_H
#define VUX_TESTS_HARNESS_E2E_H

#include <filesystem>
#include <map>
#include <string>
#include <vector>

#include "harness/temp_dir.h"

struct e2e_run {
  std::vector<std::string> args;
  std::map<std::string, std::string> files;  // written into the folder first
  std::map<std::string, std::string> env;    // added to (or replacing in) a minimal environment
  std::string stdin_text;
  bool stdin_closed = false;  // no standard input at all (/dev/null) when true
  std::string binary;         // defaults to the built vux
};

struct e2e_result {
  int status = -1;            // exit status, or 128 + signal
  std::string out;            // standard output
  std::string err;            // standard error
  temp_dir folder;            // the folder the program ran in, removed with the result
  std::filesystem::path dir;  // its path

  bool has_file(const std::string& name) const;
  std::string file(const std::string& name) const;
  // Files in the folder after the run, minus those the test wrote.
  std::vector<std::string> written;
};

e2e_result run_vux(const e2e_run& run);

#endif
