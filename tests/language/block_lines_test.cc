// Reading the lines of a text block as the block modules do: the BEGIN
// record's empty text first, then each line's text and tokens, then the END.
#include "language/block_lines.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "harness/capture.h"
#include "language/hooks.h"
#include "language/pcode.h"
#include "language/program_fixture.h"
#include "language/variables.h"

namespace {

// Fixes the block code at block_graph for every text record here, including the one inside the
// table block that is skipped.
std::vector<int32_t> text_line(const std::string& text) {
  return program_fixture::text_line(block_graph, text);
}

// The records that block_next_line fetches come from program_fixture::lines, which is shared, so a
// test fills it after SetUp has installed the fixture.
class BlockLines : public testing::Test {
 protected:
  void SetUp() override { program_fixture::install(); }
  void TearDown() override { program_fixture::remove(); }
};

TEST_F(BlockLines, DeliversEachLineWithItsTokensAndStopsAtTheEnd) {
  program_fixture::lines = {
      {cmd_begin, block_graph, 0}, text_line("xaxis min 0 ! note"), {cmd_begin, 0}};
  // cp 2 skips cmd_begin and the block code and stands on the 0, the empty text of the three-word
  // BEGIN record.
  int line = 1, plen = 3, cp = 2;
  const int32_t* p = program_fixture::lines[0].data();
  // Old contents show that the empty text of the BEGIN record overwrites the buffer.
  std::string buffer = "old";
  token_list tokens;

  ASSERT_EQ(block_next_line(p, plen, cp, line, buffer, tokens), 1);
  EXPECT_EQ(buffer, "");
  EXPECT_EQ(tokens.count, 0);
  EXPECT_EQ(line, 2);
  ASSERT_EQ(cp, 0);
  ASSERT_EQ(p[cp], cmd_begin);
  // The call leaves cp at the start of the newly fetched record, so the caller must step over the
  // command and block code to reach its text.
  cp += 2;

  ASSERT_EQ(block_next_line(p, plen, cp, line, buffer, tokens), 1);
  EXPECT_EQ(buffer, "xaxis min 0 ! note");
  ASSERT_EQ(tokens.count, 3);
  // Tokens count from 1 and are in capitals. The note after "!" stays in the buffer but gives no
  // token, hence three.
  EXPECT_EQ(tokens[1], "XAXIS");
  EXPECT_EQ(tokens[3], "0");
  EXPECT_EQ(line, 3);
  cp += 2;

  EXPECT_EQ(block_next_line(p, plen, cp, line, buffer, tokens), 0);
  EXPECT_EQ(line, 2);
}

TEST_F(BlockLines, APastTheEndLineReadsAsTheEnd) {
  program_fixture::lines = {{cmd_begin, block_graph, 0}};
  int line = 1, plen = 3, cp = 2;
  const int32_t* p = program_fixture::lines[0].data();
  std::string buffer;
  token_list tokens;
  ASSERT_EQ(block_next_line(p, plen, cp, line, buffer, tokens), 1);
  EXPECT_TRUE(is_block_end(p, plen));
  cp += 2;
  EXPECT_EQ(block_next_line(p, plen, cp, line, buffer, tokens), 0);
  EXPECT_EQ(line, 1);
}

TEST_F(BlockLines, SkippingLeavesTheLineOnTheEnd) {
  program_fixture::lines = {
      {cmd_begin, block_table, 0}, text_line("a"), {cmd_begin, 0}, {cmd_amove}};
  int line = 1;
  skip_block_lines(line);
  EXPECT_EQ(line, 3);
}

// The tokens of one block line as block_next_line splits them.
token_list tokens_of(std::string line) {
  token_list tokens;
  token_split(line, tokens);
  return tokens;
}

class BlockTokExpr : public testing::Test {
 protected:
  void SetUp() override {
    msg_reset();
    var_reset();
  }
  void TearDown() override {
    settings_reset();
    var_reset();
    msg_reset();
  }
};

TEST_F(BlockTokExpr, EvaluatesTheNextTokensInTurnAndLeavesTheIndexOnEach) {
  token_list tokens = tokens_of("offset 1+2 (4*2)/8 sqrt(16)");
  // ct names the token last used, here OFFSET. Each call moves on first and then evaluates, so 1+2
  // is read with ct at 2.
  int ct = 1;
  std::string out = capture_stdout([&] {
    EXPECT_DOUBLE_EQ(block_tok_expr(tokens, ct), 3);
    EXPECT_EQ(ct, 2);
    EXPECT_DOUBLE_EQ(block_tok_expr(tokens, ct), 1);
    EXPECT_EQ(ct, 3);
    EXPECT_DOUBLE_EQ(block_tok_expr(tokens, ct), 4);
    EXPECT_EQ(ct, 4);
  });
  EXPECT_EQ(out, "");
}

TEST_F(BlockTokExpr, ASingleBlankBeforeTheTokenIsPassedOver) {
  token_list tokens = tokens_of("hei 0.5");
  // The blank is put in by hand at token 2, so one call has to move ct from 1 to 3.
  tokens.tokens[2] = " ";
  tokens.tokens[3] = "0.5";
  tokens.count = 3;
  int ct = 1;
  EXPECT_DOUBLE_EQ(block_tok_expr(tokens, ct), 0.5);
  EXPECT_EQ(ct, 3);
}

TEST_F(BlockTokExpr, PastTheLastTokenTheEmptyExpressionIsReportedAndGivesZero) {
  token_list tokens = tokens_of("hei");
  int ct = 1;
  std::string out = capture_stdout([&] { EXPECT_EQ(block_tok_expr(tokens, ct), 0); });
  EXPECT_EQ(out, "0: Zero length expression\n");
  EXPECT_EQ(ct, 2);
}

TEST_F(BlockTokExpr, TheDebugBitOfTheGraphModuleShowsTheTokens) {
  // The flag makes the call list all the tokens, then the index after its step and the token found
  // there.
  settings.debug_flags = debug_device;
  token_list tokens = tokens_of("msize 0.3 text");
  int ct = 1;
  std::string out = capture_stdout([&] { block_tok_expr(tokens, ct); });
  EXPECT_EQ(out, "0: {MSIZE} {0.3} {TEXT} **get exp token ct 2  {0.3} \n");
}

TEST(BlockToken, OutsideTheLineATokenReadsAsABlank) {
  token_list tokens = tokens_of("a b");
  EXPECT_EQ(block_token(tokens, 0), " ");
  EXPECT_EQ(block_token(tokens, 2), "B");
  EXPECT_EQ(block_token(tokens, 3), " ");
}

}  // namespace
