/*
 * Checks the verb and keyword tables and the lookups over them. The table tests need no setup,
 * since they only read constant entries and print nothing. The lookups that report a miss run in a
 * fixture that resets the settings and messages and captures standard output, so that the exact
 * text of a report can be compared. In these tests a miss gives 0 and lists the names that would
 * have been accepted.
 */
#include "language/keywords.h"

#include <gtest/gtest.h>

#include <set>
#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"
#include "language/pass.h"

namespace {

class Keywords : public testing::Test {
 protected:
  // The expected texts start with "0: " because no line number has been set since msg_reset.
  void SetUp() override {
    settings_reset();
    msg_reset();
    console.start();
  }
  // Some tests end with text still pending in the global msg; the reset keeps it from leading the
  // next test's first line.
  void TearDown() override {
    console.stop();
    msg_reset();
  }
  // What was printed since the test began or the last call.
  std::string output() { return console.take(); }
  stdout_capture console;
};

// Tokens are numbered from 1: the count is raised before it is used as the index, so for {"SET",
// "ROUND", "X"} ROUND is token 2 and the count, 3, is also the index of the last token.
token_list tokens_of(std::initializer_list<const char*> words) {
  token_list t;
  for (const char* w : words) t.tokens[static_cast<size_t>(++t.count)] = w;
  return t;
}

TEST(VerbTable, IsSortedAndFindsEveryVerb) {
  EXPECT_TRUE(verb_table_sorted());
  // Looking up each name again catches an entry that the search cannot reach, and a name entered
  // twice with different codes.
  for (const verb_entry& v : verb_table) EXPECT_EQ(verb_code(v.name), v.code) << v.name;
  EXPECT_EQ(verb_code("BOX"), 7);
  EXPECT_EQ(verb_code("TRAN"), 46);
  EXPECT_EQ(verb_code("box"), 0);         // tokens arrive upper-cased
  EXPECT_EQ(verb_code("ASSIGNMENT"), 0);  // the entry is never a script word
  EXPECT_EQ(verb_code(""), 0);
  EXPECT_EQ(verb_code("ZZZ"), 0);
  EXPECT_EQ(verb_code("A"), 0);
}

TEST(VerbTable, EveryCommandCodeHasAName) {
  // A set, so that several words may share one code; what matters is that no code from 1 to
  // command_count - 1 is left without a word.
  std::set<int32_t> codes;
  for (const verb_entry& v : verb_table) codes.insert(v.code);
  for (int code = 1; code < command_count; ++code) EXPECT_TRUE(codes.count(code)) << code;
  EXPECT_EQ(verb_name(cmd_box), "BOX");
  EXPECT_EQ(verb_name(cmd_assign), "Assignment");
  EXPECT_EQ(verb_name(cmd_rotate), "ROTATE");
  EXPECT_EQ(verb_name(cmd_translate), "TRANSLATE");
  EXPECT_EQ(verb_name(cmd_bang), "!");
  // Codes outside the table, on either side, give this fixed text.
  EXPECT_EQ(verb_name(0), "Keyword not found");
  EXPECT_EQ(verb_name(65), "Keyword not found");
  EXPECT_EQ(verb_name(-1), "Keyword not found");
}

TEST(KeywordTables, HoldTheirEntries) {
  EXPECT_EQ(std::size(block_type_table), 22u);
  EXPECT_EQ(std::size(justify_table), 30u);
  EXPECT_EQ(std::size(colour_table), 48u);
  // The constant does not fit a positive int32_t; the cast compares the same 32 bits, which read
  // as -16777216.
  EXPECT_EQ(keyword_find(colour_table, "CLEAR")->value, static_cast<int32_t>(0xFF000000u));
  EXPECT_EQ(keyword_find(colour_table, "ORANGE")->value, 0x01FF7F10);
  EXPECT_EQ(keyword_find(colour_table, "YELLOW_GRID")->value, 0x06002020);
  EXPECT_EQ(keyword_find(colour_table, "RSHADE5")->value, 0x02206000);
  EXPECT_EQ(keyword_find(justify_table, "BOX")->value, 0x5011);
  EXPECT_EQ(keyword_find(justify_table, "C")->value, 0x1011);
  EXPECT_EQ(keyword_find(block_type_table, "TRAN")->value, block_translate);
  for (const keyword& k : block_type_table) EXPECT_EQ(k.slot, 1);
  EXPECT_EQ(keyword_find(set_table, "LDIST")->value, set_dashlen);
  EXPECT_EQ(keyword_find(set_table, "DASH")->value, set_lstyle);
  EXPECT_EQ(keyword_find(join_arrow_table, "<->")->value, 3);
  EXPECT_EQ(keyword_find(colour_table, "red"), nullptr);
}

TEST(KeywordTables, NamesAreUniqueWithinEachTable) {
  // A repeated name makes the set smaller than the table. It would also leave one of the two
  // entries out of reach, as a lookup by name returns a single entry.
  auto unique = [](keyword_table t) {
    std::set<std::string_view> names;
    for (const keyword& k : t) names.insert(k.name);
    return names.size() == t.size();
  };
  for (keyword_table t : {keyword_table(block_type_table), keyword_table(set_table),
                          keyword_table(justify_table), keyword_table(colour_table),
                          keyword_table(box_qualifiers), keyword_table(begin_box_qualifiers)})
    EXPECT_TRUE(unique(t));
}

TEST_F(Keywords, TokenFoundMovesOnAndGivesTheValue) {
  token_list t = tokens_of({"SET", "ROUND", "X"});
  int tok = 2;
  EXPECT_EQ(keyword_token(line_cap_table, t, tok), 1);
  EXPECT_EQ(tok, 3);
  EXPECT_EQ(output(), "");
}

TEST_F(Keywords, TokenNotFoundListsThreeNamesALine) {
  token_list t = tokens_of({"SET", "CAP", "FLAT"});
  int tok = 3;
  EXPECT_EQ(keyword_token(line_cap_table, t, tok), 0);
  // The position moves on after a miss as well, from 3 to 4, so a caller that continues does not
  // meet the same bad word again.
  EXPECT_EQ(tok, 4);
  // Three names: the list ends with the pending tab pair of a fourth line.
  EXPECT_EQ(output(), "0: Found {FLAT} expecting one of: \n0: \t\tBUTT, ROUND, SQUARE, \n");
  EXPECT_EQ(msg.pending, "\t\t");
}

TEST_F(Keywords, TokenNotFoundEndsAShortLastLine) {
  token_list t = tokens_of({"JOIN", "A", "=>"});
  int tok = 3;
  // This table has four names, so the fourth starts a second line, which is ended and leaves
  // nothing pending. The tabs queued after the third name come out before that line's "0: ".
  EXPECT_EQ(keyword_token(join_arrow_table, t, tok), 0);
  EXPECT_EQ(output(), "0: Found {=>} expecting one of: \n0: \t\t->, <-, <->, \n\t\t0: -, \n");
  EXPECT_EQ(msg.pending, "");
}

TEST_F(Keywords, TokenPastTheLineReadsAsEmpty) {
  token_list t = tokens_of({"SET", "JOIN"});
  t.tokens[3] = "ROUND";  // stale text beyond the count is not a token
  int tok = 3;
  // Reading the stale slot would match ROUND and print nothing; the empty braces show that the
  // count is respected.
  EXPECT_EQ(keyword_token(line_join_table, t, tok), 0);
  EXPECT_EQ(output(), "0: Found {} expecting one of: \n0: \t\tMITRE, ROUND, BEVEL, \n");
}

TEST_F(Keywords, MatchListsOneNameALine) {
  EXPECT_EQ(keyword_match(arrow_end_table, "BOTH"), 3);
  EXPECT_EQ(output(), "");
  // Unlike keyword_token, this lookup takes the word itself and ends the line after each name, so
  // no tabs stay pending.
  EXPECT_EQ(keyword_match(arrow_end_table, "NONE"), 0);
  EXPECT_EQ(output(),
            "0: Found {NONE} expecting one of: \n0: \t\tSTART \n0: \t\tEND \n0: \t\tBOTH \n");
}

TEST_F(Keywords, MatchReportsUnderTheDebugBit) {
  // Without this bit a match prints nothing, as the lookup of BOTH in the test before shows.
  settings.debug_flags = debug_pass;
  EXPECT_EQ(keyword_match(arrow_end_table, "END"), 2);
  EXPECT_EQ(output(), "0: Got match {END} \n");
}

TEST_F(Keywords, CvtjustUsesTheJustificationTable) {
  EXPECT_EQ(cvtjust("TL"), 0x2);
  EXPECT_EQ(cvtjust("CENTRE"), 0x110);
  EXPECT_EQ(cvtjust("RC"), 0x21);
  EXPECT_EQ(output(), "");
  // The justification table has 30 names, so only the heading with the first name and one later
  // name are compared.
  EXPECT_EQ(cvtjust("MIDDLE"), 0);
  std::string out = output();
  EXPECT_EQ(out.find("0: Found {MIDDLE} expecting one of: \n0: \t\tLEFT \n"), 0u) << out;
  EXPECT_NE(out.find("0: \t\tBO \n"), std::string::npos);
}

}  // namespace
