// End-to-end harness: runs the real vux binary in a fresh temporary folder
// and captures what it printed, its exit status and the files it wrote.
#ifndef VUX_TESTS_HARNESS_E2E_H
#define VUX_TESTS_HARNESS_E2E_H

#include <filesystem>
#include <functional>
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
  bool stdin_pipe = false;    // stdin_text comes through a pipe, not from a file
  std::string binary;         // defaults to the built vux
  std::string subfolder;      // the folder of the run's folder the program starts in
  // Makes what files cannot hold (links, FIFOs, modes) once they are written.
  std::function<void(const std::filesystem::path& dir)> prepare;
  long long file_size_limit = 0;  // the most bytes a file may grow to (RLIMIT_FSIZE); 0 none
  // Started by root, the program runs as the user nobody, so that folder
  // modes bind it; the run's folder is then open to all (mode 0777).
  bool unprivileged = false;
};

struct e2e_result {
  int status = -1;            // exit status, or 128 + signal
  std::string out;            // standard output
  std::string err;            // standard error
  temp_dir folder;            // the folder the program ran in, removed with the result
  std::filesystem::path dir;  // its path

  bool has_file(const std::string& name) const;
  std::string file(const std::string& name) const;
  // Regular files (not links) in the folder after the run, minus those the test wrote.
  std::vector<std::string> written;
};

e2e_result run_vux(const e2e_run& run);

// How often part stands in text, overlapping places counted.
size_t count_of(const std::string& text, const std::string& part);

// Run by root, becomes the user nobody, whom file modes bind (for a child
// process about to meet them); true at once for any other user, false when
// the change failed.
bool become_nobody();
// Opens folder (and what lies in it) to nobody's reading, as become_nobody
// needs for the files a test laid out there.
void open_to_nobody(const std::filesystem::path& folder);

// A run that goes on while the test acts on its folder (vux --watch): started
// by the constructor, ended by stop or, at the latest, by the destructor.
class e2e_process {
 public:
  explicit e2e_process(const e2e_run& run);
  ~e2e_process();
  e2e_process(const e2e_process&) = delete;
  e2e_process& operator=(const e2e_process&) = delete;

  // What the program has printed so far.
  std::string out() const;
  std::string err() const;
  // Looks at done every 10 ms until it holds; false when timeout_ms passed first.
  bool wait_until(const std::function<bool()>& done, int timeout_ms) const;
  // Sends signo and waits for the end: the result as run_vux gives it, its
  // status -1 when the program was still there after timeout_ms (then killed).
  e2e_result stop(int signo, int timeout_ms);

  std::filesystem::path dir;  // the folder the program runs in

 private:
  e2e_run run_;
  temp_dir folder_;
  std::filesystem::path io_;
  int pid_ = 0;
};

#endif
