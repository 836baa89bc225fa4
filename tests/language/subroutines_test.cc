/*
 * Exercises the subroutine table: a definition gets a slot, counted from 1, and that slot is the
 * handle for adding parameters, setting the line range and reading the record. A result of 0 means
 * no slot, both for a refused definition and for a name that is not found. Parameters are added
 * between var_local_begin and var_local_end, since each also becomes a local variable. Calls to
 * output() hand over the messages so far and empty them, so each check sees only what came after
 * the previous one.
 */
#include "language/subroutines.h"

#include "expression_helpers.h"

namespace {

using expr_test::ExpressionTest;

class Subroutines : public ExpressionTest {};

TEST_F(Subroutines, DefineRecordsParametersAsLocals) {
  int slot = sub_define("DRAW_IT");
  EXPECT_EQ(slot, 1);
  var_local_begin();
  sub_add_parameter(slot, "A");
  sub_add_parameter(slot, "B$");
  var_local_end();
  const sub_record* r = sub_get(slot);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "DRAW_IT");
  EXPECT_EQ(r->np, 2);
  // Parameters count from 1 in the record: a plain name has type 1, one ending in $ has type 2.
  EXPECT_EQ(r->types[1], 1);
  EXPECT_EQ(r->types[2], 2);
  EXPECT_STREQ(r->names[2], "B$");
  EXPECT_EQ(r->result_type, 0);
  EXPECT_EQ(var_find("A").index, 200);
  EXPECT_EQ(var_find("B$").index, 201);
  sub_set_range(slot, 3, 9);
  EXPECT_EQ(r->start, 3);
  EXPECT_EQ(r->end, 9);
  EXPECT_EQ(sub_find("DRAW_IT"), slot);
  // A lookup takes the whole name; a leading part of it finds nothing.
  EXPECT_EQ(sub_find("DRAW"), 0);
}

TEST_F(Subroutines, ALaterDefinitionHidesTheEarlier) {
  int first = sub_define("F");
  int second = sub_define("F");
  EXPECT_EQ(second, first + 1);
  EXPECT_EQ(sub_find("F"), second);
  // The earlier record keeps its slot but is renamed, and the replacement name cannot be looked
  // up.
  EXPECT_STREQ(sub_get(first)->name, "^");
  EXPECT_EQ(sub_find("^"), 0);
}

TEST_F(Subroutines, RangeOutsideTheSlotsIsReported) {
  int slot = sub_define("F");
  sub_set_range(-1, 1, 2);
  sub_set_range(1001, 1, 2);
  EXPECT_EQ(output(), "0: idx is out of range \n0: idx is out of range \n");
  sub_set_range(1000, 1, 2);  // in range, no record: nothing happens
  EXPECT_EQ(output(), "");
  EXPECT_EQ(sub_get(slot)->end, 0);
}

TEST_F(Subroutines, The100thDefinitionAndThe20thParameterAreRefused) {
  // Slots 1 to 99 are filled here, so S100 is the first definition without room.
  for (int i = 1; i <= sub_max_slots; ++i) ASSERT_EQ(sub_define("S" + std::to_string(i)), i);
  EXPECT_EQ(sub_define("S100"), 0);
  EXPECT_EQ(output(), "0: Too many subroutines, {S100} not defined (limit 99) \n");
  var_local_begin();
  for (int j = 1; j <= sub_max_params; ++j) sub_add_parameter(1, "P" + std::to_string(j));
  EXPECT_EQ(output(), "");
  sub_add_parameter(1, "P20");
  EXPECT_EQ(output(), "0: Too many parameters for {S1}, {P20} ignored (limit 19) \n");
  var_local_end();
  EXPECT_EQ(sub_get(1)->np, sub_max_params);
}

TEST_F(Subroutines, ClearReleasesEverything) {
  int slot = sub_define("F");
  var_local_begin();
  sub_add_parameter(slot, "X");
  var_local_end();
  sub_clear();
  EXPECT_EQ(sub_count(), 0);
  EXPECT_EQ(sub_find("F"), 0);
  EXPECT_EQ(sub_get(slot), nullptr);
  EXPECT_EQ(sub_define("G"), 1);
}

TEST_F(Subroutines, TruncateReleasesTheLaterSlotsOnly) {
  int kept = sub_define("KEPT");
  int gone = sub_define("GONE");
  var_local_begin();
  sub_add_parameter(gone, "X");
  var_local_end();
  sub_truncate(kept);
  EXPECT_EQ(sub_count(), kept);
  EXPECT_EQ(sub_find("GONE"), 0);
  EXPECT_EQ(sub_get(gone), nullptr);
  EXPECT_EQ(sub_find("KEPT"), kept);
  // With KEPT in slot 1, the released slot 2 is handed out again.
  EXPECT_EQ(sub_define("NEXT"), gone);
  sub_truncate(5);  // above the count: nothing changes
  EXPECT_EQ(sub_count(), gone);
}

TEST_F(Subroutines, LongNamesAreCut) {
  // Of the 50 letters 39 are stored, and the shortened name finds the slot.
  std::string name(50, 'N');
  int slot = sub_define(name);
  EXPECT_EQ(std::string(sub_get(slot)->name), name.substr(0, 39));
  EXPECT_EQ(sub_find(name.substr(0, 39)), slot);
}

}  // namespace
