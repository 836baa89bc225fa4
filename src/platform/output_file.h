// Outputs are written to a new temporary file beside their final name and
// renamed over it only when complete, so a run that fails, is killed or is
// refused never destroys what an earlier run wrote. The temporary name is
// unpredictable and created exclusively, never through a link someone put
// there; a name that is a link writes the link's target and the link stays.
// Devices and FIFOs are written as they are, and the figure may go to the
// standard output.
#ifndef VUX_PLATFORM_OUTPUT_FILE_H
#define VUX_PLATFORM_OUTPUT_FILE_H

#include <csignal>
#include <string>
#include <string_view>

// How an output reaches its name.
enum class output_way {
  replace,          // a temporary file renamed over the final name when complete
  direct,           // a device, a FIFO or an open file of /proc, written as it is
  standard_output,  // the standard output the program was started with
};

// The outputs that can be on their way at once: \presave writes the text
// tables while the figure is open, and a copy is made after it is closed,
// perhaps from a scratch file of its own (the PDF an SVG copy is made from).
enum class output_slot { figure, copy, tables, scratch };
constexpr int output_slot_count = 4;

struct pending_output {
  std::string final_name;  // what the output replaces: the target when the name is a link
  std::string temp_name;   // the file being written when way is replace
  output_way way = output_way::replace;
  // Read by the signal handler: set only while temp_name is complete.
  volatile sig_atomic_t pending = 0;
};

struct output_file_state {
  pending_output slots[output_slot_count];
  int stdout_fd = -1;       // the first standard output, once the figure claimed it
  std::string stdout_name;  // the figure name that stands for it
  int failures = 0;         // outputs that could not be written
};

extern output_file_state output_file;

// Forgets every pending output without removing it, and the failures (tests).
// A claimed standard output stays claimed.
void output_file_reset();

// Whether the figure named name goes to the standard output: "-", or a name
// of the file the standard output already is (/dev/stdout, say).
bool output_names_stdout(const std::string& name);

// Keeps the standard output for the figure named name and sends everything
// printed on it from now on to standard error, so the figure stays clean.
// False (errno set) when the standard output cannot be kept.
bool output_claim_stdout(const std::string& name);

// Opens the output named name for writing into slot: returns a descriptor
// (close-on-exec), or -1 with errno set, the failure counted. From here on an
// exit, an uncaught failure, or SIGTERM, SIGINT, SIGHUP or SIGQUIT left at
// their default removes the temporary file. A link in a folder others may
// write to (sticky and writable by all) is followed only when its owner is
// this user or the folder's owner, as the system itself allows.
int output_begin(output_slot slot, const std::string& name);

// Creates a scratch file for slot in the folder of path (path itself need
// not exist and is never touched): a temporary file as output_begin makes
// one, removed by output_discard, at exit and by the ending signals, never
// renamed. Returns a descriptor (close-on-exec) and output_temp_name gives
// its name; -1 with errno set, the failure counted.
int output_begin_scratch(output_slot slot, const std::string& path);

// The file the output of slot replaces (the target of a link); for messages.
const std::string& output_target(output_slot slot);
// How the output of slot reaches its name.
output_way output_way_of(output_slot slot);
// The temporary file being written for slot; empty when none is pending.
std::string output_temp_name(output_slot slot);

// Renames the temporary file over the final name once it is written and
// closed; false (errno set) when that fails, the temporary file then removed
// and the failure counted. True at once for the other ways.
bool output_commit(output_slot slot);

// Removes the temporary file of slot if one is pending (a refused or
// interrupted output). Keeps errno. Safe inside a signal handler.
void output_discard(output_slot slot);
// The same for an output that could not be written: the failure is counted.
void output_abandon(output_slot slot);
// Removes every pending temporary file. Safe inside a signal handler.
void output_discard_all();

// Writes all of bytes to fd, again after a short write or an interruption;
// false with errno set when the system refuses the rest.
bool output_write_all(int fd, std::string_view bytes);

// Outputs of this run that could not be written.
int output_failures();

// Candidate parts of a temporary name, one call each; random unless a test
// gives its own.
using temp_name_source = std::string (*)();

// Creates a new file beside path, in its folder, named "." + its file name +
// "." + an unpredictable part + ".tmp", with O_CREAT, O_EXCL and O_NOFOLLOW
// and the user's usual mode (0666 less the umask). An existing name (a planted
// link among them) is never opened: another name is tried. Returns the
// descriptor (close-on-exec) and sets temp_name, or -1 with errno set.
int create_temporary_beside(const std::string& path, std::string& temp_name,
                            temp_name_source source = nullptr);

#endif
