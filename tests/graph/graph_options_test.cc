// The one reader of the graph's option tables: it finds each option by name,
// reads its operand once, puts the value into every record and reports the
// words its list does not know, with their positions.
#include "graph/graph_options.h"

#include <gtest/gtest.h>

#include <string>

#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "language/eval.h"
#include "language/variables.h"

namespace {

// One field for each kind of operand: a number, a count and none. The defaults differ from what
// the tests store, so a value that was not put shows up.
struct probe_rec {
  double width = 0;
  int count = 0;
  bool on = false;
};

void put_width(probe_rec& r, const option_value& v) { r.width = v.number; }
void put_count(probe_rec& r, const option_value& v) { r.count = v.integer; }
void put_on(probe_rec& r, const option_value&) { r.on = true; }

constexpr graph_option<probe_rec> probe_options[] = {
    {"WIDTH", operand::number, put_width},
    {"STEPS", operand::count, put_count},
    {"ON", operand::none, put_on},
};
static_assert(option_names_unique(probe_options));

// The same name twice, to prove at compile time that the uniqueness check can also fail.
constexpr graph_option<probe_rec> twice[] = {
    {"ON", operand::none, put_on},
    {"ON", operand::none, put_on},
};
static_assert(!option_names_unique(twice));

// The two lists share their table and differ only in the last flag, which lets a blank token pass
// unreported. The message takes the word and its position.
constexpr option_list<probe_rec> probe_list = {probe_options, "Unknown {%s} at %d \n", false};
constexpr option_list<probe_rec> blank_list = {probe_options, "Unknown {%s} at %d \n", true};

class GraphOptions : public testing::Test {
 protected:
  void SetUp() override {
    program_reset();
    msg_line(1);
  }
  void TearDown() override { program_reset(); }
  // Reads line with list into the records; what was printed.
  std::string read(const option_list<probe_rec>& list, std::string line,
                   std::span<probe_rec* const> records, bool report = true) {
    // Token 1 is the command word, so the options are read from token 2.
    token_split(line, tokens);
    return capture_stdout([&] { read_options(list, tokens, 2, records, report); });
  }
  token_list tokens;
};

// With N = 1 the width n+1.5 comes to 2.5, and both records must receive it.
TEST_F(GraphOptions, EachOptionIsReadOnceAndPutIntoEveryRecord) {
  probe_rec a, b;
  probe_rec* both[] = {&a, &b};
  var_define("N", 1);
  EXPECT_EQ(read(probe_list, "probe width n+1.5 on steps 7", both), "");
  for (const probe_rec* r : both) {
    EXPECT_EQ(r->width, 2.5);
    EXPECT_EQ(r->count, 7);
    EXPECT_TRUE(r->on);
  }
}

// An unknown word takes no operand with it, so the 3 after WIDE is reported as a word of its own
// at position 3. Reading then goes on, and ON still takes effect.
TEST_F(GraphOptions, UnknownWordsAreReportedWithTheirPositionsOrPassedOverQuietly) {
  probe_rec a;
  probe_rec* one[] = {&a};
  EXPECT_EQ(read(probe_list, "probe wide 3 on", one),
            "=== \n1: Unknown {WIDE} at 2 \n1: Unknown {3} at 3 \n");
  EXPECT_TRUE(a.on);
  EXPECT_EQ(read(probe_list, "probe wide on", one, false), "");
}

// 1e30 is far beyond what an int can hold. Only the option's name is looked for, not the exact
// wording.
TEST_F(GraphOptions, ACountNamesItsOptionWhenItIsNoWholeNumber) {
  probe_rec a;
  probe_rec* one[] = {&a};
  std::string out = read(probe_list, "probe steps 1e30", one);
  EXPECT_NE(out.find("STEPS"), std::string::npos) << out;
}

TEST_F(GraphOptions, AListThatSkipsBlanksPassesOverOneBlankBeforeAnOption) {
  probe_rec a;
  // The tokens are set by hand to place a blank at position 2. Slot 0 is unused, since tokens
  // count from 1, so count is 3 for four strings.
  tokens.tokens = {"", "PROBE", " ", "ON"};
  tokens.count = 3;
  EXPECT_EQ(capture_stdout([&] { read_options(blank_list, tokens, 2, a); }), "");
  EXPECT_TRUE(a.on);
  EXPECT_EQ(capture_stdout([&] { read_options(probe_list, tokens, 2, a); }),
            "=== \n1: Unknown { } at 2 \n");
}

}  // namespace
