// Scripts that read and write text files through the channels, run by the
// real binary; what they read is written back out and compared whole.
#include <gtest/gtest.h>
#include <sys/stat.h>
#include <unistd.h>

#include <string>

#include "harness/e2e.h"
#include "harness/temp_dir.h"

namespace {

// The default data.txt holds six numbers on two lines, both ended by a newline. Tests that read up
// to or past the end count on exactly six items, so a change here moves the point at which they
// expect reports.
const std::string two_lines = "1 2 3\n4 5 6\n";
// Comparing the whole of r.out with this line alone also checks that the script raised no message.
const std::string writing = "\n Writing output to file (fig.ps) \n";

e2e_result run_script(const std::string& text, const std::string& data = two_lines,
                      bool unprivileged = false) {
  return run_vux({.args = {"fig"},
                  .files = {{"fig.vux", "size 10 10\n" + text}, {"data.txt", data}},
                  .stdin_closed = true,
                  .unprivileged = unprivileged});
}

std::string repeat(const std::string& text, int times) {
  std::string out;
  for (int i = 0; i < times; ++i) out += text;
  return out;
}

struct read_case {
  const char* name;
  std::string data;
  std::string reads;     // lines that read from channel f into a, b, c, d, s$
  std::string expected;  // what "fwriteln o a b c d s$" wrote
};

// GoogleTest finds this function by the type of the parameter, so it has to stay in the same
// namespace as the struct. Without it a failing case would be shown as raw bytes instead of its
// name.
void PrintTo(const read_case& c, std::ostream* os) { *os << c.name; }

class ScriptReading : public testing::TestWithParam<read_case> {};

TEST_P(ScriptReading, ReadsTheItems) {
  const read_case& c = GetParam();
  // The variables get known values first, so an item that was not read shows up as 0 or "-" in
  // out.txt.
  e2e_result r =
      run_script("a = 0\nb = 0\nc = 0\nd = 0\ns$ = \"-\"\nfopen \"data.txt\" f read\n" + c.reads +
                     "fopen \"out.txt\" o write\nfwriteln o a b c d s$\nfclose o\n",
                 c.data);
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(r.file("out.txt"), c.expected);
}

// A token may be read ahead: "freadln f a" on "1 2 3" takes 1 and drops 3, but 2 stays for the
// next read, so b is 2 and c is 4 from the second line. A number ends where its decimal characters
// end: "12abc" gives 12, "1e" gives 1 and "0x10" gives 0. "=" separates, so "x=3.5e1" is the
// string x and then 35. The 995 spaces make 12345.5 run across the 999th character of its line.
const read_case read_cases[] = {
    {"fread of three numbers, then one more", two_lines, "fread f a b c\nfread f d\n",
     "1 2 3 4 -\n"},
    {"freadln drops the rest of the line", two_lines, "freadln f a\nfread f b\nfread f c\n",
     "1 2 4 0 -\n"},
    {"a comment ends the line", "1, 2 ; comment 9\n7 8\n", "fread f a b c\n", "1 2 7 0 -\n"},
    {"strings and numbers", "12abc x=3.5e1\n", "fread f a s$ b\n", "12 35 0 0 x\n"},
    {"numbers are read from the leading decimal characters", "-.5e1x +3 1e 0x10\n",
     "fread f a b c d\n", "-5 3 1 0 -\n"},
    {"crlf line ends", "1 2\r\n3\r\n", "fread f a b c\n", "1 2 3 0 -\n"},
    {"a number far into a long line is read whole", std::string(995, ' ') + "12345.5 6\n7\n",
     "fread f a b c\n", "12345.5 6 7 0 -\n"},
    {"freadln drops the whole rest of a long line", "1 2 " + repeat("9 ", 600) + "\n5\n",
     "freadln f a\nfread f b c\n", "1 2 5 0 -\n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, ScriptReading, testing::ValuesIn(read_cases));

TEST(ScriptChannels, ReadingPastTheEndStoresNothingAndIsReported) {
  e2e_result r = run_script(
      "fopen \"data.txt\" ch read\nfread ch a b c d e x\ns$ = \"-\"\nfread ch g s$\n"
      "fopen \"out.txt\" o write\nfwriteln o g s$ \"|\"\n");
  EXPECT_EQ(
      r.out,
      writing +
          "=== fread ch g s$\n5: Reading past end of file 0\n5: Reading past end of file 0\n");
  EXPECT_EQ(r.file("out.txt"), "0 |\n");
}

// All six values arrive, yet there are three reports, as many as there are numbers on the
// unfinished last line.
TEST(ScriptChannels, ALastLineWithoutItsLineEndIsReadWithReports) {
  e2e_result r = run_script(
      "fopen \"data.txt\" ch read\nfread ch a b c d e x\nfopen \"out.txt\" o write\nfwriteln o a b "
      "c d e x\n",
      "1 2 3\n4 5 6");
  EXPECT_EQ(r.out, writing + "=== fread ch a b c d e x\n" +
                       "3: Reading past end of file 0\n3: Reading past end of file 0\n"
                       "3: Reading past end of file 0\n");
  EXPECT_EQ(r.file("out.txt"), "1 2 3 4 5 6 \n");
}

// Five of the six numbers leave the flag at 0; taking the sixth sets it to 1 without a failed read
// and without a report. Both spellings of the function give the same answer.
TEST(ScriptChannels, EofIsSetAfterTheLastToken) {
  e2e_result r = run_script(
      "fopen \"data.txt\" f read\nfopen \"out.txt\" o write\n"
      "fread f a b c d e\nfwriteln o eof(f) feof(f)\nfread f x\nfwriteln o eof(f) feof(f)\n");
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(r.file("out.txt"), "0 0 \n1 1 \n");
}

// A number is followed by a space and a string by nothing, hence "x-1e-07" with no gap. FWRITE
// leaves the line open, so "y" joins the earlier items. The first empty FWRITELN ends that line,
// and the second one writes the blank line.
TEST(ScriptChannels, WritesNumbersAndStringsLineByLine) {
  e2e_result r = run_script(
      "fopen \"out.txt\" o write\nfwriteln o 2.5 \"ab\"\nfwrite o 1/3 \"x\" -1e-7 1e6\nfwrite o "
      "\"y\"\n"
      "fwriteln o\nfwriteln o\nfwriteln o \"a\"+\"b\" 10^21\nfclose o\n");
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(r.file("out.txt"), "2.5 ab\n0.333333 x-1e-07 1e+06 y\n\nab1e+21 \n");
}

// Two strings of 40 make 80 characters, one over the limit of 79. The second FWRITELN shows that
// the cut does not carry over to the next line.
TEST(ScriptChannels, ALongLineIsCutWithAReport) {
  std::string forty(40, 'w');
  e2e_result r = run_script("fopen \"out.txt\" o write\nfwriteln o \"" + forty + "\" \"" + forty +
                            "\"\nfwriteln o \"" + forty + "\"\n");
  EXPECT_EQ(r.out, writing + "=== fwriteln o \"" + forty + "\" \"" + forty +
                       "\"\n3: FWRITE line too long, cut to 79 characters \n");
  EXPECT_EQ(r.file("out.txt"), std::string(79, 'w') + "\n" + forty + "\n");
}

// The file is closed before it is opened again for reading. Writing a*2 shows that 1.5 came back
// as a number: the result is 3.
TEST(ScriptChannels, WhatIsWrittenCanBeReadBack) {
  e2e_result r = run_script(
      "fopen \"out.txt\" o write\nfwriteln o 1.5 \"word\"\nfclose o\n"
      "fopen \"out.txt\" i read\nfread i a s$\nfopen \"back.txt\" b write\nfwriteln b a*2 s$\n");
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(r.file("back.txt"), "3 word\n");
}

TEST(ScriptChannels, BadChannelNumbersUseChannelZero) {
  // FCLOSE 7 closes channel 0, so the next FOPEN takes channel 0 again.
  e2e_result r = run_script(
      "fopen \"data.txt\" f read\nfclose 7\nfopen \"out.txt\" o write\nfwriteln 9 \"zero\"\n"
      "fwriteln o o\nfwriteln o eof(7)\n");
  // Each bad number is reported on the line that used it, and the command then works on channel 0.
  // That is why "zero" lands in out.txt, and the "0 " after it is the value of o.
  EXPECT_EQ(r.out, writing +
                       "=== fclose 7\n3: Error in channel number 7\n"
                       "=== fwriteln 9 \"zero\"\n5: Error in channel number 9\n"
                       "=== fwriteln o eof(7)\n7: Error in channel number 7\n");
  EXPECT_EQ(r.file("out.txt"), "zero\n0 \n0 \n");
}

TEST(ScriptChannels, AChannelVariableOutOfRangeIsReported) {
  e2e_result r = run_script("fopen \"data.txt\" f read\nf = -2\nfread f x\nfwriteln 0 x\n");
  EXPECT_EQ(r.out, writing +
                       "=== fread f x\n4: Error in channel number -2\n"
                       "=== fwriteln 0 x\n5: You cannot WRITE from a file open for READ {#0 0} \n");
}

TEST(ScriptChannels, ASixthOpenReusesChannelZero) {
  std::string script;
  for (const char* v : {"a", "b", "c", "d", "e", "g"})
    script += std::string("fopen \"data.txt\" ") + v + " read\n";
  script += "fread g x\nfopen \"out.txt\" o write\n";
  e2e_result r = run_script(script);
  EXPECT_EQ(r.out, writing +
                       "=== fopen \"data.txt\" g read\n7: Fatal error, ran out of file handles, "
                       "don't open so many\n"
                       "=== fopen \"out.txt\" o write\n9: Fatal error, ran out of file handles, "
                       "don't open so many\n");
}

// The two figures in the messages are the channel number and its mode, 0 for read and 1 for write.
// The last check makes sure that the refused write left data.txt as it was.
TEST(ScriptChannels, WrongModesAreReportedAndTheRunGoesOn) {
  e2e_result r = run_script(
      "fopen \"data.txt\" f read\nfwriteln f 1\nfopen \"out.txt\" o write\nfread o x\nfwriteln o "
      "\"done\"\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.out, writing +
                       "=== fwriteln f 1\n3: You cannot WRITE from a file open for READ {#0 0} \n"
                       "=== fread o x\n5: You cannot read from a file open for WRITe #1 1 \n");
  EXPECT_EQ(r.file("out.txt"), "done\n");
  EXPECT_EQ(r.file("data.txt"), two_lines);
}

TEST(ScriptChannels, AMissingFileIsReportedAndReadsAsEmpty) {
  e2e_result r = run_script(
      "fopen \"nosuch.txt\" f read\nfread f x\nfopen \"out.txt\" o write\nfwriteln o x eof(f) o\n");
  EXPECT_EQ(r.out, writing +
                       "=== fopen \"nosuch.txt\" f read\n2: Can't open {nosuch.txt}  \n"
                       "=== fread f x\n3: Reading past end of file 0\n");
  // The failed channel was free again for out.txt.
  EXPECT_EQ(r.file("out.txt"), "0 0 0 \n");
}

struct open_failure {
  const char* name;
  std::string file;  // "LOCKED/..." names a path in a folder only the owner may not use
  const char* mode;
  // The system's own text for the error, expected on standard error after "Reason: ".
  std::string reason;
};

void PrintTo(const open_failure& c, std::ostream* os) { *os << c.name; }

class OpenFailure : public testing::TestWithParam<open_failure> {};

TEST_P(OpenFailure, SaysWhyOnStandardError) {
  const open_failure& c = GetParam();
  std::string file = c.file;
  temp_dir elsewhere;
  // Root opens every file: the locked folder is met as the user nobody.
  bool locked = file.starts_with("LOCKED/");
  if (locked) {
    open_to_nobody(elsewhere.dir());
    // The file must be written before the modes are taken away. For the owner, mode 0 stops the
    // reading, while 0500 still lets the folder be entered but no new file be made in it. Another
    // user cannot even enter.
    elsewhere.write("locked/in.txt", "1 2\n");
    ASSERT_EQ(chmod(elsewhere.path("locked/in.txt").c_str(), 0), 0);
    ASSERT_EQ(chmod(elsewhere.path("locked").c_str(), 0500), 0);
    // "LOCKED" is six characters long, so substr(6) keeps the slash: "LOCKED/in.txt" becomes
    // ".../locked/in.txt".
    file = elsewhere.path("locked").string() + file.substr(6);
  }
  e2e_result r = run_script("fopen \"" + file + "\" f " + c.mode + "\nfread f x\n", two_lines, locked);
  // True just for the locked cases. The test has to ask whether the file starts with the folder
  // and not the reverse, as "/tmp" may itself be the start of the temporary folder's path.
  if (file.starts_with(elsewhere.dir().string()))
    chmod(elsewhere.path("locked").c_str(), 0700);  // so that the folder can be removed
  EXPECT_EQ(r.status, 0);
  // Searched for and not compared whole, because the FREAD after the failed open adds a message of
  // its own.
  EXPECT_NE(r.out.find("2: Can't open {" + file + "}  \n"), std::string::npos) << r.out;
  EXPECT_NE(r.err.find("Reason: " + c.reason + "\n"), std::string::npos) << r.err;
}

// Writing creates a missing file but not a missing folder, which is why "nosuch/out.txt" fails. On
// Linux a folder can be opened for reading and fails at the first read, so success of the open
// call alone would not reveal that case.
const open_failure open_failures[] = {
    {"reading a missing file", "nosuch.txt", "read", "No such file or directory"},
    {"reading a folder", "/tmp", "read", "Is a directory"},
    {"reading an unreadable file", "LOCKED/in.txt", "read", "Permission denied"},
    {"writing into a missing folder", "nosuch/out.txt", "write", "No such file or directory"},
    {"writing over a folder", "/tmp", "write", "Is a directory"},
    {"writing into a folder one may not write", "LOCKED/out.txt", "write", "Permission denied"},
};

INSTANTIATE_TEST_SUITE_P(Files, OpenFailure, testing::ValuesIn(open_failures));

// FREAD with just a channel is an error, whereas FREADLN with just a channel is accepted and moves
// on to the next line.
TEST(ScriptChannels, FreadWithoutItemsIsReported) {
  e2e_result r = run_script(
      "fopen \"data.txt\" f read\nfread f\nfreadln f\nfread f x\n"
      "fopen \"out.txt\" o write\nfwriteln o x\n");
  EXPECT_EQ(r.out, writing + "=== fread f\n3: FREAD requires at least two parameters\n");
  // FREADLN dropped the rest of the first line; the token read ahead was 1.
  EXPECT_EQ(r.file("out.txt"), "1 \n");
}

// There is no FCLOSE here: the text has to reach the file when the program ends.
TEST(ScriptChannels, AFileLeftOpenIsCompleteAtTheEnd) {
  e2e_result r = run_script("fopen \"out.txt\" o write\nfwriteln o \"kept\"\n");
  EXPECT_EQ(r.status, 0);
  EXPECT_EQ(r.file("out.txt"), "kept\n");
}

// The subroutine runs while the line for out.txt is half assembled, after "a" and before "b", and
// completes a line for another channel. If the two lines shared one buffer, "log3" would mix with
// "a6 b".
TEST(ScriptChannels, ASubroutineThatWritesInsideAnItemLeavesTheLineWhole) {
  e2e_result r = run_script(
      "fopen \"log.txt\" g write\nfopen \"out.txt\" o write\n"
      "sub f x\nfwriteln g \"log\" x\nreturn x*2\nend sub\nfwriteln o \"a\" f(3) \"b\"\n");
  EXPECT_EQ(r.out, writing);
  EXPECT_EQ(r.file("out.txt"), "a6 b\n");
  EXPECT_EQ(r.file("log.txt"), "log3 \n");
}

}  // namespace
