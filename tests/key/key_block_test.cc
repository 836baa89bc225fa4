// Reading a BEGIN KEY block: the options of the key and the sub-commands of
// its entries line by line, their messages, and where the reader leaves the
// line number. The block's lines are hand-written p-code.
#include "key/key_block.h"

#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "harness/capture.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/program_fixture.h"
#include "text/font_wiring.h"
#include "text/text_compile.h"

namespace {

// The line is taken by value, so token_split works on a copy and not on the caller's text.
token_list tokens_of(std::string line) {
  token_list tokens;
  token_split(line, tokens);
  return tokens;
}

class KeyLines : public testing::Test {
 protected:
  // The key table, the reader's state, the markers and the messages are global, so they are reset
  // before and after a test. The built-in markers are needed for names such as CIRCLE.
  void SetUp() override {
    msg_reset();
    key_reset();
    key_block_reset();
    marker_table_keep_builtins();
  }
  void TearDown() override {
    key_reset();
    key_block_reset();
    marker_table_reset();
    msg_reset();
  }
  // Reads the lines in turn and returns what they printed.
  std::string read(std::initializer_list<const char*> lines, double h0 = 1) {
    // options carries over from one read to the next within a test, while last_result holds the
    // answer for the last line alone.
    return capture_stdout([&] {
      for (const char* line : lines) last_result = key_read_line(tokens_of(line), h0, options);
    });
  }
  key_options options;
  bool last_result = true;
};

TEST_F(KeyLines, OptionsOfTheKeyAreReadWhereverTheyStand) {
  // The offset is given as an expression, 1+1, and must arrive as the number 2.
  EXPECT_EQ(read({"text A offset 1+1 3 hei 0.3 nobox pos BL"}), "");
  EXPECT_EQ(options.offx, 2);
  EXPECT_EQ(options.offy, 3);
  EXPECT_EQ(options.hei, 0.3);
  EXPECT_TRUE(options.nobox);
  EXPECT_EQ(options.pos, "BL");
  for (const char* word : {"position", "justify"}) {
    // Both words set the same option as POS, and the code is stored in capitals. The temporary
    // string lives until read returns, so the pointer stays good.
    read({(std::string(word) + " tc").c_str()});
    EXPECT_EQ(options.pos, "TC") << word;
    options.pos.clear();
  }
  // The one row comes from TEXT A; lines that hold just a key option add none.
  EXPECT_EQ(key_table_count(), 1);
}

// Quoted text keeps its case while plain becomes "PLAIN", a line style is cut to eight characters,
// and LINE alone gives style "1". The marker is also compared with 0, the value for no marker, so
// that a failed lookup on both sides cannot pass.
TEST_F(KeyLines, EntrySubCommandsFillTheRowOfTheirLine) {
  EXPECT_EQ(read({"text \"Two words\" marker circle msize 0.3 color red fill blue lstyle 123456789 "
                  "lwidth 0.02",
                  "text plain mscale 0.5 line"},
                 0.4),
            "");
  ASSERT_EQ(key_table_count(), 2);
  const key_entry& a = key_table_entry(1);
  EXPECT_EQ(a.text, "Two words");
  EXPECT_EQ(a.marker, cvtmarker("CIRCLE"));
  EXPECT_NE(a.marker, 0);
  EXPECT_EQ(a.msize, 0.3);
  EXPECT_EQ(a.color, static_cast<uint32_t>(cvtcolor("RED")));
  EXPECT_EQ(a.fill, static_cast<uint32_t>(cvtcolor("BLUE")));
  EXPECT_EQ(a.lstyle, "12345678");
  EXPECT_EQ(a.lwidth, 0.02);
  const key_entry& b = key_table_entry(2);
  EXPECT_EQ(b.text, "PLAIN");
  EXPECT_DOUBLE_EQ(b.msize, 0.2);  // MSCALE 0.5 of the height 0.4 at BEGIN KEY
  EXPECT_EQ(b.lstyle, "1");
  EXPECT_EQ(b.marker, 0);
}

// The second line begins with HEI, an option of the key, so no row is started. Its colour and text
// go to row 1, where B replaces A.
TEST_F(KeyLines, ALineThatBeginsWithAnOptionAddsToTheRowBefore) {
  read({"text A", "hei 0.5 color red text B"});
  ASSERT_EQ(key_table_count(), 1);
  EXPECT_EQ(key_table_entry(1).text, "B");
  EXPECT_EQ(key_table_entry(1).color, static_cast<uint32_t>(cvtcolor("RED")));
  EXPECT_EQ(options.hei, 0.5);
}

// The line begins with HEI, so TEXT B has no row to go to and the reader returns false. The
// refusal does not stick to later calls: NOBOX needs no row and gives true.
TEST_F(KeyLines, AnEntrySubCommandBeforeAnyRowAbandonsTheKey) {
  read({"hei 0.3 text B"});
  EXPECT_FALSE(last_result);
  EXPECT_EQ(key_table_count(), 0);
  read({"nobox"});
  EXPECT_TRUE(last_result);
}

// Words are counted from one, so COLOUR is word 3. Since it is unknown, its value is not skipped
// with it and RED is reported as word 4; MARKER CIRCLE after them still takes effect.
TEST_F(KeyLines, AnUnknownWordIsReportedWithItsNumberAndTheRestIsRead) {
  std::string out = read({"text A colour red marker circle"});
  // The message ends with a blank after its line end, which goes before the next.
  EXPECT_EQ(
      out,
      "0: Unrecognised KEY sub command {COLOUR} 3 \n 0: Unrecognised KEY sub command {RED} 4 \n");
  EXPECT_EQ(key_table_entry(1).marker, cvtmarker("CIRCLE"));
}

TEST_F(KeyLines, AnUnknownMarkerNameIsReportedAndGivesNoMarker) {
  EXPECT_EQ(read({"text A marker nosuch"}), "0: Invalid marker name {NOSUCH} \n");
  EXPECT_EQ(key_table_entry(1).marker, 0);
}

// At this stage the length of the code is checked but not its meaning, so 33 letters B are stored.
// One letter more is refused and the earlier code stays.
TEST_F(KeyLines, APositionCodeLongerThan33CharactersIsRefused) {
  std::string fits(33, 'B');
  std::string longer(34, 'C');
  EXPECT_EQ(read({("pos " + fits).c_str()}), "");
  EXPECT_EQ(options.pos, fits);
  EXPECT_EQ(read({("pos " + longer).c_str()}),
            "0: Key position code longer than 33 characters, ignored \n");
  EXPECT_EQ(options.pos, fits);
}

// After the refused row, the line that begins with POS would normally add to the row before. Its
// LWIDTH must be dropped rather than fall on row 99, while POS belongs to the key and is still
// read. One message covers both lines.
TEST_F(KeyLines, TheHundredthRowIsRefusedAndItsSubCommandsTouchNoOtherRow) {
  for (int i = 1; i <= max_key_entries; ++i) read({"text A"});
  std::string out = read({"text B marker circle", "pos BL lwidth 0.1"});
  EXPECT_EQ(out, "0: Too many key entries, entry ignored (limit 99) \n");
  ASSERT_EQ(key_table_count(), max_key_entries);
  const key_entry& last = key_table_entry(max_key_entries);
  EXPECT_EQ(last.text, "A");
  EXPECT_EQ(last.marker, 0);
  EXPECT_EQ(last.lwidth, 0);
  EXPECT_EQ(options.pos, "BL");
}

// The reader over a compiled program.
class KeyBlock : public font_page_test {
 protected:
  // The height 0.4 and the point 5 5 set here are what the tests' numbers rest on: MSCALE 0.5
  // gives 0.2, and OFFSET 1 1 puts the corner at 6 6.
  void SetUp() override {
    font_page_test::SetUp();
    marker_table_keep_builtins();
    capture_stdout([] { text_init(); });
    program_fixture::install();
    open_page(20, 20);
    g_set_hei(0.4);
    g_move(5, 5);
  }
  // Undone in the reverse order of SetUp, the program before the page.
  void TearDown() override {
    program_fixture::remove();
    font_page_test::TearDown();
  }
  static std::vector<int32_t> key_line(const std::string& text) {
    return program_fixture::text_line(block_key, text);
  }
  // Runs the reader on the BEGIN KEY at line 1 and returns what it printed.
  std::string run(int& line) {
    // Lines count from 1 while the vector counts from 0. The pointer goes into the first line, so
    // a test must fill program_fixture::lines before it calls run.
    line = 1;
    const int32_t* p = program_fixture::lines[0].data();
    return capture_stdout([&] { key_block(line, p, 2); });
  }
  static const std::vector<int32_t> begin_key, end_key;
};

const std::vector<int32_t> KeyBlock::begin_key = {cmd_begin, block_key, 0};
// The end line carries cmd_begin as well, with 0 where the opening line has block_key.
const std::vector<int32_t> KeyBlock::end_key = {cmd_begin, 0};

TEST_F(KeyBlock, ReadsItsLinesDrawsTheKeyAndStandsOnTheEndLine) {
  program_fixture::lines = {begin_key,
                            key_line("text A marker circle mscale 0.5"),
                            key_line(""),
                            key_line("! a note"),
                            key_line("text B line offset 1 1"),
                            end_key,
                            {cmd_amove}};
  mark();
  int line = 0;
  EXPECT_EQ(run(line), "");
  EXPECT_EQ(line, 6);
  ASSERT_EQ(key_table_count(), 2);
  EXPECT_DOUBLE_EQ(key_table_entry(1).msize, 0.2);
  std::string ps = since_mark();
  EXPECT_NE(ps.find("(A) s"), std::string::npos) << ps;
  EXPECT_NE(ps.find("(B) s"), std::string::npos) << ps;
  // Placed by the offset from the current point.
  EXPECT_NE(ps.find(" newpath  6 6 moveto"), std::string::npos) << ps;
}

// The 3 in front is the line within the program and the 3 at the end is the word within that line.
TEST_F(KeyBlock, MessagesNameTheLineOfTheBlockTheyAreAbout) {
  program_fixture::lines = {begin_key, key_line("text A"), key_line("text B bad"), end_key};
  int line = 0;
  // The echo of the line's source is empty here, without the driver's lines.
  EXPECT_EQ(run(line), "=== \n3: Unrecognised KEY sub command {BAD} 3 \n");
  EXPECT_EQ(line, 4);
}

// The table is not cleared between the runs, so a count of 1 shows that the reader empties it when
// a block begins.
TEST_F(KeyBlock, ANewBlockFreesTheEntriesOfTheLastOne) {
  program_fixture::lines = {begin_key, key_line("text A"), key_line("text B"), end_key};
  int line = 0;
  run(line);
  program_fixture::lines = {begin_key, key_line("text C"), end_key};
  run(line);
  ASSERT_EQ(key_table_count(), 1);
  EXPECT_EQ(key_table_entry(1).text, "C");
}

TEST_F(KeyBlock, AnAbandonedKeyDrawsNothingButItsLinesArePassedOver) {
  program_fixture::lines = {
      begin_key, key_line("hei 0.3 text A"), key_line("text B"), end_key, {cmd_amove}};
  mark();
  int line = 0;
  EXPECT_EQ(run(line), "");
  EXPECT_EQ(line, 4);
  EXPECT_EQ(since_mark(), "");
}

// The line number stops at 3, the last line there is, and both rows are kept.
TEST_F(KeyBlock, WithoutAnEndTheBlockRunsToTheLastLine) {
  program_fixture::lines = {begin_key, key_line("text A"), key_line("text B")};
  int line = 0;
  run(line);
  EXPECT_EQ(line, 3);
  EXPECT_EQ(key_table_count(), 2);
}

TEST_F(KeyBlock, ALineOfAnotherKindEndsTheBlockAndIsRunNext) {
  program_fixture::lines = {begin_key, key_line("text A"), {cmd_amove, 0}, end_key};
  mark();
  int line = 0;
  EXPECT_EQ(run(line), "=== \n3: Expecting another text in pcode (5) , got " +
                           std::to_string(cmd_amove) + " \n");
  EXPECT_EQ(line, 2);
  EXPECT_NE(since_mark().find("(A) s"), std::string::npos);
}

}  // namespace
