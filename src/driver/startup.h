// Start-up: the command line, the program's directory, loading the script.
#ifndef VUX_DRIVER_STARTUP_H
#define VUX_DRIVER_STARTUP_H

#include <string>
#include <vector>

// What the arguments asked for beyond the run settings they set.
struct argument_outcome {
  std::string file_name = "test.vux";
  bool debug_prompt = false;
  bool help = false;
  bool version = false;
  bool script_from_stdin = false;  // "-" was the file name
  bool watch = false;              // /WATCH: run again at every change
  // The complaints about arguments, printed once the console's stream is settled.
  std::string reports;
};

// Reads the arguments after the program's own path into settings and the
// outcome, adding a report of each unrecognised one to outcome.reports.
void read_arguments(const std::vector<std::string>& args, argument_outcome& outcome);

// The qualifiers the command line knows, spelt as in its table ("/EPS" ...).
std::vector<std::string> known_qualifiers();

// The name with ".vux" appended when its last part (after the last "/")
// holds no ".".
std::string with_default_extension(const std::string& name);

// The folder that holds font/ and exe/: the binary's own, or the
// share/vux folder of an installed tree. Ends with "/".
std::string data_root_for(const std::string& binary_dir);

// The whole program: returns its exit status.
int vux_main(int argc, char** argv);

#endif
