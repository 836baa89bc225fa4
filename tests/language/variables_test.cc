/*
 * Covers the variable tables: names map to indices, globals from 0 and locals from 200, with at
 * most 100 of each. Between var_local_begin and var_local_end new names become locals; afterwards
 * these are still found first, but new names are globals, until var_local_clear drops the local
 * names. Names and values are separate: the values of locals live in frames, pushed and popped per
 * call level, so a local index needs a frame before it can be used. Misuse is reported as text,
 * which output() returns and empties.
 */
#include "language/variables.h"

#include "expression_helpers.h"

namespace {

using expr_test::ExpressionTest;

class Variables : public ExpressionTest {};

TEST_F(Variables, NameDecidesTheTypeAndAandADollarDiffer) {
  var_ref a = var_create("A");
  var_ref as = var_create("A$");
  // A and A$ are separate variables with an index each; the trailing $ alone makes the second a
  // string.
  EXPECT_EQ(a.index, 0);
  EXPECT_EQ(a.type, var_type_number);
  EXPECT_EQ(as.index, 1);
  EXPECT_EQ(as.type, var_type_string);
  EXPECT_EQ(var_find("A$").index, 1);
  EXPECT_EQ(var_find("B").index, -1);
  EXPECT_EQ(var_find_or_create("B").index, 2);
  EXPECT_EQ(output(), "");
}

TEST_F(Variables, ReportsPast91GlobalsAndRefusesThe101st) {
  // V0 to V90 are created silently. V91, the 92nd, brings the first report but is still created.
  for (int i = 0; i < 91; ++i) var_create("V" + std::to_string(i));
  EXPECT_EQ(output(), "");
  var_create("V91");
  EXPECT_EQ(output(), "0: Too many global variables \n");
  for (int i = 92; i < 100; ++i) var_create("V" + std::to_string(i));
  // One report for each of V91 to V99: reading the text with output() does not reset this count.
  EXPECT_EQ(msg.count, 9);
  output();
  var_ref refused = var_create("V100");
  EXPECT_EQ(refused.index, -1);
  EXPECT_EQ(output(), "0: Too many global variables, {V100} not created (limit 100) \n");
  EXPECT_EQ(var_global_count(), 100);
  EXPECT_EQ(var_find("V99").index, 99);
}

TEST_F(Variables, ARefusedNameStaysRefusedAndItsIndexTouchesNothing) {
  for (int i = 0; i < 100; ++i) var_create("V" + std::to_string(i));
  for (int i = 0; i < 100; ++i) var_set(i, i);
  var_set_str(var_create("S$").index, "s");  // refused too: nothing to store into
  output();
  EXPECT_FALSE(var_was_refused("V1"));
  EXPECT_EQ(var_create("EXTRA").index, var_refused);
  EXPECT_TRUE(var_was_refused("EXTRA"));
  EXPECT_TRUE(var_was_refused("S$"));
  output();
  // The index of a refused name is accepted silently: writes go nowhere, and reads give 0 or an
  // empty text. A program with too many variables thus gets one report at creation instead of one
  // at each use.
  var_set(var_refused, 55);
  var_set_str(var_refused, "x");
  EXPECT_EQ(var_get(var_refused), 0);
  std::string text = "kept";
  var_get_str(var_refused, text);
  EXPECT_EQ(text, "");
  EXPECT_EQ(output(), "");
  // Had a refused index been redirected to a real slot, one of these values would have changed.
  for (int i = 0; i < 100; ++i) EXPECT_EQ(var_get(i), i);
  var_reset();
  EXPECT_FALSE(var_was_refused("EXTRA"));
}

TEST_F(Variables, RefusesThe101stLocal) {
  var_local_begin();
  for (int i = 0; i < 100; ++i) EXPECT_EQ(var_create("L" + std::to_string(i)).index, 200 + i);
  output();
  EXPECT_EQ(var_create("L100").index, -1);
  EXPECT_EQ(output(), "0: Too many local variables, {L100} not created (limit 100) \n");
  var_local_end();
}

TEST_F(Variables, ParametersResolveFirstAndBecomeGlobalsAfterEndSub) {
  var_create("Y");
  var_local_begin();
  EXPECT_EQ(var_create("X").index, 200);
  // Y is already global 0, yet inside the local section it gets a local slot of its own.
  EXPECT_EQ(var_create("Y").index, 201);
  var_local_end();
  EXPECT_EQ(var_find("X").index, 200);
  EXPECT_EQ(var_find("Y").index, 201);  // the local shadows the global
  EXPECT_EQ(var_create("Z").index, 1);  // new names in the body are globals
  var_local_clear();
  EXPECT_EQ(var_find("X").index, -1);
  EXPECT_EQ(var_find_or_create("X").index, 2);
  // With the local names gone, Y means global 0 again, while X had to be created anew as global 2.
  EXPECT_EQ(var_find("Y").index, 0);
}

TEST_F(Variables, FramesGiveEachLevelItsOwnValues) {
  var_local_begin();
  var_create("N");
  var_create("S$");
  var_local_end();
  // Indices 200 and 201 are the same at both levels; the top frame decides which values they
  // reach. Popping the inner frame therefore brings back 1 and "outer" untouched.
  ASSERT_TRUE(var_frame_push());
  var_set(200, 1);
  var_set_str(201, "outer");
  ASSERT_TRUE(var_frame_push());
  EXPECT_EQ(var_get(200), 0);  // a fresh frame is zero-filled
  var_set(200, 2);
  var_set_str(201, "inner");
  std::string text;
  var_get_str(201, text);
  EXPECT_EQ(text, "inner");
  var_frame_pop();
  EXPECT_EQ(var_get(200), 1);
  var_get_str(201, text);
  EXPECT_EQ(text, "outer");
  var_frame_pop();
  EXPECT_EQ(var_frame_depth(), 0);
  EXPECT_EQ(output(), "");
}

TEST_F(Variables, AFrameReusedAtItsDepthStartsFreshAgain) {
  // The storage of a depth serves call after call: whatever a call wrote,
  // numbers up to the last slot of the table and texts, the next call at
  // that depth finds zero and no text.
  ASSERT_TRUE(var_frame_push());
  var_set(200, 7);
  var_set(200 + var_max_locals - 1, 8);
  var_set_str(201, "left behind");
  var_frame_pop();
  for (int call = 0; call < 3; ++call) {
    ASSERT_TRUE(var_frame_push());
    EXPECT_EQ(var_get(200), 0);
    EXPECT_EQ(var_get(200 + var_max_locals - 1), 0);
    std::string text = "kept";
    // A local text that was never set is reported and leaves the caller's buffer alone, so "kept"
    // shows that the text of the earlier call is gone.
    var_get_str(201, text);
    EXPECT_EQ(text, "kept");
    EXPECT_EQ(output(), "0: ERROR, variable not defined\n");
    var_set(200, call + 1);
    var_frame_pop();
  }
  EXPECT_EQ(var_frame_depth(), 0);
}

TEST_F(Variables, IndexCheck) {
  var_create("G0");
  var_create("G1");
  var_set(0, 10);
  var_set(1, 11);
  // Indices outside 0 to 400 are reported, and the read then gives the value of global 1.
  EXPECT_EQ(var_get(-5), 11);
  EXPECT_EQ(output(), "0: Variable index is wrong -5 \n");
  EXPECT_EQ(var_get(401), 11);
  EXPECT_EQ(output(), "0: Variable index is wrong 401 \n");
  // Without a frame a local index falls back to global 0, for writes too: setting 205 below
  // changes what index 0 returns.
  EXPECT_EQ(var_get(200), 10);
  EXPECT_EQ(output(), "0: No local variables assigned \n");
  var_set(205, 99);
  EXPECT_EQ(output(), "0: No local variables assigned \n");
  EXPECT_EQ(var_get(0), 99);
  EXPECT_EQ(var_get(300), 99);
  EXPECT_EQ(output(), "0: No local variables assigned \n");
  // Between the tables: passes the check, addresses nothing.
  var_frame_push();
  var_set(150, 5);
  var_set(300, 5);
  EXPECT_EQ(var_get(150), 0);
  EXPECT_EQ(var_get(300), 0);
  EXPECT_EQ(var_get(400), 0);
  var_set_str(350, "x");
  std::string text = "kept";
  var_get_str(350, text);
  EXPECT_EQ(text, "kept");
  var_frame_pop();
  EXPECT_EQ(output(), "");
}

TEST_F(Variables, StringValues) {
  var_create("A$");
  std::string buffer = "kept";
  // An unset global text empties the buffer, unlike an unset local one, which leaves it as it is
  // further down. Both are reported.
  var_get_str(0, buffer);
  EXPECT_EQ(buffer, "");
  EXPECT_EQ(output(), "0: String Variable not defined 0 \n");
  var_set_str(0, "first");
  var_set_str(0, "second");
  var_get_str(0, buffer);
  EXPECT_EQ(buffer, "second");

  var_local_begin();
  var_create("L$");
  var_local_end();
  var_frame_push();
  buffer = "kept";
  var_get_str(200, buffer);
  EXPECT_EQ(buffer, "kept");
  EXPECT_EQ(output(), "0: ERROR, variable not defined\n");
  // Storing an empty text counts as defining the variable, so the next read is silent.
  var_set_str(200, "");
  var_get_str(200, buffer);
  EXPECT_EQ(buffer, "");
  EXPECT_EQ(output(), "");
  var_frame_pop();
}

TEST_F(Variables, PopWithoutFrameIsReported) {
  var_frame_pop();
  EXPECT_EQ(output(), "0: Cannot free local as none saved \n");
}

TEST_F(Variables, The100thNestedFrameIsRefusedAndPopsStillPair) {
  for (int i = 0; i < var_max_frames; ++i) ASSERT_TRUE(var_frame_push());
  var_local_begin();
  var_create("N");
  var_local_end();
  // Marks the top frame, number 99, to show that neither the refused push nor its pop disturbs it.
  var_set(200, 99);
  // A refused push still counts as a level, so a caller may pop after every push, whether it
  // succeeded or not. Without that, the first pop would discard the frame of the level below.
  EXPECT_FALSE(var_frame_push());
  EXPECT_EQ(output(), "0: Too many nested calls, no local variables for level 100 (limit 99) \n");
  var_frame_pop();  // undoes the refused push only
  EXPECT_EQ(var_frame_depth(), var_max_frames);
  EXPECT_EQ(var_get(200), 99);
  for (int i = 0; i < var_max_frames; ++i) var_frame_pop();
  EXPECT_EQ(var_frame_depth(), 0);
  EXPECT_EQ(output(), "");
}

TEST_F(Variables, DatasetLocals) {
  var_local_begin();
  // The names take 200 to 207 in this order. Those that count are D with a number from 1 to 99,
  // with or without $: D1, D12, D99 and D3$. DX has no number, and D0 and D100 are out of range.
  for (const char* name : {"D1", "X", "D12", "DX", "D100", "D0", "D99", "D3$"}) var_create(name);
  var_local_end();
  std::vector<int> indices, numbers;
  EXPECT_EQ(var_dataset_locals(indices, numbers), 4);
  EXPECT_EQ(indices, (std::vector<int>{200, 202, 206, 207}));
  EXPECT_EQ(numbers, (std::vector<int>{1, 12, 99, 3}));
}

TEST_F(Variables, DefineSetsAndPiKeepsItsDecimalValue) {
  // Defining the same name twice sets one variable and does not add a second. The comparisons are
  // exact, so a more precise pi would fail them.
  var_define("PI", 3.14159265);
  var_define("PI", 3.14159265);
  EXPECT_EQ(var_global_count(), 1);
  EXPECT_EQ(var_get(var_find("PI").index), 3.14159265);
  EXPECT_EQ(evaluate("PI").number, 3.14159265);
  EXPECT_EQ(var_name(0), "PI");
}

}  // namespace
