/*
 * Turns the command line into settings and an argument_outcome, then loads, compiles and runs the
 * script and makes the exit status. read_arguments sorts each argument into a qualifier, a file
 * name or a complaint, and vux_main then chooses between help, version, a watch and a single run.
 * Both kinds of run end in run_once, which goes through run_batch or run_menu. Complaints are
 * collected as text and printed only after it is settled whether standard output carries the
 * figure.
 */
#include "driver/startup.h"

#include <sys/stat.h>

#include <cctype>
#include <cerrno>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <string_view>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "base/upper_case.h"
#include "driver/console.h"
#include "driver/copies.h"
#include "driver/driver.h"
#include "driver/program_reset.h"
#include "driver/source.h"
#include "driver/watch.h"
#include "driver/wiring.h"
#include "graphics/device.h"
#include "platform/file_log.h"
#include "platform/output_file.h"
#include "platform/platform.h"

namespace {

// Free memory below which menu mode advises the user and uses simple fonts.
constexpr long long menu_low_memory = 120000;

// What a matching table row makes apply do. A new value needs a case in apply, which has no
// default branch, and a row in qualifiers.
enum class qualifier_effect {
  trace,
  debug,
  print_on,
  print_off,
  no_ctrl_d,
  add_ctrl_d,
  paper_a0,
  paper_a1,
  paper_a2,
  paper_a3,
  paper_a4,
  menu,
  eps,
  fill_switch,
  font_switch,
  no_max_path,
  color,
  no_color,
  output,
  draw,
  pdf,
  png,
  svg,
  watch
};

// How much of an argument has to agree with the text of a row.
enum class match_kind {
  whole,       // the argument is the qualifier
  first_four,  // the argument begins with the qualifier's first four characters
  with_value,  // the qualifier alone or followed by "=" and a value
};

// One row of the table. The text is in upper case and begins with a slash, because arguments are
// brought to that form before they are compared.
struct qualifier {
  const char* text;
  match_kind match;
  qualifier_effect effect;
};

// Tested in this order; the first match decides.
constexpr qualifier qualifiers[] = {
    {"/TRACE", match_kind::whole, qualifier_effect::trace},
    {"/DEBUG", match_kind::whole, qualifier_effect::debug},
    {"/PRINT", match_kind::whole, qualifier_effect::print_on},
    {"/DEV", match_kind::first_four, qualifier_effect::print_off},
    {"/NOD", match_kind::whole, qualifier_effect::no_ctrl_d},
    {"/ADDD", match_kind::whole, qualifier_effect::add_ctrl_d},
    {"/A0", match_kind::whole, qualifier_effect::paper_a0},
    {"/A1", match_kind::whole, qualifier_effect::paper_a1},
    {"/A2", match_kind::whole, qualifier_effect::paper_a2},
    {"/A3", match_kind::whole, qualifier_effect::paper_a3},
    {"/A4", match_kind::whole, qualifier_effect::paper_a4},
    {"/MENU", match_kind::whole, qualifier_effect::menu},
    {"/EPS", match_kind::whole, qualifier_effect::eps},
    {"/FILL", match_kind::whole, qualifier_effect::fill_switch},
    {"/FONT", match_kind::whole, qualifier_effect::font_switch},
    {"/NOMAXPATH", match_kind::whole, qualifier_effect::no_max_path},
    {"/COLOR", match_kind::whole, qualifier_effect::color},
    {"/NOCOLOR", match_kind::whole, qualifier_effect::no_color},
    {"/OUT", match_kind::first_four, qualifier_effect::output},
    {"/DRA", match_kind::first_four, qualifier_effect::draw},
    {"/PDF", match_kind::whole, qualifier_effect::pdf},
    {"/PNG", match_kind::with_value, qualifier_effect::png},
    {"/SVG", match_kind::whole, qualifier_effect::svg},
    {"/WATCH", match_kind::whole, qualifier_effect::watch},
};

// "-eps" and "--eps" are spelt "/EPS" for the table.
std::string as_qualifier(const std::string& upper) {
  // The double dash is tested first: by the second test "--EPS" would become "/-EPS" and match no
  // row. A lone "-" comes back unchanged.
  if (upper.size() > 2 && upper.compare(0, 2, "--") == 0) return "/" + upper.substr(2);
  if (upper.size() > 1 && upper[0] == '-') return "/" + upper.substr(1);
  return upper;
}

// Compares an argument, already in upper case and slash form, with one row.
bool matches(const qualifier& q, std::string_view spelt) {
  std::string_view text = q.text;
  switch (q.match) {
    case match_kind::whole: return spelt == text;
    case match_kind::first_four:
      // "/OUT=FIG.PS" and "/OUTPUT=FIG.PS" both match "/OUT"; "/OU" is too short.
      return spelt.size() >= 4 && spelt.substr(0, 4) == text.substr(0, 4);
    case match_kind::with_value:
      // The character after the name is looked at only when the argument is longer than the name.
      // "/PNG" and "/PNG=150" match, "/PNGS" does not.
      return spelt.substr(0, text.size()) == text &&
             (spelt.size() == text.size() || spelt[text.size()] == '=');
  }
  return false;
}

// The result points into the constant table, so it stays valid; null means that no row matched.
const qualifier* find_qualifier(const std::string& spelt) {
  for (const qualifier& q : qualifiers)
    if (matches(q, spelt)) return &q;
  return nullptr;
}

// The resolution after "=" of /PNG=dpi; the default when none is given, or
// with a message when the value is no whole number in range.
int png_resolution(const std::string& typed, argument_outcome& outcome) {
  size_t equals = typed.find('=');
  if (equals == std::string::npos) return default_png_dpi;
  std::string value = typed.substr(equals + 1);
  int dpi = 0;
  // At most four characters are accepted, which keeps dpi at 9999 or below. An empty value, as in
  // "/PNG=", is refused as well.
  bool digits = !value.empty() && value.size() <= 4;
  for (char c : value) {
    // Once a character is no digit, the flag stays false and dpi stops growing. For "300" dpi goes
    // 3, 30, 300.
    digits = digits && std::isdigit(static_cast<unsigned char>(c));
    if (digits) dpi = dpi * 10 + (c - '0');
  }
  if (digits && dpi >= 1 && dpi <= max_png_dpi) return dpi;
  // The text is added to the reports instead of printed, since standard output may yet be claimed
  // for the figure.
  outcome.reports += "PNG resolution {" + value + "} is not a whole number from 1 to " +
                     std::to_string(max_png_dpi) + ", " + std::to_string(default_png_dpi) +
                     " used \n";
  return default_png_dpi;
}

// A Unix path such as /home/u/fig or ./fig is a file name, even where its
// start looks like a qualifier; "/OUT=dir/x.ps" stays the output qualifier.
bool looks_like_path(const std::string& arg) {
  // "fig/a.vux" gives false here and is taken as a file name later, by its first letter.
  if (arg.empty() || (arg[0] != '/' && arg[0] != '.')) return false;
  // The search starts after the first character, so "/eps" has no second slash and is no path,
  // while "./fig" has one at index 1.
  size_t slash = arg.find('/', 1);
  if (slash == std::string::npos) return false;
  // In "/OUT=dir/x.ps" the "=" at 4 comes before the slash at 8, so it is the qualifier. In
  // "/out/fig=1" the slash at 4 comes first, so it is a path.
  if (upper_case(arg.substr(0, 4)) == "/OUT") {
    size_t equals = arg.find('=');
    if (equals != std::string::npos && equals < slash) return false;
  }
  return true;
}

// The cast is needed because isalnum is undefined for negative char values. A name such as "_fig"
// fails here but can be given as "./_fig".
bool can_start_file_name(char c) { return std::isalnum(static_cast<unsigned char>(c)) || c == '['; }

// Carries out one matched qualifier. Later arguments overwrite earlier ones, so of "/COLOR
// /NOCOLOR" the second holds. The argument as typed is needed only where a value follows "=".
void apply(qualifier_effect effect, const std::string& typed, argument_outcome& outcome) {
  switch (effect) {
    case qualifier_effect::trace: settings.trace_on = true; break;
    case qualifier_effect::debug: outcome.debug_prompt = true; break;
    case qualifier_effect::print_on: settings.print_on = true; break;
    case qualifier_effect::print_off: settings.print_on = false; break;
    case qualifier_effect::no_ctrl_d: settings.add_ctrl_d = false; break;
    case qualifier_effect::add_ctrl_d: settings.add_ctrl_d = true; break;
    case qualifier_effect::paper_a0: settings.paper_size = 0; break;
    case qualifier_effect::paper_a1: settings.paper_size = 1; break;
    case qualifier_effect::paper_a2: settings.paper_size = 2; break;
    case qualifier_effect::paper_a3: settings.paper_size = 3; break;
    case qualifier_effect::paper_a4: settings.paper_size = 4; break;
    case qualifier_effect::menu: settings.menu_mode = true; break;
    case qualifier_effect::eps: settings.eps_mode = true; break;
    case qualifier_effect::fill_switch:
    case qualifier_effect::font_switch: break;
    case qualifier_effect::no_max_path: settings.max_path = unlimited_max_path; break;
    case qualifier_effect::color: settings.grey_mode = false; break;
    case qualifier_effect::no_color: settings.grey_mode = true; break;
    case qualifier_effect::output: {
      // "/OUT" without "=" leaves the name as it was, and "/OUT=" empties it, which counts as no
      // name given.
      size_t equals = typed.find('=');
      // Kept as typed: this system's file names are case-sensitive.
      if (equals != std::string::npos) settings.out_name = typed.substr(equals + 1);
      break;
    }
    case qualifier_effect::draw: settings.draw_now = true; break;
    case qualifier_effect::pdf: settings.pdf_copy = true; break;
    case qualifier_effect::png: settings.png_dpi = png_resolution(typed, outcome); break;
    case qualifier_effect::svg: settings.svg_copy = true; break;
    case qualifier_effect::watch: outcome.watch = true; break;
  }
}

// file_given, not the text of file_name, tells whether a name was given, since file_name starts
// out as "test.vux".
void take_file_name(const std::string& typed, argument_outcome& outcome) {
  outcome.file_name = typed;
  settings.file_given = true;
}

// "-": the script is read from standard input, which then cannot answer the
// question, and the figure goes to standard output unless /OUT names a file.
void take_standard_input(argument_outcome& outcome) {
  take_file_name(std::string(script_from_stdin), outcome);
  settings.answer_by_default = true;
  outcome.script_from_stdin = true;
}

void report_unrecognised(const std::string& upper, argument_outcome& outcome) {
  outcome.reports += "Unrecognised qualifier {" + upper + "} \n";
}

// Reads up to a newline and drops a carriage return before it. False means that the input ended
// with nothing in the line; an empty line gives true, and so does a last line without a newline.
bool read_stdin_line(std::string& line) {
  line.clear();
  int c;
  while ((c = std::getchar()) != EOF && c != '\n') line.push_back(static_cast<char>(c));
  if (!line.empty() && line.back() == '\r') line.pop_back();
  return c != EOF || !line.empty();
}

// The prompt repeats on an empty answer; end of input ends the program.
std::string ask_file_name() {
  std::string answer;
  do {
    std::printf("Enter name of VUX file ? ");
    std::fflush(stdout);
    // Without this test the loop would never end once the input is used up, because the answer
    // would stay empty.
    if (!read_stdin_line(answer)) {
      std::printf("\nNo VUX file named, nothing to do\n");
      std::fflush(stdout);
      std::exit(1);
    }
  } while (answer.empty());
  return answer;
}

// A line without a number leaves the value as it was.
void read_number(int& value) {
  std::string line;
  if (!read_stdin_line(line)) return;
  char* end = nullptr;
  long number = std::strtol(line.c_str(), &end, 10);
  // When strtol finds no digits, end stays at the start of the line. "12abc" gives 12.
  if (end != line.c_str()) value = static_cast<int>(number);
}

// Asks for the debug flags and the trace switch. Both start from their present values, so an empty
// answer keeps them, including a trace set by /TRACE.
void debug_prompts() {
  std::printf("Debug options 16=do_pcode, 8=pass 4=polish, 2=eval ");
  std::printf("Debug ");
  std::fflush(stdout);
  int flags = static_cast<int>(settings.debug_flags);
  read_number(flags);
  // Only the low 16 bits are kept: an answer of -1 becomes 65535.
  settings.debug_flags = static_cast<unsigned>(flags) & 0xffffu;
  std::printf("Trace ");
  std::fflush(stdout);
  int trace = settings.trace_on ? 1 : 0;
  read_number(trace);
  settings.trace_on = trace != 0;
}

// The text is a printf format: the two numbers at its end fill the %d places of the /PNG line in
// that order, and a literal percent sign would have to be doubled.
void print_usage() {
  std::printf(
      "Usage: vux [qualifiers] file[.vux]\n"
      "       vux [qualifiers] -     (the script from standard input, the figure to\n"
      "                               standard output unless /OUT names a file)\n"
      "Compiles and runs a VUX script and writes the figure as file.ps (or file.eps).\n"
      "Qualifiers (case does not matter; -x and --x may stand for /x):\n"
      "  /EPS          write Encapsulated PostScript (file.eps) instead of a page\n"
      "  /OUT=name     write the figure to name instead (- for standard output)\n"
      "  /PDF          also write file.pdf beside it (needs Ghostscript, gs)\n"
      "  /PNG[=dpi]    also write file.png beside it, at dpi (default %d, up to %d)\n"
      "  /SVG          also write file.svg beside it (needs gs and pdftocairo)\n"
      "  /WATCH        run again whenever the script or a file it read changes\n"
      "  /TRACE        echo compiled lines, and executed ones after the answer n\n"
      "  /DEBUG        ask for debug flags and trace after loading\n"
      "  /NOD          no Ctrl-D lines around PostScript output\n"
      "  /ADDD         Ctrl-D lines around PostScript output (the default)\n"
      "  /NOMAXPATH    no limit on the segments of one path (default 500)\n"
      "  /COLOR        colours as colours (the default)\n"
      "  /NOCOLOR      colours as grey levels\n"
      "  /MENU         menu mode: check memory and load; draw only with /DRA\n"
      "  /DRA...       in menu mode, also compile and run\n"
      "  /PRINT        accepted, no effect\n"
      "  /DEV...       accepted, no effect\n"
      "  /A0, /A1, /A2, /A3, /A4   paper size, accepted, no effect\n"
      "  /FILL         accepted, no effect\n"
      "  /FONT         accepted, no effect\n"
      "  --help, -h    this text\n"
      "  --version     the version\n"
      "With /EPS, the PDF, PNG and SVG copies are cropped to the figure.\n"
      "Environment:\n"
      "  VUX_NOCONTROLD   when set (to anything), no Ctrl-D lines, as /NOD\n"
      "Exit status: 0 the figure was written; 1 nothing was written (the run was\n"
      "aborted, a fatal error, a missing script, nothing drawn); 2 the output, a\n"
      "copy asked for or inittex.ini (\\presave) could not be written.\n",
      default_png_dpi, max_png_dpi);
}

// Ends in a prompt without a newline, hence the flush. The waiting for a key is left to run_menu,
// which skips it when /DRA was given.
void print_memory_advice() {
  std::printf("\n\nThere is not enough memory for VUX to run properly, follow these guidlines\n");
  std::printf("to free up more memory.\n");
  std::printf("\t1) Don't run VUX from inside editors/file utilities.\n");
  std::printf("\t2) Don't run VUX at the same time as disk servers like:\n");
  std::printf("\t\tNOVELL, PCSA, VDISK, RAF etc...\n");
  std::printf("\t3) Remove any extra's from CONFIG.SYS and AUTOEXEC.BAT\n");
  std::printf("\t\t(after taking coppies of them)\n\n");
  std::printf("\t(VUX will attempt to continue by not using any complex fonts)\n");
  std::printf("Press any key to continue");
  std::fflush(stdout);
}

// stat follows links, so a link to a folder counts as one; a path that cannot be examined gives
// false.
bool is_directory(const std::string& path) {
  struct stat info {};
  return stat(path.c_str(), &info) == 0 && S_ISDIR(info.st_mode);
}

// 0 when the script ran, 1 when nothing was written: the script could not be
// read, or the run was declined or stopped before it began.
int run_batch(argument_outcome& outcome) {
  std::string name = settings.file_given ? outcome.file_name : ask_file_name();
  // "-" is left out because it would become "-.vux". A name typed at the prompt gets the extension
  // too.
  if (!outcome.script_from_stdin) name = with_default_extension(name);
  settings.script_name = name;
  textexpand(source_initial_capacity);
  // load_script has already reported why it failed.
  if (!load_script(name)) return 1;
  if (outcome.debug_prompt) debug_prompts();
  return compile_and_run() ? 0 : 1;
}

// Prepares menu mode, loads a script if one was named, and compiles it only with /DRA. A return of
// 0 can therefore mean that nothing was drawn; run_once turns that into status 1 when no page was
// opened.
int run_menu(argument_outcome& outcome) {
  std::string name = outcome.script_from_stdin ? outcome.file_name
                                               : with_default_extension(outcome.file_name);
  settings.batch_mode = false;
  install_handlers();
  settings.script_name = name;
  textexpand(source_initial_capacity);
  long long free_bytes = platform_free_memory();
  // A negative amount is not taken as low memory, so it brings up no advice.
  if (free_bytes >= 0 && free_bytes < menu_low_memory) {
    print_memory_advice();
    settings.simple_fonts = true;
    if (!settings.draw_now) read_key();
  }
  if (settings.file_given && !load_script(name)) return 1;
  if (settings.draw_now && !compile_and_run()) return 1;
  return 0;
}

// The figure goes to the standard output: everything printed there from now
// on goes to standard error. 2 when that cannot be arranged.
int claim_stdout_for_figure() {
  // With no output name or the name of an ordinary file there is nothing to redirect.
  if (settings.out_name.empty() || !output_names_stdout(settings.out_name)) return 0;
  if (output_claim_stdout(settings.out_name)) return 0;
  // errno has to be used at once, before another library call can change it.
  d_report_open_failure(errno, settings.out_name);
  return 2;
}

// One run of the script: compile, run, write the figure and its copies. The
// exit status.
int run_once(argument_outcome& outcome) {
  // The hooks are installed for each run and not once in vux_main, because a watch resets them
  // before every run.
  install_hooks();
  int status = settings.menu_mode ? run_menu(outcome) : run_batch(outcome);
  // A run that drew nothing opened no page: no figure was written.
  if (status == 0 && d_file_name().empty()) status = 1;
  // Each later step is taken only while the status is 0, so the first failure decides the result
  // and copies are made only of a figure that was written.
  if (status == 0) status = write_copies(d_file_name());
  // \presave could not write its tables: the figure stands, the run failed.
  if (status == 0 && output_failures() > 0) status = 2;
  platform_status_finish();
  std::fflush(stdout);
  return status;
}

// A watch reads a script file again and replaces a figure file: standard
// input and standard output cannot be either.
bool can_watch(const argument_outcome& outcome) {
  if (!outcome.script_from_stdin &&
      (settings.out_name.empty() || !output_names_stdout(settings.out_name)))
    return true;
  // vux_main prints the reports only after this check and returns when it fails, so they would be
  // lost if they were not printed here.
  std::fputs(outcome.reports.c_str(), stdout);
  std::printf("Watching needs a script file and a figure file, not standard input or output \n");
  return false;
}

// The script runs again and again, each run a fresh program in a child
// process with the settings of the command line: nothing of one run reaches
// the next, and a run that ends the program ends only that run. Nobody is
// there to answer the question: it takes its default.
int run_watch(argument_outcome& outcome) {
  // The name is asked for here, once, before any child process starts; with file_given set below,
  // run_batch does not ask again.
  std::string name =
      with_default_extension(settings.file_given ? outcome.file_name : ask_file_name());
  outcome.file_name = name;
  settings.file_given = true;
  if (outcome.debug_prompt) debug_prompts();
  // The answers are already in settings, so the runs must not prompt for them.
  outcome.debug_prompt = false;
  settings.answer_by_default = true;
  settings.script_name = name;
  // The copy is taken after the last change to the settings, so that it holds the script name, the
  // debug answers and the default answer.
  const run_settings watched = settings;
  return watch_script(name, d_output_name(), [&](int log_fd) {
    program_reset();
    // This must follow program_reset, which clears the settings, and come before run_once, which
    // chooses its mode by them.
    settings = watched;
    // Logging starts before the run, so that the reading of the script falls within it.
    file_log_start(log_fd);
    return run_once(outcome);
  });
}

}  // namespace

// The order of the tests matters: help and version, "-", paths, qualifiers, and last a plain file
// name. Only the first file name is taken; another one is reported as unrecognised.
void read_arguments(const std::vector<std::string>& args, argument_outcome& outcome) {
  for (const std::string& typed : args) {
    // Compared as typed, so "--HELP" is not help and ends up among the reports. What follows is
    // not read, but settings made by earlier arguments stay.
    if (typed == "--help" || typed == "-h") {
      outcome.help = true;
      return;
    }
    if (typed == "--version") {
      outcome.version = true;
      return;
    }
    std::string upper = upper_case(typed);
    // After a file name has been given, "-" falls through every test and is reported.
    if (typed == script_from_stdin && !settings.file_given) {
      take_standard_input(outcome);
      continue;
    }
    // Paths come before the table, since "/dev/shm/fig" would otherwise match "/DEV" by its first
    // four characters.
    if (looks_like_path(typed)) {
      if (!settings.file_given)
        take_file_name(typed, outcome);
      else
        report_unrecognised(upper, outcome);
      continue;
    }
    if (const qualifier* q = find_qualifier(as_qualifier(upper))) {
      // The typed form is passed on, because the upper-case one would spoil the file name after
      // "/OUT=".
      apply(q->effect, typed, outcome);
      continue;
    }
    // An empty argument stands as a null character, which can start no name, so it is reported.
    if (!settings.file_given && can_start_file_name(typed.empty() ? '\0' : typed[0]))
      take_file_name(typed, outcome);
    else
      report_unrecognised(upper, outcome);
  }
}

// Built from the table itself, so a new row shows up here without further work.
std::vector<std::string> known_qualifiers() {
  std::vector<std::string> texts;
  for (const qualifier& q : qualifiers) texts.emplace_back(q.text);
  return texts;
}

std::string with_default_extension(const std::string& name) {
  size_t slash = name.rfind('/');
  // Only the part after the last slash is searched for a dot: "../fig" becomes "../fig.vux", while
  // "fig.old" stays as it is.
  size_t base = slash == std::string::npos ? 0 : slash + 1;
  return name.find('.', base) == std::string::npos ? name + ".vux" : name;
}

// binary_dir must end in a slash, as names are simply joined to it: "/usr/bin/" leads to
// "/usr/bin/../share/vux/". When neither place has a font folder, the binary's own is returned all
// the same.
std::string data_root_for(const std::string& binary_dir) {
  if (is_directory(binary_dir + "font")) return binary_dir;
  std::string installed = binary_dir + "../share/vux/";
  if (is_directory(installed + "font")) return installed;
  return binary_dir;
}

// Settings are made in order of rising priority: the reset, the defaults and the environment, then
// the arguments. Standard output is claimed before anything is printed to it.
int vux_main(int argc, char** argv) {
  program_reset();
  std::string own_path = platform_exe_path();
  mem_reserve();
  size_t slash = own_path.rfind('/');
  if (slash == std::string::npos) fatal_exit("Unable to locate files AGRV[0] wrong");
  // The slash is kept at the end, as data_root_for needs it.
  settings.exe_dir = data_root_for(own_path.substr(0, slash + 1));
  // Tested before the arguments, so that /ADDD can still turn the Ctrl-D lines on.
  if (std::getenv("VUX_NOCONTROLD")) settings.add_ctrl_d = false;
  // A default that /A0 to /A4 can replace.
  settings.paper_size = 3;

  argument_outcome outcome;
  // With argc 0 the range is empty, and argv + 1 is never formed.
  read_arguments(std::vector<std::string>(argv + (argc > 0 ? 1 : 0), argv + argc), outcome);
  if (outcome.watch && !can_watch(outcome)) return 1;
  // Set before the claim below, which goes by out_name.
  if (outcome.script_from_stdin && settings.out_name.empty()) settings.out_name = "-";
  if (int refused = claim_stdout_for_figure(); refused != 0) return refused;
  // When the figure goes to standard output, these lines come out on standard error.
  std::fputs(outcome.reports.c_str(), stdout);
  if (outcome.help) {
    print_usage();
    return 0;
  }
  if (outcome.version) {
    std::printf("VUX %s (KVUX V3.3b)\n", VUX_VERSION);
    return 0;
  }
  if (outcome.watch) return run_watch(outcome);
  return run_once(outcome);
}
