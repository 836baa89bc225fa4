// The WRITE and FWRITE line assembler on compiled item lists: the texts of
// numbers and strings, the cut at 79 characters and its message, bad item
// markers, and an item whose expression writes a line of its own.
#include "interpreter/write_line.h"

#include <cmath>
#include <cstdio>
#include <limits>
#include <string>
#include <vector>

#include "language/expr_items.h"
#include "language/expression_helpers.h"
#include "language/pcode.h"

namespace {

using namespace expr_test;

// Fixture for lists given as words, whether compiled by item_list or written by hand. The line
// starts as "left over" so that a test fails if the assembler appends to old text, and cp must end
// exactly at the end of the list.
class WriteLine : public ExpressionTest {
 protected:
  // The line assembled from words (the whole list), and what was printed.
  std::string assemble(const words& list, std::string_view command = "WRITE") {
    int cp = 0;
    std::string line = "left over";
    assemble_write_line(list.data(), cp, static_cast<int>(list.size()), command, line);
    EXPECT_EQ(cp, static_cast<int>(list.size()));
    return line;
  }
};

// The type goes into the list as it stands, even where the expression gives another type, as a
// comparison of strings does.
struct item {
  int type;  // item_type_number or item_type_string
  std::string text;
};

// The item list of a WRITE line: marker, type word and expression per item.
words item_list(const std::vector<item>& items) {
  words list;
  int pos = 0;
  for (const item& i : items) {
    // pos, not the size of the list, says where the next item starts. Resizing to it before an
    // item and once more at the end drops any words beyond the compiled expression.
    list.resize(static_cast<size_t>(pos));
    list.push_back(pcode_list_item);
    list.push_back(i.type);
    pos += 2;
    // polish gets a copy, so the item's own type is not at risk from the call.
    int type = i.type;
    polish(i.text, list, pos, type);
  }
  list.resize(static_cast<size_t>(pos));
  return list;
}

item num(const std::string& text) { return {item_type_number, text}; }
item str(const std::string& text) { return {item_type_string, "\"" + text + "\""}; }

struct line_case {
  const char* name;
  std::vector<item> items;
  std::string command;
  std::string line;
  std::string printed;
};

void PrintTo(const line_case& c, std::ostream* os) { *os << c.name; }

// WithParamInterface adds the parameter to the existing fixture, so these cases and the plain
// TEST_F tests share assemble.
class WriteLineCases : public WriteLine, public testing::WithParamInterface<line_case> {};

TEST_P(WriteLineCases, AssemblesTheLine) {
  const line_case& c = GetParam();
  EXPECT_EQ(assemble(item_list(c.items), c.command), c.line);
  EXPECT_EQ(output(), c.printed);
}

// Together these make 79 characters, the longest line kept whole; two of w40 make 80, one too
// many. They must stay above line_cases, which copies them while the file's globals are
// initialised in order.
const std::string w39(39, 'w');
const std::string w40(40, 'w');

// Numbers show six significant digits and end in a blank, strings add nothing: "ab", 123456789 and
// "cd" give "ab1.23457e+08 cd". The two comparisons are marked as strings but print as "1 " and "0
// ", so the result of the expression decides the form. In the FWRITE row the text passes the limit
// before the number comes, and there is still one message.
const line_case line_cases[] = {
    {"no items", {}, "WRITE", "", ""},
    {"numbers with a blank after each",
     {num("2.5"), num("1/3"), num("-1E-7"), num("1E6"), num("10^21")},
     "WRITE",
     "2.5 0.333333 -1e-07 1e+06 1e+21 ",
     ""},
    {"strings unchanged", {str("ab"), str(" c "), str("")}, "WRITE", "ab c ", ""},
    {"a number then a string", {num("3"), str("cm")}, "WRITE", "3 cm", ""},
    {"79 characters stay whole", {str(w40), str(w39)}, "WRITE", w40 + w39, ""},
    {"80 characters are cut to 79",
     {str(w40), str(w40)},
     "WRITE",
     std::string(79, 'w'),
     "0: WRITE line too long, cut to 79 characters \n"},
    {"a number between strings",
     {str("ab"), num("123456789"), str("cd")},
     "WRITE",
     "ab1.23457e+08 cd",
     ""},
    {"a comparison of strings is a number",
     {{item_type_string, "\"ab\"=\"ab\""}, {item_type_string, "\"a\"=\"b\""}, str("x")},
     "WRITE",
     "1 0 x",
     ""},
    {"FWRITE names itself in the message",
     {str(w40), str(w40), num("1")},
     "FWRITE",
     std::string(79, 'w'),
     "0: FWRITE line too long, cut to 79 characters \n"},
};

INSTANTIATE_TEST_SUITE_P(Cases, WriteLineCases, testing::ValuesIn(line_cases));

TEST_F(WriteLine, NumbersReadAsPrintfsGWithABlank) {
  // The values lie where %g changes form: 1e-5 needs an exponent, 999999.5 rounds up to 1e+06, and
  // -0.0 keeps its sign.
  const double values[] = {0,
                           -0.0,
                           1e-5,
                           0.0001234565,
                           999999.5,
                           9999995,
                           123456.5,
                           5e-324,
                           2.5e-308,
                           -1e-300,
                           1e100,
                           std::numeric_limits<double>::infinity(),
                           -std::numeric_limits<double>::infinity(),
                           std::nan("")};
  // The list is compiled once and refers to the variable by index, so var_set alone changes what
  // the next assemble reads.
  int x = var_create("X").index;
  words list = item_list({num("X")});
  for (double d : values) {
    var_set(x, d);
    char expected[64];
    std::snprintf(expected, sizeof expected, "%g ", d);
    EXPECT_EQ(assemble(list), expected) << d;
  }
}

// Word 0 is the marker of the first item. Replacing it must cost a message but not the place in
// the list, as the type word and expression after it are still read. The message gives cp as 1 for
// this word and plen as the length of the whole list.
TEST_F(WriteLine, ABadMarkerIsReportedAndTheItemReadAllTheSame) {
  words list = cat({item_list({num("1")}), item_list({str("x")})});
  list[0] = 48;
  EXPECT_EQ(assemble(list), "1 x");
  EXPECT_EQ(output(), "0: WRITE, PCODE ERROR, 48  cp 1 plen " + std::to_string(list.size()) + "\n");
}

// The list stops after the type word, so there is no expression to evaluate. The item still prints
// as a number, with its blank.
TEST_F(WriteLine, AnItemMissingAtTheEndOfTheLineIsZero) {
  words list = {pcode_list_item, item_type_number};
  EXPECT_EQ(assemble(list), "0 ");
}

// A subroutine call in an item whose body writes a line of its own, as a
// subroutine with an FWRITE would: the outer line keeps its items.
std::string* shared_line;

// Stands in for a subroutine call during evaluation. It writes into the very string the outer line
// is meant for, then leaves 7 as the result of the call.
void writing_sub_call(int, eval_stack& stack, int& type) {
  words inner = item_list({str("inner")});
  int cp = 0;
  assemble_write_line(inner.data(), cp, static_cast<int>(inner.size()), "FWRITE", *shared_line);
  EXPECT_EQ(*shared_line, "inner");
  stack.push_number(7);
  type = 1;
}

// The outer line has "a" done when the hook overwrites the shared string with "inner". The result
// "a7 b" holds only if the outer text is kept apart from that string until the line is complete.
TEST_F(WriteLine, AnItemThatWritesALineOfItsOwnLeavesTheLineWhole) {
  std::string line;
  shared_line = &line;
  language_hooks.sub_call = writing_sub_call;
  words list = cat({item_list({str("a")}),
                    {pcode_list_item, item_type_number},
                    block({sub_base + 1}),
                    item_list({str("b")})});
  int cp = 0;
  assemble_write_line(list.data(), cp, static_cast<int>(list.size()), "WRITE", line);
  EXPECT_EQ(line, "a7 b");
  EXPECT_EQ(output(), "");
}

}  // namespace
