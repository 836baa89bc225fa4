/*
 * Checks how the words of one p-code line are read back into a listing, whose rows start with word
 * positions, and into a problem text when the words do not fit the command's shape. The tests join
 * word vectors into a line, decode it and compare the text exactly, so expected counts and
 * positions follow from the sizes of the joined parts. Names come from the shared variable and
 * subroutine tables, which a test fills before it decodes. A table of malformed lines covers the
 * problem texts, and the last tests cover the shape tables.
 */
#include "language/pcode_listing.h"

#include <gtest/gtest.h>

#include <string>
#include <vector>

#include "language/functions.h"
#include "language/keywords.h"
#include "language/pcode.h"
#include "language/subroutines.h"
#include "language/variables.h"

#include "expression_helpers.h"

namespace {

using namespace expr_test;

class Listing : public ExpressionTest {
 protected:
  static pcode_decoding decode(const words& w) {
    return pcode_decode(w.data(), static_cast<int>(w.size()));
  }
};

// Packs bare text with no item mark or block length in front, as a text line inside a block is
// stored.
words text_words(std::string_view t) {
  words w;
  pcode_put_text(w, t);
  return w;
}

// The name must be in colour_table, because the search result is dereferenced without a test for
// null.
int32_t colour(std::string_view name) { return keyword_find(colour_table, name)->value; }

TEST_F(Listing, ExpressionItemsByName) {
  int x = var_find_or_create("X").index;
  int a = var_find_or_create("A$").index;
  int sub = sub_define("DRAW_IT");
  // CALL with one block holding every kind of item.
  words items = cat({n(2.5),
                     {expr_variable, x, expr_string_var, a},
                     s("hi"),
                     {expr_block, 3},
                     n(-1),
                     {op_add, op_str_add, op_str_eq, op_le, op_minus, op_plus, op_abs,
                      fn_word(fn_sin), fn_word(fn_seg), sub_base + sub, sub_base + 7}});
  // A number takes 3 item words, a variable, the short string and a nested block's head 2 each, an
  // operator, function or call 1: 25 in all. The block's mark and length and the command word make
  // 28. Slot 7 has no subroutine here, so its call is listed by number.
  words line = cat({{cmd_call}, block(items)});
  pcode_decoding d = decode(line);
  EXPECT_EQ(d.problem, "");
  EXPECT_EQ(
      d.listing,
      "CALL (52), 28 words\n"
      "   1  expression [2.5 X A$ \"hi\" (-1) + +$ =$ <= u- u+ ABS SIN SEG$ @DRAW_IT @sub#7]\n");
}

TEST_F(Listing, NestedBlocksCloseWhereTheyEnd) {
  // cvtrgb((1), (0), (x)) as polish writes it: three nested argument blocks.
  words items = cat({{expr_block, 3},
                     n(1),
                     {expr_block, 3},
                     n(0),
                     {expr_block, 2, expr_variable, 0},
                     {fn_word(fn_cvtrgb)}});
  // Each length counts only the items of its own block, so a bracket closes after that many words:
  // 3 for a number, 2 for a variable. Variable 0 has not been created in this test, hence var#0 in
  // place of a name.
  EXPECT_EQ(decode(cat({{cmd_rotate}, block(items)})).listing,
            "ROTATE (38), 18 words\n   1  number [(1) (0) (var#0) CVTRGB]\n");
}

TEST_F(Listing, QualifierSlotsByName) {
  const int32_t red = colour("RED");
  // BOX 2 1 JUST BC NOSTROKE FILL RED NAME B: the slots point past the block.
  words line = cat({{cmd_box},
                    block(n(2)),
                    block(n(1)),
                    {0x10, 1, 5, 6, 0, 0, 0, pcode_constant, red},
                    block(s("B"))});
  // A slot holds the distance from its own word to its operand. The qualifier block fills words 11
  // to 17: slot 3 at word 13 holds 5 and leads to 18, slot 4 at word 14 holds 6 and leads to 20.
  // Slots 1 and 2 hold their values directly, and zero slots are not listed.
  pcode_decoding d = decode(line);
  EXPECT_EQ(d.problem, "");
  EXPECT_EQ(d.listing,
            "BOX (7), 24 words\n"
            "   1  x [2]\n"
            "   6  y [1]\n"
            "  11  qualifiers: JUSTIFY CB 0x10, NOSTROKE, FILL at 18, NAME at 20\n"
            "  18  FILL colour RED\n"
            "  20  NAME string [\"B\"]\n");
}

TEST_F(Listing, ColoursWithoutANameInHexadecimal) {
  // A constant takes two words, its mark and its value, so the second setting starts at word 4.
  // The colour is printed without its leading zero.
  words line = {cmd_set,    set_base + set_color, pcode_constant,
                0x017f7f7e, set_base + set_font,  pcode_constant,
                4};
  EXPECT_EQ(decode(line).listing,
            "SET (41), 7 words\n"
            "   1  set COLOR\n"
            "   2  COLOR colour 0x17f7f7e\n"
            "   4  set FONT\n"
            "   5  FONT font 4\n");
}

TEST_F(Listing, TextLinesAndTheirEndInsideABlock) {
  EXPECT_EQ(decode(cat({{cmd_begin, block_graph}, text_words("xaxis min 0")})).listing,
            "BEGIN (5), 5 words\n   1  text line of a GRAPH block\n   2  text \"xaxis min 0\"\n");
  // With block_none as the type, the line closes a text block instead of adding a line to it.
  EXPECT_EQ(decode({cmd_begin, block_none}).listing,
            "BEGIN (5), 2 words\n   1  block type 0: the end of a text block\n");
  // The same words as BEGIN GRAPH: an empty line inside the block reads as one.
  EXPECT_EQ(decode({cmd_begin, block_graph, 0}).listing,
            "BEGIN (5), 3 words\n   1  block type GRAPH\n   2  0\n");
}

TEST_F(Listing, ListingEndsWithTheProblem) {
  words line = {cmd_gsave, 7};
  EXPECT_EQ(pcode_listing(line.data(), 2),
            "GSAVE (20), 2 words\n?? word 1: 1 word left after the operands: 7\n");
  EXPECT_EQ(pcode_listing(line.data(), 1), "GSAVE (20), 1 word\n");
}

// ---- Lines that do not fit their shape ----

struct problem_case {
  // Becomes the last part of the test's name, so it must be unique and hold only letters, digits
  // and underscores.
  const char* name;
  words line;
  const char* problem;
};

// GoogleTest finds this by argument-dependent lookup and prints the name where it would otherwise
// dump the bytes of the struct.
void PrintTo(const problem_case& c, std::ostream* os) { *os << c.name; }

// Several cases sit just outside a limit: the function codes on either side of the valid range,
// the subroutine word for slot 0, and variable index 100. A changed limit therefore changes the
// expected texts too.
std::vector<problem_case> problem_cases() {
  // The colours serve as operands for the slot cases. After BOX and two blocks, slot 3 is word 13:
  // 50 leads past the line, 1 leads to word 14 inside the qualifier block, and 7 leads to 20,
  // leaving the operand at 18 unclaimed. With 5 in slot 3 and 4 in slot 4, both lead to 18.
  const int32_t red = colour("RED"), blue = colour("BLUE");
  // Five words: the block mark, the length 3 and a three-word number. Two of these after the
  // command put the next word at 11.
  const words one = block(n(1));
  // Four words: the block mark, the length 2, the string mark and one word of text. After the
  // command the next word is 5.
  const words a = block(s("A"));
  return {
      {"words_left", cat({{cmd_amove}, one, one, {7, 8}}),
       "word 11: 2 words left after the operands: 7 8"},
      {"unknown_command", {77}, "word 0: no command has code 77"},
      {"negative_command", {-1}, "word 0: no command has code -1"},
      {"not_a_block", {cmd_rotate, 9}, "word 1: number: expected an expression block, found 9"},
      {"operand_missing",
       {cmd_rotate},
       "word 1: number: expression missing at the end of the line"},
      {"length_missing", {cmd_rotate, 1}, "word 1: number: expression without its length"},
      {"block_past_line",
       {cmd_rotate, 1, 9, 2},
       "word 1: number: expression length 9 runs past the line"},
      {"negative_length",
       {cmd_rotate, 1, -1},
       "word 1: number: expression length -1 runs past the line"},
      {"empty_expression", {cmd_rotate, 1, 0}, "word 1: number: empty expression"},
      {"unknown_item", {cmd_rotate, 1, 1, 7}, "word 1: number: unknown item 7 at word 3"},
      {"no_function_60", {cmd_rotate, 1, 1, fn_base}, "word 1: number: unknown item 60 at word 3"},
      {"no_function_116",
       {cmd_rotate, 1, 1, fn_base + fn_last_code + 1},
       "word 1: number: unknown item 116 at word 3"},
      {"no_subroutine_0",
       {cmd_rotate, 1, 1, sub_base},
       "word 1: number: unknown item 200 at word 3"},
      {"item_past_block", {cmd_rotate, 1, 2, 2, 0}, "word 1: number: item 2 runs past its block"},
      {"nested_past_block",
       {cmd_rotate, 1, 3, 1, 5, 0},
       "word 1: number: nested block of 5 words runs past its block"},
      {"item_past_nested_block", cat({{cmd_rotate, 1, 5, 1, 2}, n(1)}),
       "word 1: number: item 2 runs past its block"},
      {"string_without_zero",
       {cmd_rotate, 1, 2, 5, 0x41414141},
       "word 1: number: string constant without its ending zero"},
      {"variable_out_of_range",
       {cmd_rotate, 1, 2, 3, 150},
       "word 1: number: variable index 150 out of range"},
      {"bad_flag_value", cat({{cmd_box}, one, one, {0, 2, 0, 0, 0, 0, 0}}),
       "word 12: qualifier slot 2 holds 2, which none of its qualifiers writes"},
      {"bad_justify_code", cat({{cmd_box}, one, one, {0x33, 0, 0, 0, 0, 0, 0}}),
       "word 11: qualifier slot 1 holds 51, which none of its qualifiers writes"},
      {"unused_slot_set", cat({{cmd_box}, one, one, {0, 0, 0, 0, 1, 0, 0}}),
       "word 15: qualifier slot 5 holds 1, which none of its qualifiers writes"},
      {"bad_arrow_code", cat({{cmd_aline}, one, one, {4}}),
       "word 11: qualifier slot 1 holds 4, which none of its qualifiers writes"},
      {"distance_outside", cat({{cmd_box}, one, one, {0, 0, 50, 0, 0, 0, 0}}),
       "word 13: qualifier slot 3 points outside the line's operands"},
      {"distance_into_block", cat({{cmd_box}, one, one, {0, 0, 1, 0, 0, 0, 0}}),
       "word 13: qualifier slot 3 points outside the line's operands"},
      {"operand_of_no_slot", cat({{cmd_box}, one, one, {0, 0, 7, 0, 0, 0, 0}, {8, red, 8, blue}}),
       "word 18: no qualifier slot points at this operand"},
      {"two_slots_one_operand", cat({{cmd_box}, one, one, {0, 0, 5, 4, 0, 0, 0}, {8, red}}),
       "word 18: two qualifier slots point at one operand"},
      {"slot_inside_an_operand",
       {cmd_begin, block_box, 0, 5, 0, 4, 0, 0, pcode_constant, red},
       "word 9: NAME points inside an earlier operand"},
      {"qualifier_block_short", cat({{cmd_aline}, one, one}),
       "word 11: qualifier block of 1 word runs past the line"},
      {"text_without_zero", {cmd_text, 0x41414141}, "word 1: text without its ending zero"},
      {"words_after_text", {cmd_text, 0, 0}, "word 2: 1 word left after the operands: 0"},
      {"bad_set_word", {cmd_set, set_base + 11}, "word 1: no SET sub-command has the word 511"},
      {"set_without_operand",
       {cmd_set, set_base + set_hei},
       "word 2: HEI number: expression missing at the end of the line"},
      {"bad_join_arrow", cat({{cmd_join}, a, {9}, a}),
       "word 5: code 9 is no value of its keyword set"},
      {"bad_line_join",
       {cmd_set, set_base + set_join, 3},
       "word 2: JOIN code 3 is no value of its keyword set"},
      {"bad_item_mark", cat({{cmd_write, 48, 1}, one}), "word 1: expected an item mark, found 48"},
      {"bad_item_type", cat({{cmd_write, pcode_list_item, 3}, one}),
       "word 2: item type 3 is neither number nor string"},
      {"item_without_type", {cmd_fwrite, pcode_list_item}, "word 1: item without its type"},
      {"read_item_type",
       {cmd_fread, pcode_list_item, 0, 0},
       "word 3: item type 0 is neither number nor string"},
      {"read_item_short",
       {cmd_fread, pcode_list_item, 0},
       "word 1: item without its variable and type"},
      {"read_variable",
       {cmd_freadln, pcode_list_item, 100, 1},
       "word 2: variable index 100 out of range"},
      {"curve_without_end", cat({{cmd_curve, curve_point}, one, one}),
       "word 12: curve end missing at the end of the line"},
      {"curve_bad_word", {cmd_curve, 5}, "word 1: expected a point or the curve's end, found 5"},
      {"block_type_range", {cmd_begin, 21}, "word 1: block type 21 out of range"},
      {"begin_graph_without_zero",
       {cmd_begin, block_graph, 0x41414141},
       "word 2: expected the word 0, found 1094795585"},
      {"begin_scale_words_left", cat({{cmd_begin, block_scale}, one, one, {0}}),
       "word 12: 1 word left after the operands: 0"},
      {"fopen_mode", cat({{cmd_fopen}, a, {0, 2}}), "word 6: file mode 2"},
      {"sub_slot", {cmd_sub, sub_max_slots + 1}, "word 1: subroutine slot 100 out of range"},
      {"marker_without_size", {cmd_marker, 8, 1}, "word 3: size missing at the end of the line"},
      {"constant_without_value", {cmd_marker, 8}, "word 1: marker: constant without its value"},
      {"assign_variable", cat({{cmd_assign, -1}, one}), "word 1: variable index -1 out of range"},
  };
}

class Problems : public Listing, public testing::WithParamInterface<problem_case> {};

TEST_P(Problems, AreFoundAndNamed) {
  const problem_case& c = GetParam();
  pcode_decoding d = decode(c.line);
  EXPECT_FALSE(d.clean());
  // On failure the listing shows how far the walk came before the problem.
  EXPECT_EQ(d.problem, c.problem) << d.listing;
}

INSTANTIATE_TEST_SUITE_P(Lines, Problems, testing::ValuesIn(problem_cases()),
                         [](const testing::TestParamInfo<problem_case>& test) {
                           return test.param.name;
                         });

// The count must be looked at before word 0 is read, since the pointer is null.
TEST_F(Listing, NoWordsAtAll) { EXPECT_EQ(pcode_decode(nullptr, 0).problem, "word 0: no words"); }

TEST_F(Listing, AnOperandOfNoSlotIsListedAndTheWalkGoesOn) {
  const int32_t red = colour("RED"), blue = colour("BLUE");
  // The slot at word 13 holds 7 and leads to 20, so nothing claims the constant at 18. Without a
  // slot nothing tells that it is a colour, hence its plain number in the listing. The walk steps
  // over its two words and still names the operand at 20.
  words line = cat({{cmd_box}, block(n(1)), block(n(1)), {0, 0, 7, 0, 0, 0, 0}, {8, red, 8, blue}});
  EXPECT_EQ(decode(line).listing,
            "BOX (7), 22 words\n"
            "   1  x [1]\n"
            "   6  y [1]\n"
            "  11  qualifiers: FILL at 20\n"
            "  18  operand of no slot: constant " +
                std::to_string(red) +
                "\n"
                "  20  FILL colour BLUE\n");
}

// ---- The shape tables ----

TEST(ShapeTables, QualifierSetsMatchTheirTables) {
  for (int i = 0; i < qualifier_set_count; ++i) {
    auto set = static_cast<qualifier_set>(i);
    EXPECT_EQ(static_cast<int>(qualifier_table(set).size()), qualifier_block_words(set)) << i;
  }
  // Addresses are compared, so the lookup must hand out the shared table itself, not a copy with
  // equal entries.
  EXPECT_EQ(qualifier_table(qualifier_set::box).data(), std::data(box_qualifiers));
  EXPECT_EQ(qualifier_table(qualifier_set::end).data(), std::data(block_type_table));
  EXPECT_EQ(keyword_set_table(keyword_set::join_arrow).data(), std::data(join_arrow_table));
}

TEST(ShapeTables, SetShapesNameTheSubCommandsOfTheSetTable) {
  // The index into set_shapes is the sub-command's code, so reordering that table without changing
  // the values in set_table breaks the match.
  for (int code = 1; code < set_code_count; ++code) {
    const keyword* k = keyword_find(set_table, set_shapes[code].name);
    ASSERT_NE(k, nullptr) << code;
    EXPECT_EQ(k->value, code);
  }
}

TEST(EndLines, TypeFromTheFirstSlot) {
  const int32_t end_if[] = {cmd_end, block_if, 0};
  EXPECT_EQ(end_line_type(end_if, 3), block_if);
  // With a count of 1 the type slot lies outside the line, so the answer is 0 although the array
  // goes on.
  EXPECT_EQ(end_line_type(end_if, 1), 0);
  // Bit 16 is set on top of the type and must not show in the result.
  const int32_t high_bits[] = {cmd_end, 0x10000 + block_path};
  EXPECT_EQ(end_line_type(high_bits, 2), block_path);
}

}  // namespace
