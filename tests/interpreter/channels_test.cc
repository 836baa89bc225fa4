// The channel table on real files in a temporary folder: token reading with
// the token read ahead, the end-of-file flag, opening, closing and writing.
#include "interpreter/channels.h"

#include <gtest/gtest.h>

#include <cmath>
#include <filesystem>
#include <limits>
#include <string>
#include <vector>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "harness/temp_dir.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "language/variables.h"

namespace fs = std::filesystem;

namespace {

// The channel table outlives a single test, and the tests expect their first open to give channel
// 0. The program is therefore reset both before and after each test, and the messages are caught
// in between.
class Channels : public testing::Test {
 protected:
  void SetUp() override {
    program_reset();
    // Started after the reset, so that output() holds nothing the reset may print.
    console.start();
  }
  void TearDown() override {
    console.stop();
    program_reset();
  }
  std::string path(const std::string& name) const { return folder.path(name); }
  std::string make(const std::string& name, const std::string& text) const {
    return folder.write(name, text);
  }
  // Messages printed since the last call.
  std::string output() { return console.take(); }

  temp_dir folder;
  // Initialised from folder, so folder has to be declared before it: members are initialised in
  // the order of their declaration.
  const fs::path& dir = folder.dir();
  stdout_capture console;
};

// Messages come with the prefix of line 0.
std::string past_end(int channel, int times) {
  // With times 2 this gives two identical lines, and with 0 an empty string.
  std::string text;
  for (int i = 0; i < times; ++i)
    text += "0: Reading past end of file " + std::to_string(channel) + "\n";
  return text;
}

// There is one entry in items for each step other than "/", so a case with "/" has fewer items
// than steps. The messages are compared after the last step, as one text.
struct reading_case {
  const char* name;
  std::string file;
  // Items taken in order; "/" drops the rest of the line instead (FREADLN).
  std::vector<std::string> steps;
  std::vector<std::string> items;
  std::string messages;
};

void PrintTo(const reading_case& c, std::ostream* os) { *os << c.name; }

// The fixture already derives from testing::Test, so the parameter comes in through
// WithParamInterface; TestWithParam would add a second testing::Test base.
class ChannelReading : public Channels, public testing::WithParamInterface<reading_case> {};

TEST_P(ChannelReading, TakesTheItemsInOrder) {
  const reading_case& c = GetParam();
  int n = channel_open(make("in.txt", c.file), fopen_read);
  EXPECT_EQ(n, 0);
  std::vector<std::string> items;
  for (const std::string& step : c.steps) {
    // Just "/" has a meaning here; a step with other text, empty in the table, takes one item.
    if (step == "/")
      channel_next_line(n);
    else
      items.push_back(channel_take(n));
  }
  EXPECT_EQ(items, c.items);
  EXPECT_EQ(output(), c.messages);
}

// Has to be defined ahead of reading_cases, which uses it while it is itself being initialised.
const std::string long_token(100, 'x');

// Separators in a row count as one, so "e,,f" gives no empty item. In "1 2 3\n4 5 6" seven takes
// bring four reports: one for each of 4, 5 and 6 on the unfinished line, and one for the empty
// seventh. With 998 spaces in front, 123 starts on the 999th character and runs past it. In the
// last case the run of 20000 digits is the token read ahead, so "/" keeps its first 79 characters
// and drops the 3; the final take finds the end.
const reading_case reading_cases[] = {
    {"three items then the next line",
     "1 2 3\n4 5 6\n",
     {"", "", "", ""},
     {"1", "2", "3", "4"},
     ""},
    {"the rest of the line is dropped, the token read ahead stays",
     "1 2 3\n4 5 6\n",
     {"", "/", "", ""},
     {"1", "2", "4"},
     ""},
    {"a comment ends its line", "1, 2 ; comment 9\n7 8\n", {"", "", ""}, {"1", "2", "7"}, ""},
    {"comment lines and quoted words are skipped",
     "! all comment\n\"quoted 3\n  \n5\n",
     {""},
     {"5"},
     ""},
    {"every separator",
     "a=b\tc\fd\r\ne,,f\rg\n",
     {"", "", "", "", "", "", ""},
     {"a", "b", "c", "d", "e", "f", "g"},
     ""},
    {"beyond the last token", "1\n", {"", "", ""}, {"1", "", ""}, past_end(0, 2)},
    {"a last line without its line end is met with the end",
     "1 2 3\n4 5 6",
     {"", "", "", "", "", "", ""},
     {"1", "2", "3", "4", "5", "6", ""},
     past_end(0, 4)},
    {"a comment at the end of the file is no item",
     "1 ; c 9",
     {"", "", ""},
     {"1", "", ""},
     past_end(0, 3)},
    {"an empty file", "", {""}, {""}, past_end(0, 1)},
    {"a long token is cut",
     long_token + " 2\n",
     {"", ""},
     {long_token.substr(0, 79), "2"},
     "0: FREAD token too long, cut to 79 characters \n"},
    {"a line longer than 999 characters is read whole",
     std::string(998, ' ') + "123 4\n5\n",
     {"", "", ""},
     {"123", "4", "5"},
     ""},
    {"FREADLN drops the rest of a long line",
     "1 " + std::string(20000, '2') + " 3\n4\n",
     {"", "/", "", "", ""},
     {"1", std::string(79, '2'), "4", ""},
     "0: FREAD token too long, cut to 79 characters \n" + past_end(0, 1)},
};

INSTANTIATE_TEST_SUITE_P(Cases, ChannelReading, testing::ValuesIn(reading_cases));

// The flag is up as soon as 2 is taken, before a read has failed. A loop that asks for the flag
// before each read thus ends without taking an empty item.
TEST_F(Channels, EndOfFileIsSetOnceTheLastTokenIsTaken) {
  int n = channel_open(make("in.txt", "1 2\n"), fopen_read);
  EXPECT_EQ(channel_eof(n), 0);
  EXPECT_EQ(channel_take(n), "1");
  EXPECT_EQ(channel_eof(n), 0);
  EXPECT_EQ(channel_take(n), "2");
  EXPECT_EQ(channel_eof(n), 1);
  EXPECT_EQ(output(), "");
}

// One file can be open on all channels at once. After channel 2 is closed it is the sole free one,
// so the next open must return 2.
TEST_F(Channels, ChannelsAreTakenInOrderAndFreedByClosing) {
  std::string file = make("in.txt", "1\n");
  for (int i = 0; i < channel_count; ++i) EXPECT_EQ(channel_open(file, fopen_read), i);
  channel_close(2);
  EXPECT_EQ(channel_open(file, fopen_read), 2);
  EXPECT_EQ(output(), "");
}

// The channels already hold first.txt when channel 0 is taken over. Getting 7 first, and not 1,
// shows that no token read ahead from the old file survives the reuse.
TEST_F(Channels, ASixthOpenReusesChannelZeroWithTheNewFile) {
  std::string first = make("first.txt", "1 2\n3\n");
  for (int i = 0; i < channel_count; ++i) channel_open(first, fopen_read);
  EXPECT_EQ(channel_open(make("second.txt", "7 8\n"), fopen_read), 0);
  EXPECT_EQ(output(), "0: Fatal error, ran out of file handles, don't open so many\n");
  EXPECT_EQ(channel_take(0), "7");
  EXPECT_EQ(channel_take(0), "8");
  EXPECT_EQ(channel_eof(0), 1);
}

// The open still returns a channel number, which behaves like a file at its end: the flag is 1,
// and a take gives an empty string and a report. The slot nevertheless counts as free, so the next
// open gets 0 again and clears that state.
TEST_F(Channels, AFileThatCannotBeOpenedReadsAsAnEmptyFile) {
  std::string missing = path("missing.txt");
  int n = channel_open(missing, fopen_read);
  EXPECT_EQ(output(), "0: Can't open {" + missing + "}  \n");
  EXPECT_EQ(channel_eof(n), 1);
  EXPECT_EQ(channel_take(n), "");
  EXPECT_EQ(output(), past_end(0, 1));
  // The channel is free again.
  EXPECT_EQ(channel_open(make("in.txt", "5\n"), fopen_read), 0);
  EXPECT_EQ(channel_take(0), "5");
}

// Both modes must fail at the open itself, with one message each.
TEST_F(Channels, ADirectoryCannotBeOpened) {
  channel_open(dir.string(), fopen_read);
  channel_open(dir.string(), fopen_write);
  EXPECT_EQ(output(),
            "0: Can't open {" + dir.string() + "}  \n0: Can't open {" + dir.string() + "}  \n");
}

// The two takes bring one report between them, unlike an opened file, where each take beyond the
// end is reported. Dropping a line and writing print nothing, and the flag reads 1 afterwards.
TEST_F(Channels, AChannelNeverOpenedReadsAsEmpty) {
  EXPECT_EQ(channel_take(3), "");
  EXPECT_EQ(channel_take(3), "");
  channel_next_line(3);
  channel_write(3, "lost");
  EXPECT_EQ(channel_eof(3), 1);
  EXPECT_EQ(output(), past_end(3, 1));
}

// In "#0 1" the 0 is the channel and the 1 its mode, write. The refused read also leaves the
// end-of-file flag set.
TEST_F(Channels, ReadingAFileOpenForWritingIsReportedAndReadsNothing) {
  int n = channel_open(path("out.txt"), fopen_write);
  EXPECT_EQ(channel_take(n), "");
  EXPECT_EQ(output(), "0: You cannot read from a file open for WRITe #0 1 \n");
  EXPECT_EQ(channel_eof(n), 1);
}

// No line end is added: "x" stands directly after the newline that was passed in. The channel is
// closed before the file is read back, so that all the text is in it.
TEST_F(Channels, WritingGoesToTheFileUnchanged) {
  int n = channel_open(path("out.txt"), fopen_write);
  channel_write(n, "2.5 ab\n");
  channel_write(n, "x");
  channel_close(n);
  EXPECT_EQ(read_file(dir / "out.txt"), "2.5 ab\nx");
  EXPECT_EQ(output(), "");
}

// One channel open for writing and one for reading are closed together. The next open returning 0
// shows that the table is empty again, and a.txt shows that its text was written out.
TEST_F(Channels, CloseAllClosesEveryFile) {
  channel_open(path("a.txt"), fopen_write);
  channel_write(0, "one\n");
  channel_open(make("in.txt", "1\n"), fopen_read);
  channels_close_all();
  EXPECT_EQ(read_file(dir / "a.txt"), "one\n");
  EXPECT_EQ(channel_open(path("b.txt"), fopen_write), 0);
}

// On a file system that ignores case the name is found without help from the program, so this test
// proves something just where case counts.
TEST_F(Channels, ANameDifferingOnlyInCaseIsFound) {
  make("Data.TXT", "9\n");
  int n = channel_open(path("data.txt"), fopen_read);
  EXPECT_EQ(channel_take(n), "9");
  EXPECT_EQ(output(), "");
}

struct number_case {
  double value;
  int channel;
  std::string messages;
};

TEST_F(Channels, ChannelNumbersAreTruncatedAndChecked) {
  const double nan = std::numeric_limits<double>::quiet_NaN();
  // Truncation goes towards zero, so 4.9 is channel 4 and -0.5 is channel 0 without a report.
  // Not-a-number becomes 0, a valid channel, and gives one message. 1e12 becomes 2147483647, which
  // is no channel either, so a second message follows and channel 0 is used.
  const number_case cases[] = {
      {0, 0, ""},
      {4, 4, ""},
      {4.9, 4, ""},
      {-0.5, 0, ""},
      {nan, 0, "0: Channel number {nan} not finite or out of range, using 0 \n"},
      {5, 0, "0: Error in channel number 5\n"},
      {7, 0, "0: Error in channel number 7\n"},
      {-1, 0, "0: Error in channel number -1\n"},
      {1e12, 0,
       "0: Channel number {1e+12} not finite or out of range, using 2147483647 \n"
       "0: Error in channel number 2147483647\n"},
  };
  for (const number_case& c : cases) {
    int_conversion_reset();  // each case reports as a line of its own would
    EXPECT_EQ(channel_number(c.value), c.channel) << c.value;
    EXPECT_EQ(output(), c.messages) << c.value;
  }
  // The bad number is reported and the answer is that of channel 0. No file was opened in this
  // test, so the flag there is still 0.
  EXPECT_EQ(channel_eof(9), 0);
  EXPECT_EQ(output(), "0: Error in channel number 9\n");
}

}  // namespace

namespace {

// The commands on p-code put together here, as the compiler lays it out.
class ChannelCommands : public Channels {
 protected:
  void SetUp() override { Channels::SetUp(); }
  void TearDown() override { Channels::TearDown(); }
  // Compiles the text onto the end of words. The position goes in as the current length and comes
  // back as the end of the new code; resize then makes the vector end exactly there, so that later
  // words follow without a gap and size() is the true length.
  static void put_expression(std::vector<int32_t>& words, const std::string& text, int type) {
    int position = static_cast<int>(words.size());
    polish(text, words, position, type);
    words.resize(static_cast<size_t>(position));
  }
  // Creates the variable if it does not exist yet; the index is what the p-code carries.
  static int variable(const char* name) { return var_find_or_create(name).index; }
  // FOPEN "name" F mode
  std::vector<int32_t> fopen_words(const std::string& name, int mode) {
    std::vector<int32_t> words;
    // The quotes are added because the compiler of expressions expects source text, in which a
    // string constant is quoted.
    put_expression(words, "\"" + name + "\"", item_type_string);
    words.push_back(variable("F"));
    words.push_back(mode);
    return words;
  }
  using command = void (*)(const int32_t*, int&, int);
  // The command starts at word 0 and is told the number of words, which is 0 for a command without
  // parameters.
  static void run(command c, const std::vector<int32_t>& words) {
    int cp = 0;
    c(words.data(), cp, static_cast<int>(words.size()));
  }
};

// Both opens store into F, so the second one replaces 0 with 1, and the FREAD that follows reads
// from in.txt. The debug line gives the channel, the mode and the index of the variable.
TEST_F(ChannelCommands, FopenSetsTheVariableAndTellsUnderDebug) {
  make("in.txt", "5 six\n");
  settings.debug_flags = debug_do_pcode;
  run(channel_fopen, fopen_words(path("out.txt"), fopen_write));
  run(channel_fopen, fopen_words(path("in.txt"), fopen_read));
  int f = variable("F");
  EXPECT_EQ(var_get(f), 1);
  EXPECT_EQ(output(), "0: Opened {" + path("out.txt") + "} chan 0, access 1  vari " +
                          std::to_string(f) + " \n0: Opened {" + path("in.txt") +
                          "} chan 1, access 0  vari " + std::to_string(f) + " \n");
  int a = variable("A"), s = variable("S$");
  // Each item takes three words: the marker, the index of the variable and its type. The first
  // three stand for the channel, the next six for A and S$.
  run(channel_fread, {pcode_list_item, f, item_type_number, pcode_list_item, a, item_type_number,
                      pcode_list_item, s, item_type_string});
  EXPECT_EQ(var_get(a), 5);
  std::string text;
  var_get_str(s, text);
  EXPECT_EQ(text, "six");
  EXPECT_EQ(output(), "");
}

// Here an item is the marker, the type and then a compiled expression of varying length, starting
// with the channel. The same words are run twice: FWRITELN ends its line, and FWRITE adds the same
// text without a newline.
TEST_F(ChannelCommands, FwritelnAssemblesNumbersAndStrings) {
  run(channel_fopen, fopen_words(path("out.txt"), fopen_write));
  std::vector<int32_t> words = {pcode_list_item, item_type_number};
  put_expression(words, "F", item_type_number);
  words.insert(words.end(), {pcode_list_item, item_type_number});
  put_expression(words, "2.5", item_type_number);
  words.insert(words.end(), {pcode_list_item, item_type_string});
  put_expression(words, "\"ab\"", item_type_string);
  run(channel_fwriteln, words);
  run(channel_fwrite, words);
  channels_close_all();
  EXPECT_EQ(read_file(dir / "out.txt"), "2.5 ab\n2.5 ab");
  EXPECT_EQ(output(), "");
}

struct pcode_error_case {
  const char* name;
  void (*command)(const int32_t*, int&, int);
  std::vector<int32_t> words;
  std::string messages;
};

// A wrong marker is reported, but the item is still processed. The first two cases therefore each
// take a number from in.txt, 7 and then 8, and the last check depends on their order in the table.
TEST_F(ChannelCommands, BadItemMarkersAreReportedAndReadAnyway) {
  int a = variable("A");
  make("in.txt", "7 8\n");
  // The first open gives channel 0, so F and the constant 0 below name the same channel, open for
  // reading. The FWRITE case is thus refused for its mode before its marker is reported.
  run(channel_fopen, fopen_words(path("in.txt"), fopen_read));
  int f = variable("F");
  std::vector<int32_t> channel_zero = {pcode_list_item, item_type_number};
  put_expression(channel_zero, "0", item_type_number);
  std::vector<int32_t> write_bad = channel_zero;
  write_bad.insert(write_bad.end(), {48, item_type_string});
  put_expression(write_bad, "\"x\"", item_type_string);
  // The cp in a message is one past the wrong word: 47 is word 0 and gives cp 1, 46 is word 3 and
  // gives cp 4. For FWRITE the wrong word follows the compiled channel, so cp and plen are worked
  // out from the sizes of the vectors.
  const pcode_error_case cases[] = {
      {"fread channel",
       channel_fread,
       {47, f, 1, pcode_list_item, a, 1},
       "0: FREAD, PCODE ERROR, 47  cp 1 plen 6\n"},
      {"fread item",
       channel_fread,
       {pcode_list_item, f, 1, 46, a, 1},
       "0: FREAD2, PCODE ERROR, 46  cp 4 plen 6\n"},
      {"fwrite item", channel_fwrite, write_bad,
       "0: You cannot WRITE from a file open for READ {#0 0} \n0: WRITE, PCODE ERROR, 48  cp " +
           std::to_string(channel_zero.size() + 1) + " plen " + std::to_string(write_bad.size()) +
           "\n"},
      {"fread alone", channel_fread, {}, "0: FREAD requires at least two parameters\n"},
      {"fread of the channel only",
       channel_fread,
       {pcode_list_item, f, 1},
       "0: FREAD requires at least two parameters\n"},
      {"freadln alone", channel_freadln, {}, "0: FREAD requires at least two parameters\n"},
      {"fwrite alone", channel_fwrite, {}, "0: FWRITE requires at least one parameter\n"},
      {"fwriteln alone", channel_fwriteln, {}, "0: FWRITE requires at least one parameter\n"},
  };
  for (const pcode_error_case& c : cases) {
    run(c.command, c.words);
    EXPECT_EQ(output(), c.messages) << c.name;
  }
  // Both items were read all the same.
  EXPECT_EQ(var_get(a), 8);
}

}  // namespace
