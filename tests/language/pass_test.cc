/*
 * Compiles single script lines with pass() and checks the p-code words and the messages that come
 * out. Small builders spell out the expected words, and the Compiler fixture numbers each line
 * with a slot, keeps its text for the message echo and captures what is printed. One table of
 * cases drives the layout tests, the shape decoder, the command coverage check and the cut-short
 * check. The other tests cover messages, qualifier slots, subroutines, markers, colours and
 * unfinished input. Lines compiled within one test share compiler state, so their order matters:
 * an open block, subroutine or variable carries over to the next line.
 */
#include "language/pass.h"

#include <gtest/gtest.h>

#include <cstring>
#include <initializer_list>
#include <string>
#include <vector>

#include "base/hooks.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/keywords.h"
#include "language/marker_table.h"
#include "language/pcode.h"
#include "language/pcode_listing.h"
#include "language/polish.h"
#include "language/subroutines.h"
#include "language/variables.h"

#include "expression_helpers.h"

namespace {

// The words of a compiled line; a failing comparison shows them decoded.
struct words : std::vector<int32_t> {
  using std::vector<int32_t>::vector;
};

// gtest finds this overload by argument lookup because words is a type of its own in this
// namespace. A plain std::vector<int32_t> would be printed as bare numbers. The raw words come
// first and the decoded listing after them.
void PrintTo(const words& w, std::ostream* os) {
  *os << "{" << pcode_words_text(w.data(), static_cast<int>(w.size())) << "}\n"
      << pcode_listing(w.data(), static_cast<int>(w.size()));
}

// Joins the parts in order. A braced number such as {26} becomes a one-word part, so the opcode
// and slot words can stand among the blocks.
words cat(std::initializer_list<words> parts) {
  words out;
  for (const words& p : parts) out.insert(out.end(), p.begin(), p.end());
  return out;
}

// The expression block of one number constant.
words num(double v) {
  int32_t half[2];
  std::memcpy(half, &v, sizeof v);
  return {1, 3, 2, half[0], half[1]};
}

// The block of one numeric variable.
words var(int index) { return {1, 2, 3, index}; }

// A text operand: its bytes, a zero, padding.
words text(std::string_view t) {
  words w;
  pcode_put_text(w, t);
  return w;
}

// The block of one string constant.
words str(std::string_view t) {
  words body = text(t);
  words w = {1, static_cast<int32_t>(body.size() + 1), 5};
  w.insert(w.end(), body.begin(), body.end());
  return w;
}

// Needs parentheses: with braces the vector would hold the two words n and 0 instead of n zeros.
words zeros(int n) { return words(static_cast<size_t>(n), 0); }

// The short operand form, two words without the count of an expression block. It is used where the
// value is known at compile time, as for a colour name or a marker name.
words constant(int32_t v) { return {pcode_constant, v}; }

// The name must be in colour_table, in capitals as the table spells it, because the entry found is
// read at once.
int32_t colour(std::string_view name) { return keyword_find(colour_table, name)->value; }

// The source lines compiled so far, slot 1 first. They live outside the fixture so that the free
// function echo_line can reach them.
std::vector<std::string> echo_lines;
// Slots count from 1 while the vector counts from 0. A slot outside the list gives an empty
// string.
std::string echo_line(int line) {
  return line >= 1 && line <= static_cast<int>(echo_lines.size())
             ? echo_lines[static_cast<size_t>(line - 1)]
             : std::string();
}

// The names handed to record_include, in call order. SetUp empties the list, so a test sees only
// its own includes.
std::vector<std::string> included;
void record_include(const std::string& name) { included.push_back(name); }

class Compiler : public testing::Test {
 protected:
  // Each test starts from a reset program, the built-in markers and empty line lists. Capture
  // starts last, so the output a test reads holds nothing printed by the steps before it.
  void SetUp() override {
    program_reset();
    marker_table_keep_builtins();
    echo_lines.clear();
    included.clear();
    base_hooks.echo_source = echo_line;
    console.start();
  }
  // Capture stops before the reset, so the reset itself runs with normal output.
  void TearDown() override {
    console.stop();
    program_reset();
  }
  // Compiles the next line into the next slot; its p-code.
  words compile(const std::string& line) {
    echo_lines.push_back(line);
    std::string work = line;
    token_list tokens;
    token_mode_command();
    token_split(work, tokens);
    words pcode;
    int n = pass(static_cast<int>(echo_lines.size()), line, tokens, pcode);
    EXPECT_EQ(n, static_cast<int>(pcode.size()));
    EXPECT_GE(n, 1);
    return pcode;
  }
  // What was printed since the test began or the last call.
  std::string output() { return console.take(); }
  stdout_capture console;
};

// ---- Word lists of compiled lines ----

struct pcode_case {
  // Becomes part of the gtest test name, so it must be unique in the table and hold only letters,
  // digits and underscores.
  std::string name;
  std::vector<std::string> before;  // compiled first, without messages
  std::string line;
  // Must not be empty: the coverage test uses the first word as an index, so it has to be a
  // command code below command_count.
  words expected;
  // The slot number in the text counts the lines in before as well. A case with one line before it
  // reports as slot 2.
  std::string messages;  // everything printed for the line, echo included
};

// Gives gtest a short label for a case where it would otherwise dump the bytes of the struct.
void PrintTo(const pcode_case& c, std::ostream* os) { *os << c.name << " [" << c.line << "]"; }

// The echo stands once, ahead of all messages for the line. Each text must bring its own line end:
// slot 1 with "region" and one text gives "=== region", then "1: " and that text.
std::string echoed(int slot, const std::string& line, std::initializer_list<const char*> texts) {
  std::string out = "=== " + line + "\n";
  for (const char* t : texts) out += std::to_string(slot) + ": " + t;
  return out;
}

// The first word of each expected list is the command code and the operands follow. A qualifier
// block has one word per slot; a slot whose qualifier takes an operand holds the distance from
// that slot to the operand, and 0 means absent. In "box 2 1 fill red" the third slot holds 5: it
// is word 2 of the block, and 2 + 5 = 7 is the first word after the seven slots, where the colour
// stands.
std::vector<pcode_case> layout_cases() {
  // Colour values are looked up in the table, so a case checks that the right colour is placed and
  // not what its number is.
  const int32_t red = colour("RED"), blue = colour("BLUE");
  // Some lists carry counts or end marks. A call holds the subroutine number and then the distance
  // to the closing 201: with two number arguments that is 1 + 5 + 5 = 11, with none it is 1. A
  // curve puts 111 before each coordinate pair and 999 at the end, and a last number without a
  // partner is dropped. An END line is 23 words long whatever its type, the words after the type
  // being zero.
  return {
      {"blank", {}, "", {0}, ""},
      {"comment", {}, "! a note", {0}, ""},
      {"aline_arrow", {}, "aline 1 2 arrow both", cat({{1}, num(1), num(2), {3}}), ""},
      {"aline_plain", {}, "aline 1 2", cat({{1}, num(1), num(2), {0}}), ""},
      {"amove", {}, "amove 2 2", cat({{2}, num(2), num(2)}), ""},
      {"amove_extra_ignored", {}, "amove 1 2 3", cat({{2}, num(1), num(2)}), ""},
      {"arc", {}, "arc 1 0 90", cat({{3}, num(1), num(0), num(90)}), ""},
      {"arcto", {}, "arcto 1 2 3 4 0.5", cat({{4}, num(1), num(2), num(3), num(4), num(0.5)}), ""},
      {"begin_path", {}, "begin path stroke fill red", cat({{5, 1}, {1, 2, 0}, constant(red)}), ""},
      {"begin_box",
       {},
       "begin box add 0.2 fill blue name b1",
       cat({{5, 2}, {6, 10, 0, 10, 0, 0}, num(0.2), constant(blue), str("B1")}),
       ""},
      {"begin_scale", {}, "begin scale 2 3", cat({{5, 3}, num(2), num(3)}), ""},
      {"begin_rotate", {}, "begin rotate 30", cat({{5, 4}, num(30)}), ""},
      {"begin_rot", {}, "begin rot 30", cat({{5, 4}, num(30)}), ""},
      {"begin_translate", {}, "begin tran 1 2", cat({{5, 5}, num(1), num(2)}), ""},
      {"begin_if", {}, "begin if", {5, 6}, ""},
      {"begin_sub",
       {},
       "begin sub",
       {5, 7},
       echoed(1, "begin sub", {"Not a valid begin option\n"})},
      {"begin_name", {}, "begin name fred", cat({{5, 8}, str("FRED")}), ""},
      {"begin_text", {}, "begin text width 5", cat({{5, 9, 2, 0}, num(5), {0}}), ""},
      {"begin_graph", {}, "begin graph", {5, 10, 0}, ""},
      {"begin_xaxis", {}, "begin xaxis", {5, 11, 0}, ""},
      {"begin_y2axis", {}, "begin y2axis", {5, 14, 0}, ""},
      {"begin_curve", {}, "begin curve", {5, 15}, ""},
      {"begin_key", {}, "begin key", {5, 16, 0}, ""},
      {"begin_origin", {}, "begin origin", {5, 17}, ""},
      {"begin_table", {}, "begin table", {5, 18, 0}, ""},
      {"begin_clip", {}, "begin clip", {5, 19}, ""},
      {"begin_until", {}, "begin until", {5, 20}, ""},
      {"bezier",
       {},
       "bezier 1 2 3 4 5 6",
       cat({{6}, num(1), num(2), num(3), num(4), num(5), num(6)}),
       ""},
      {"box_fill_red",
       {},
       "box 2 1 fill red",
       cat({{7}, num(2), num(1), {0, 0, 5, 0, 0, 0, 0}, constant(red)}),
       ""},
      {"box_just_nostroke_name",
       {},
       "box 2 1 just bc nostroke name b",
       cat({{7}, num(2), num(1), {0x10, 1, 0, 4, 0, 0, 0}, str("B")}),
       ""},
      {"box_noborder",
       {},
       "box 1 1 noborder justify tr",
       cat({{7}, num(1), num(1), {0x22, 1, 0, 0, 0, 0, 0}}),
       ""},
      {"circle_fill",
       {},
       "circle 1 fill red",
       cat({{8}, num(1), {0, 0, 3, 0, 0}, constant(red)}),
       ""},
      {"closepath", {}, "closepath", {9}, ""},
      {"closepath_operand", {}, "closepath 1", cat({{9}, num(1)}), ""},
      {"curve",
       {},
       "curve 1 2 3 4",
       cat({{10, 111}, num(1), num(2), {111}, num(3), num(4), {999}}),
       ""},
      {"curve_odd", {}, "curve 1 2 3", cat({{10, 111}, num(1), num(2), {999}}), ""},
      {"define_marker", {}, "define marker m1 msub", {11}, ""},
      {"dfont", {}, "dfont Times Roman", cat({{12}, text("dfont Times Roman")}), ""},
      {"else", {}, "else", {13}, ""},
      {"end_if", {}, "end if", cat({{14, 6}, zeros(21)}), ""},
      {"end_rot", {}, "end rot", cat({{14, 4}, zeros(21)}), ""},
      {"fclose", {}, "fclose 1", cat({{15}, num(1)}), ""},
      {"fill", {}, "fill", {16}, ""},
      {"fopen_write", {}, "fopen \"out.txt\" ch write", cat({{17}, str("out.txt"), {0, 1}}), ""},
      {"fopen_read", {}, "fopen f ch read", cat({{17}, str("F"), {0, 0}}), ""},
      {"for_step", {}, "for i = 1 to 10 step 2", cat({{18, 0}, num(1), num(10), {1}, num(2)}), ""},
      {"for_joined", {}, "for i=1 to 3", cat({{18, 0}, num(1), num(3), {0}}), ""},
      {"goto",
       {},
       "goto 10",
       {19},
       echoed(1, "goto 10", {"Goto IS NOT implemented, being kept or a future release.\n"})},
      {"gsave", {}, "gsave", {20}, ""},
      {"icon", {}, "icon 1 2", cat({{21}, num(1), num(2)}), ""},
      {"if_then", {}, "if x then", cat({{22}, var(0)}), ""},
      {"include",
       {},
       "include part.vux",
       {23},
       echoed(1, "include part.vux", {"Unable to open input file {PART.VUX} \n"})},
      {"input", {}, "input a -> b", cat({{24}, str("A"), {1}, str("B")}), ""},
      {"join", {}, "join a.tc <-> b.bc", cat({{25}, str("A.TC"), {3}, str("B.BC")}), ""},
      {"join_plain", {}, "join a - b", cat({{25}, str("A"), {4}, str("B")}), ""},
      {"marker_sized", {}, "marker fcircle 0.3", cat({{26}, constant(3), num(0.3)}), ""},
      {"marker_unsized", {}, "marker dot", cat({{26}, constant(1), {0}}), ""},
      {"marker_last_of_two", {}, "marker diamondz", cat({{26}, constant(27), {0}}), ""},
      {"move", {}, "move fred", cat({{27}, str("FRED")}), ""},
      {"narc", {}, "narc 1 0 90", cat({{28}, num(1), num(0), num(90)}), ""},
      {"newpath", {}, "newpath", {29}, ""},
      {"next", {}, "next", {30}, ""},
      {"next_variable", {"i = 1"}, "next i", cat({{30}, var(0)}), ""},
      {"pie",
       {},
       "pie 1 0 90 fill blue",
       cat({{31}, num(1), num(0), num(90), {1}, constant(blue)}),
       ""},
      {"print",
       {},
       "print 1 2 3 4 5 6",
       cat({{32}, num(1), num(2), num(3), num(4), num(5), num(6)}),
       ""},
      {"rbezier",
       {},
       "rbezier 1 2 3 4 5 6",
       cat({{33}, num(1), num(2), num(3), num(4), num(5), num(6)}),
       ""},
      {"region",
       {},
       "region",
       {34},
       echoed(1, "region", {"Region IS NOT implemented, complain to your local MP   \n"})},
      {"reverse", {}, "reverse", {35}, ""},
      {"rline", {}, "rline 1 2 arrow start", cat({{36}, num(1), num(2), {1}}), ""},
      {"rline_end", {}, "rline 1 2 arrow end", cat({{36}, num(1), num(2), {2}}), ""},
      {"rmove", {}, "rmove 1 2", cat({{37}, num(1), num(2)}), ""},
      {"rotate", {}, "rotate 30", cat({{38}, num(30)}), ""},
      {"rot", {}, "rot 30", cat({{38}, num(30)}), ""},
      {"save", {}, "save p1", cat({{39}, str("P1")}), ""},
      {"scale", {}, "scale 2 2", cat({{40}, num(2), num(2)}), ""},
      {"set_hei_color",
       {},
       "set hei 0.5 color blue",
       cat({{41, 501}, num(0.5), {504}, constant(blue)}),
       ""},
      {"set_words",
       {},
       "set just bc join round cap square lwidth 0.1",
       cat({{41, 503, 0x10, 508, 1, 509, 2, 507}, num(0.1)}),
       ""},
      {"set_dashes",
       {},
       "set lstyle 2 dash 3 ldist 0.2 dashlen 0.3 fontlwidth 0.01",
       cat({{41, 506}, num(2), {506}, num(3), {505}, num(0.2), {505}, num(0.3), {510}, num(0.01)}),
       ""},
      {"set_font_fallback", {}, "set font rm", {41, 502, 8, 1}, ""},
      {"set_join_mitre_cap_butt", {}, "set join mitre cap butt", {41, 508, 0, 509, 0}, ""},
      {"size", {}, "size 10 8", cat({{42}, num(10), num(8), {0}}), ""},
      {"size_box", {}, "size 10 8 box", cat({{42}, num(10), num(8), {1}}), ""},
      {"stroke", {}, "stroke", {43}, ""},
      {"sub", {}, "sub draw_it a b", {44, 1}, ""},
      {"text", {}, "text Result", cat({{45}, text("Result")}), ""},
      {"text_blanks", {}, "text   hello", cat({{45}, text("  hello")}), ""},
      {"text_empty", {}, "text", {45, 0}, ""},
      {"text_case_kept",
       {},
       "  Text Mixed Case! not a comment",
       cat({{45}, text("Mixed Case! not a comment")}),
       ""},
      {"translate", {}, "translate 1 2", cat({{46}, num(1), num(2)}), ""},
      {"tran", {}, "tran 1 2", cat({{46}, num(1), num(2)}), ""},
      {"until", {}, "until 1", cat({{47}, num(1)}), ""},
      {"while",
       {},
       "while",
       {48},
       echoed(1, "while", {"While IS NOT implemented, complain to your local MP   \n"})},
      {"write", {}, "write 1 \"a\"", cat({{49, 49, 1}, num(1), {49, 2}, str("a")}), ""},
      {"return", {}, "return 5", cat({{50}, num(5)}), ""},
      {"assign_spaced", {}, "x = 1", cat({{51, 0}, num(1)}), ""},
      {"assign_joined", {}, "x=1", cat({{51, 0}, num(1)}), ""},
      {"assign_string", {}, "a$ = \"hi\"", cat({{51, 0}, str("hi")}), ""},
      {"call",
       {"sub draw_it a b", "end sub"},
       "call draw_it 1 2",
       cat({{52, 1, 11}, num(1), num(2), {201}}),
       ""},
      {"at_call",
       {"sub draw_it a b", "end sub"},
       "@draw_it 1 2",
       cat({{52, 1, 11}, num(1), num(2), {201}}),
       ""},
      {"call_no_arguments", {"sub draw_it", "end sub"}, "call draw_it", {52, 1, 1, 201}, ""},
      {"at_no_arguments", {"sub draw_it", "end sub"}, "@draw_it", {52, 1, 1, 201}, ""},
      {"grestore", {}, "grestore", {54}, ""},
      {"postscript", {}, "postscript fig.eps 5 5", cat({{55}, str("FIG.EPS"), num(5), num(5)}), ""},
      {"draw", {}, "draw fred", cat({{56}, str("FRED")}), ""},
      {"plotter", {}, "plotter fonts", {57}, ""},
      {"bigfile", {}, "bigfile data.dat", cat({{58}, str("DATA.DAT")}), ""},
      {"textdef", {}, "textdef \\def\\x{y}", cat({{59}, text("\\def\\x{y}")}), ""},
      {"defmarker", {}, "defmarker mymark texsy 3 1.0 -0.25 -0.24", {60}, ""},
      {"fread", {}, "fread ch a b$", {61, 49, 0, 1, 49, 1, 1, 49, 2, 2}, ""},
      {"freadln", {}, "freadln ch x", {62, 49, 0, 1, 49, 1, 1}, ""},
      {"fwrite",
       {"fopen f ch write"},
       "fwrite ch 1",
       cat({{63, 49, 1}, var(0), {49, 1}, num(1)}),
       ""},
      {"fwriteln",
       {"fopen f ch write"},
       "fwriteln ch \"x\"",
       cat({{64, 49, 1}, var(0), {49, 2}, str("x")}),
       ""},
      // Text blocks.
      {"graph_line", {"begin graph"}, "xaxis min 0", cat({{5, 10}, text("xaxis min 0")}), ""},
      {"graph_end_key_is_text", {"begin graph"}, "end key", cat({{5, 10}, text("end key")}), ""},
      {"graph_end", {"begin graph"}, "end graph", {5, 0}, ""},
      {"graph_line_after_end",
       {"begin graph", "end graph"},
       "amove 1 2",
       cat({{2}, num(1), num(2)}),
       ""},
      {"axis_end_by_alias", {"begin x2axis"}, "  END  X2AXIS", {5, 0}, ""},
      {"table_keeps_case",
       {"begin table"},
       "  Left\tRight",
       cat({{5, 18}, text("  Left\tRight")}),
       ""},
      {"text_block_end", {"begin text"}, "end text", {5, 0}, ""},
      {"key_line_unknown_verb", {"begin key"}, "frob $x", cat({{5, 16}, text("frob $x")}), ""},
  };
}

class Layout : public Compiler, public testing::WithParamInterface<pcode_case> {};

TEST_P(Layout, CompilesToTheWords) {
  // The lines in before must compile silently. Taking their output here also clears the capture,
  // so the messages compared below belong to the tested line alone.
  const pcode_case& c = GetParam();
  for (const std::string& line : c.before) compile(line);
  EXPECT_EQ(output(), "") << "the lines before the case report nothing";
  words got = compile(c.line);
  // Taken first: a failure report would land in the captured output.
  std::string messages = output();
  EXPECT_EQ(got, c.expected);
  EXPECT_EQ(messages, c.messages);
}

// The compiled line fits its command's operand shape: every slot valid, and
// the walk through the shape takes exactly the line's words.
TEST_P(Layout, DecodesCleanlyUnderItsShape) {
  // A second check, independent of the written-out words: an expected list copied from a wrong
  // layout would pass the comparison above but fail to decode here.
  const pcode_case& c = GetParam();
  for (const std::string& line : c.before) compile(line);
  words got = compile(c.line);
  pcode_decoding d = pcode_decode(got.data(), static_cast<int>(got.size()));
  EXPECT_TRUE(d.clean()) << d.problem << "\n" << d.listing;
}

// The table is built while gtest registers its tests, before any SetUp has run, so layout_cases()
// may not rely on state that the fixture prepares.
INSTANTIATE_TEST_SUITE_P(Lines, Layout, testing::ValuesIn(layout_cases()),
                         [](const testing::TestParamInfo<pcode_case>& test) {
                           return test.param.name;
                         });

TEST_F(Compiler, CompiledLinesListByName) {
  // The names x and y are used without being assigned first. They compile as variables and no
  // message follows, which the empty output confirms.
  words box = compile("box x+1 2*y just cc fill red name \"b\"");
  words set = compile("set lwidth -0.1 color cvtrgb(1,0,x)");
  EXPECT_EQ(output(), "");
  // The left column is the word offset in the line. The seven qualifier slots start at 17, so the
  // first operand stands at 17 + 7 = 24. The colour takes two words, which puts the name at 26,
  // and its four words end the line at 30.
  EXPECT_EQ(pcode_listing(box.data(), static_cast<int>(box.size())),
            "BOX (7), 30 words\n"
            "   1  x [X 1 +]\n"
            "   9  y [2 Y *]\n"
            "  17  qualifiers: JUSTIFY CC 0x11, FILL at 24, NAME at 26\n"
            "  24  FILL colour RED\n"
            "  26  NAME string [\"b\"]\n");
  EXPECT_EQ(pcode_listing(set.data(), static_cast<int>(set.size())),
            "SET (41), 26 words\n"
            "   1  set LWIDTH\n"
            "   2  LWIDTH number [0.1 u-]\n"
            "   8  set COLOR\n"
            "   9  COLOR colour [(1) (0) (X) CVTRGB]\n");
}

// A new command code fails here until layout_cases() has a line for it. The first words of the
// expected lists are the only evidence used; nothing is compiled.
TEST(LayoutCoverage, EveryCommandCodeIsCompiledByACase) {
  std::vector<bool> seen(command_count, false);
  for (const pcode_case& c : layout_cases()) seen[static_cast<size_t>(c.expected[0])] = true;
  seen[cmd_bang] = true;  // the tokenizer ends a line at "!": see BangVerb
  for (int code = 0; code < command_count; ++code)
    EXPECT_TRUE(seen[static_cast<size_t>(code)]) << code;
}

// Every line cut short is decoded from its own words only: each cut is an
// allocation of its own, so the sanitizer sees any read past it.
TEST(LayoutCuts, DecodeWithinTheirWords) {
  for (const pcode_case& c : layout_cases()) {
    // The loop includes n equal to the full size. Only the empty cut must be faulty; a shorter
    // line may still happen to fit its command's shape, so the other cuts are only decoded for
    // their memory accesses.
    for (size_t n = 0; n <= c.expected.size(); ++n) {
      std::vector<int32_t> cut(c.expected.begin(),
                               c.expected.begin() + static_cast<std::ptrdiff_t>(n));
      pcode_decoding d = pcode_decode(cut.data(), static_cast<int>(n));
      if (n == 0) {
        EXPECT_FALSE(d.clean()) << c.name;
      }
    }
  }
}

// Tokens count from 1, so the verb goes in tokens[1] and count is 1. Building the list by hand is
// the way to reach this verb, as the tokenizer never delivers it.
TEST_F(Compiler, BangVerbFromAHandMadeTokenList) {
  token_list tokens;
  tokens.tokens[1] = "!";
  tokens.count = 1;
  words pcode;
  EXPECT_EQ(pass(1, "!", tokens, pcode), 1);
  EXPECT_EQ(pcode, words{cmd_bang});
}

// ---- Compile messages ----

TEST_F(Compiler, UnknownVerbGivesTheEmptyLine) {
  // The single word 0 is also what a blank line compiles to, so a line with an unknown verb still
  // fills its slot.
  EXPECT_EQ(compile("frob 1 2"), words{0});
  EXPECT_EQ(output(), "=== frob 1 2\n1: Unrecognised command verb {FROB}   0 \n");
}

TEST_F(Compiler, SpacedAssignmentCompilesTheFirstTermOnly) {
  // The expression ends at the first blank. The tokens are x, =, 1, + and 2, so the value is 1 and
  // the rest is reported, not added.
  EXPECT_EQ(compile("x = 1 + 2"), cat({{51, 0}, num(1)}));
  EXPECT_EQ(output(), "=== x = 1 + 2\n1: Remove spaces from expression \n");
}

TEST_F(Compiler, JoinedAssignmentWithASpaceIsReported) {
  // Here the assignment is one token, "x=1", with "+2" left over. The value is again 1, but this
  // path has a message of its own.
  EXPECT_EQ(compile("x=1 +2"), cat({{51, 0}, num(1)}));
  EXPECT_EQ(output(), "=== x=1 +2\n1: No spaces in expressions\n");
}

TEST_F(Compiler, StrictCommandsReportTheFirstLeftOverToken) {
  // The first line is silent: amove ignores extra operands, while the three commands after it do
  // not. rmove names 3, the first token left over, and not 4. The reports start at slot 2 because
  // amove took slot 1.
  compile("amove 1 2 3");
  EXPECT_EQ(compile("rmove 1 2 3 4"), cat({{37}, num(1), num(2)}));
  compile("gsave now");
  compile("if 1 then x");
  EXPECT_EQ(output(),
            "=== rmove 1 2 3 4\n2: Unexpected text on end of command {3}\n"
            "=== gsave now\n3: Unexpected text on end of command {NOW}\n"
            "=== if 1 then x\n4: Unexpected text on end of command {X}\n");
}

TEST_F(Compiler, MissingCoordinatesAreReportedBeforeTheEmptyExpression) {
  // Only the verb word is compared, since the test is about the messages: the missing y is named
  // first, and the empty expression compiled in its place is reported afterwards.
  words got = compile("amove 1");
  EXPECT_EQ(got[0], cmd_amove);
  std::string out = output();
  EXPECT_EQ(out.find("=== amove 1\n1: Expecting y expression on end of line\n"), 0u) << out;
  EXPECT_NE(out.find("1: Zero length expression\n"), std::string::npos) << out;
}

TEST_F(Compiler, TwoFillsAreReportedOnceAndTheSlotPointsAtTheSecond) {
  // Both colours are written, at words 7 and 9 of the qualifier part. The fill slot is word 2, so
  // its value 7 leads to 2 + 7 = 9, the second colour. The first one stays in the line but nothing
  // points at it.
  words got = compile("box 1 1 fill red fill blue");
  EXPECT_EQ(got, cat({{7},
                      num(1),
                      num(1),
                      {0, 0, 7, 0, 0, 0, 0},
                      constant(colour("RED")),
                      constant(colour("BLUE"))}));
  EXPECT_EQ(output(),
            "=== box 1 1 fill red fill blue\n1: Duplicate or illegal combination of qualifiers \n");
}

TEST_F(Compiler, UnknownQualifierListsTheTableAndStops) {
  // Nothing after the unknown word is compiled, so "fill red" leaves no trace and all seven slots
  // stay zero. The 4 in the message is the position of FROB among the tokens.
  words got = compile("box 1 1 frob fill red");
  EXPECT_EQ(got, cat({{7}, num(1), num(1), zeros(7)}));
  EXPECT_EQ(output(),
            "=== box 1 1 frob fill red\n"
            "1: Found {FROB} (4) expecting one of: \n"
            "1: \t\tJUSTIFY \n1: \t\tJUST \n1: \t\tNOSTROKE \n1: \t\tNOBORDER \n"
            "1: \t\tNOBOX \n1: \t\tFILL \n1: \t\tNAME \n");
}

TEST_F(Compiler, SetColorWithoutANameListsTheColoursAndWritesZero) {
  // The operand is still written, as a constant 0, so the line keeps a complete shape. The text is
  // compared only up to RED, which keeps the test free of the rest of the colour table.
  EXPECT_EQ(compile("set color"), words({41, 504, 8, 0}));
  std::string out = output();
  EXPECT_EQ(out.substr(0, out.find("RED")),
            "=== set color\n1: Found {} expecting one of: \n1: \t\tCLEAR, BLACK, WHITE, \n\t\t1: ");
}

TEST_F(Compiler, UnknownBlockTypeIsListed) {
  // The block type is 0, the same two words that the closing line of a text block gives.
  EXPECT_EQ(compile("begin frob"), words({5, 0}));
  std::string out = output();
  EXPECT_EQ(
      out.find("=== begin frob\n1: Found {FROB} expecting one of: \n1: \t\tPATH, BOX, SCALE, \n"),
      0u)
      << out;
  // 22 names: the last line holds one and is ended.
  EXPECT_NE(out.find("\t\t1: UNTIL, \n"), std::string::npos) << out;
}

TEST_F(Compiler, EndWithoutTypeIsReported) {
  // The line has the usual 23 words of an END line; the type word is simply zero like the rest.
  EXPECT_EQ(compile("end"), cat({{14}, zeros(22)}));
  EXPECT_EQ(output(), "=== end\n1: Type of END missing, e.g. end if, end sub\n");
}

TEST_F(Compiler, ExpectedWordsAreReportedWithTheirNumber) {
  // The number at the end of each message is the token position where the word was expected. In
  // "for i = 1 upto 3" the tokens before it are for, i, = and 1, so it is 5. Past the end of the
  // line the found word is empty, as in "if 1".
  compile("define frob m s");
  compile("plotter x");
  compile("if 1");
  compile("fopen f ch frob");
  compile("for i = 1 upto 3");
  EXPECT_EQ(output(),
            "=== define frob m s\n1: Expecting {MARKER} found {FROB} 2 \n"
            "=== plotter x\n2: Expecting {FONTS} found {X} 2 \n"
            "=== if 1\n3: Expecting {THEN} found {} 3 \n"
            "=== fopen f ch frob\n4: Expecting {READ} found {FROB} 4 \n"
            "=== for i = 1 upto 3\n5: Expecting {TO} found {UPTO} 5 \n");
}

TEST_F(Compiler, SubInsideASubIsRefused) {
  EXPECT_EQ(compile("sub one"), words({44, 1}));
  // The refused line has the verb word alone, without a subroutine number. Its message has no line
  // end, so only the echo is printed and the text waits in msg.pending, where the test reads it.
  EXPECT_EQ(compile("sub two"), words({44}));
  EXPECT_EQ(output(), "=== sub two\n");
  EXPECT_EQ(msg.pending, "2: Cannot define a subroutine within a sub ");
  EXPECT_EQ(sub_count(), 1);
}

TEST_F(Compiler, EndOfFileInsideAGraphBlock) {
  compile("begin graph");
  compile("xaxis min 0");
  // Inside a graph block this is ordinary text and does not close the block, so pass_end() still
  // finds the block open and reports it on slot 1, where it began.
  compile("end key");
  pass_end();
  EXPECT_EQ(output(), "=== begin graph\n1: END OF FILE while in block type 10 \n");
  EXPECT_EQ(compiler.text_block, 0);
  pass_end();  // closed: nothing more
  EXPECT_EQ(compile("amove 1 1")[0], cmd_amove);
}

// Blocks and loops are closed by kind and not strictly from the top. "end box" takes the name
// block although the scale block was opened later, and "next" takes the until and leaves the for.
// What remains is the if, the for and the scale, reported on slots 2, 4 and 7. Ending the
// subroutine does not close the if inside it.
TEST_F(Compiler, EndOfFileReportsWhatIsOpenOnTheLinesThatOpenedIt) {
  compile("sub f a");
  compile("if a then");
  compile("end sub");
  compile("for i = 1 to 2");
  compile("until 0");
  compile("begin name n");
  compile("begin scale 2 2");
  compile("end box");  // ends the name block: a box level whichever way it began
  compile("next");     // ends the innermost loop, the until
  compile("amove 1 1");
  pass_end();
  EXPECT_EQ(output(),
            "=== if a then\n2: END OF FILE while in IF, END IF missing \n"
            "=== for i = 1 to 2\n4: END OF FILE while in FOR loop, NEXT missing \n"
            "=== begin scale 2 2\n7: END OF FILE while in block type 3 \n");
  // The reports point at earlier lines, but the current line is back at the last one compiled when
  // pass_end() returns.
  EXPECT_EQ(msg_current_line(), 10);
  EXPECT_TRUE(compiler.open.empty());
  pass_end();
  EXPECT_EQ(output(), "");
}

TEST_F(Compiler, EndOfFileInsideASubroutineReportsAndClosesIt) {
  // pass_end() has to do more than report: it must end the subroutine and drop its parameters.
  // Otherwise x would still resolve to the parameter, and "sub g" would be refused as nested.
  compile("sub f x");
  pass_end();
  EXPECT_EQ(output(), "=== sub f x\n1: END OF FILE while in SUB {F}, END SUB missing \n");
  EXPECT_FALSE(compiler.in_subroutine);
  // X is no parameter any more: the name is a global.
  EXPECT_EQ(compile("x = 1"), cat({{51, 0}, num(1)}));
  EXPECT_EQ(compile("sub g")[0], cmd_sub);
  EXPECT_EQ(output(), "");
}

// The counterpart of the open graph block: after a matching "end graph" there is nothing left to
// report.
TEST_F(Compiler, EndOfFileOutsideABlockSaysNothing) {
  compile("begin graph");
  compile("end graph");
  pass_end();
  EXPECT_EQ(output(), "");
}

TEST_F(Compiler, NotImplementedCommandsReport) {
  compile("goto 1");
  compile("region");
  compile("while");
  EXPECT_EQ(output(),
            "=== goto 1\n1: Goto IS NOT implemented, being kept or a future release.\n"
            "=== region\n2: Region IS NOT implemented, complain to your local MP   \n"
            "=== while\n3: While IS NOT implemented, complain to your local MP   \n");
}

TEST_F(Compiler, MessagesCarryTheSlotNumber) {
  token_list tokens;
  tokens.tokens[1] = "FROB";
  tokens.count = 1;
  words pcode;
  // Fills seven slots so that the echo for slot 7 has a text. The slot comes from the argument
  // given to pass() and not from the number of calls, as this is the first line compiled.
  echo_lines.assign(7, "frob");
  pass(7, "frob", tokens, pcode);
  EXPECT_EQ(msg.line, 7);
  EXPECT_EQ(output(), "=== frob\n7: Unrecognised command verb {FROB}   0 \n");
}

// ---- Qualifier kinds no command table uses ----

constexpr keyword test_qualifiers[] = {
    {"AT", kind_two_numbers, 1, 0}, {"POINT", kind_two_numbers, 1, 0},
    {"MARK", kind_marker, 3, 0},    {"SIZE", kind_number2, 4, 0},
    {"TITLE", kind_string, 5, 0},   {"SHADE", kind_colour2, 6, 0},
    {"FLAG", kind_value, 7, 9},     {"ENDS", kind_arrow, 8, 0},
};

// Splits a list of qualifiers without a command in front, so the first qualifier is token 1 and
// the tests start tok there. Command mode is set before each split, as in compile().
token_list qualifier_tokens(std::string line) {
  token_list t;
  token_mode_command();
  token_split(line, t);
  return t;
}

TEST_F(Compiler, QualifierKindsFillTheirSlots) {
  token_list t = qualifier_tokens("at 1 2 mark dot size 3 title t shade 0.5 flag ends both");
  int tok = 1;
  // The word 99 stands for code already written. pass_qualifiers() must append after it, and
  // because a slot holds a distance and not an absolute position, the word in front does not
  // disturb the result.
  words w = {99};
  pass_qualifiers(test_qualifiers, t, tok, w);
  // tok ends one past the last token, which shows that every qualifier and operand was consumed.
  EXPECT_EQ(tok, t.count + 1);
  words grey;
  int pos = 0, type = 1;
  polish("cvtgrey(0.5)", grey, pos, type);
  // pos counts the words polish() wrote, and the vector is cut to that length before it is
  // compared.
  grey.resize(static_cast<size_t>(pos));
  // Slots at 1..8; operands from 9: AT's two at 9 and 14, MARK 19, SIZE 21, TITLE 26, SHADE 30.
  EXPECT_EQ(w, cat({{99, 8, 12, 16, 17, 21, 24, 9, 3},
                    num(1),
                    num(2),
                    constant(1),
                    num(3),
                    str("T"),
                    grey}));
  EXPECT_EQ(output(), "");
}

TEST_F(Compiler, QualifierBlockCoversASlotBeyondTheEntryCount) {
  // One entry that fills slot 3. The block must reach the highest slot as well as the number of
  // entries, so it has three words here. A box shows the other side: its name is in slot 4, but
  // seven entries give seven words.
  constexpr keyword sparse[] = {{"FAR", kind_value, 3, 1}};
  token_list t = qualifier_tokens("far");
  int tok = 1;
  words w;
  pass_qualifiers(sparse, t, tok, w);
  EXPECT_EQ(w, words({0, 0, 1}));
}

TEST_F(Compiler, DuplicateNumberQualifiersRunOnWithoutALineEnd) {
  token_list t = qualifier_tokens("at 1 2 at 3 4");
  int tok = 1;
  words w;
  pass_qualifiers(test_qualifiers, t, tok, w);
  EXPECT_EQ(output(), "");
  // A two-number qualifier fills two slots, and each of them reports the duplicate. These messages
  // have no line end, so they join in msg.pending and nothing is printed.
  EXPECT_EQ(msg.pending,
            "0: Duplicate or illegal combination of qualifiers Duplicate or illegal combination of "
            "qualifiers ");
  // The block has 8 words and a pair of numbers takes 10, so the second pair starts at 18. Slot 1
  // is word 0 and holds 18. Slot 2 is word 1 and holds 22, which leads to 23, the second number of
  // that pair.
  EXPECT_EQ(w[0], 8 + 10);  // both slots point at the second pair
  EXPECT_EQ(w[1], 12 + 10);
}

TEST_F(Compiler, DuplicateFlagAndMarkerQualifiersAreReportedArrowsAreNot) {
  // Three kinds of repeat in one line, but only two messages: one for the flag and one for the
  // marker. The repeated arrow passes in silence.
  token_list t = qualifier_tokens("flag flag mark dot mark dot ends start ends end");
  int tok = 1;
  words w;
  pass_qualifiers(test_qualifiers, t, tok, w);
  EXPECT_EQ(output(),
            "0: Duplicate or illegal combination of qualifiers \n"
            "0: Duplicate or illegal combination of qualifiers \n");
  EXPECT_EQ(w[6], 9);
  // START is 1 and END is 2. The values replace each other and are not combined, as 3 would mean
  // both ends.
  EXPECT_EQ(w[7], 2);  // the arrow word takes the last value
}

TEST_F(Compiler, DuplicateStringQualifierShowsTheSlot) {
  // The name slot of a box is 4, which the message shows before a hexadecimal value. Only the text
  // up to "0x" is compared, so the test does not depend on that value.
  compile("box 1 1 name a name b");
  std::string out = output();
  std::string head =
      "=== box 1 1 name a name b\n1: Duplicate or illegal combination of qualifiers 4 0x";
  EXPECT_EQ(out.substr(0, head.size()), head) << out;
}

TEST_F(Compiler, DebugBitTracesQualifiersAndSet) {
  // The bit must be set before the lines are compiled, because the traces are printed during
  // compilation. The output is searched and not compared as a whole, since the same bit also lists
  // tokens and words.
  settings.debug_flags = debug_pass;
  compile("box 1 1 just bc");
  compile("set hei 1");
  compile("begin text width 2");
  std::string out = output();
  EXPECT_NE(
      out.find("1: The number of flags 7 first token {JUST} 4 \n1: setting justify flag 16 \n"),
      std::string::npos)
      << out;
  EXPECT_NE(out.find("2:  set ntok= 3  curtok= 2 \n"), std::string::npos) << out;
  EXPECT_NE(out.find("3: The number of flags 2 first token {WIDTH} 3 \n3: val Returned,  curtok=5 "
                     "prest=9 type 1 \n"),
            std::string::npos)
      << out;
}

// ---- Subroutines ----

TEST_F(Compiler, SubAndEndSubRecordTheRangeAndTheParameters) {
  // Takes slot 1 so that the recorded range starts at 2. A range that wrongly counted from the
  // subroutine line itself would show up below.
  compile("amove 0 0");
  EXPECT_EQ(compile("sub draw_it a b$"), words({44, 1}));
  EXPECT_EQ(compiler.in_subroutine, 1);
  // Parameters are numbered from 200, apart from the globals that start at 0. The same name
  // therefore compiles to var(200) inside the subroutine and to var(0) after it.
  EXPECT_EQ(var_find("A").index, 200);
  EXPECT_EQ(compile("aline a 1"), cat({{1}, var(200), num(1), {0}}));
  EXPECT_EQ(compile("end sub"), cat({{14, 7}, zeros(21)}));
  EXPECT_EQ(compiler.in_subroutine, 0);
  const sub_record* r = sub_get(1);
  ASSERT_NE(r, nullptr);
  EXPECT_STREQ(r->name, "DRAW_IT");
  EXPECT_EQ(r->np, 2);
  // Parameter types are stored from index 1: 1 for a number and 2 for a name ending in $.
  EXPECT_EQ(r->types[1], 1);
  EXPECT_EQ(r->types[2], 2);
  // The range is kept in slots, from the SUB line to the END SUB line: slots 2 to 4 here.
  EXPECT_EQ(r->start, 2);
  EXPECT_EQ(r->end, 4);
  // After END SUB the parameter names are gone: A is a new global.
  EXPECT_EQ(compile("aline a 1"), cat({{1}, var(0), num(1), {0}}));
  EXPECT_EQ(output(), "");
}

// The stray "end sub" stands at slot 4. If it were recorded, the end of the finished subroutine
// would move from 2 to 4 and take in the amove that lies outside it.
TEST_F(Compiler, EndSubWithoutAnOpenSubLeavesTheLastRangeAlone) {
  compile("sub one");
  compile("end sub");
  compile("amove 1 1");
  compile("end sub");
  ASSERT_NE(sub_get(1), nullptr);
  EXPECT_EQ(sub_get(1)->start, 1);
  EXPECT_EQ(sub_get(1)->end, 2);
}

// ---- Compile-time actions ----

TEST_F(Compiler, IncludeCallsTheDriverHook) {
  // The hook is called while the line is compiled, with the file name in capitals. With it in
  // place nothing is printed, and the line itself is just the verb word.
  language_hooks.include_open = record_include;
  EXPECT_EQ(compile("include part.vux"), words{23});
  EXPECT_EQ(included, std::vector<std::string>{"PART.VUX"});
  EXPECT_EQ(output(), "");
}

TEST_F(Compiler, IncludeWithoutADriverReportsTheFile) {
  compile("include part.vux");
  EXPECT_EQ(output(), "=== include part.vux\n1: Unable to open input file {PART.VUX} \n");
}

TEST_F(Compiler, DefmarkerAddsACentredFontMarkerThatWinsOverTheBuiltIn) {
  compile("defmarker fcircle texsy 3 1.5 -0.25 -0.24");
  // The new marker is added after the 41 built-in ones, so its number is 42.
  ASSERT_EQ(markers.fonts.size(), 42u);
  // This reference points into the table, so it must not be used after
  // marker_table_keep_builtins() below has removed the entry.
  const font_marker& m = markers.fonts.back();
  EXPECT_EQ(m.name, "FCIRCLE");
  EXPECT_EQ(m.font_name, "TEXSY");
  EXPECT_EQ(m.ch, 3);
  EXPECT_DOUBLE_EQ(m.scale, 1.5);
  EXPECT_DOUBLE_EQ(m.dx, -0.25);
  EXPECT_DOUBLE_EQ(m.dy, -0.24);
  EXPECT_EQ(m.font, -1);
  // The name exists twice now, as built-in 3 and as the new 42, and the later definition is found.
  // Once the table is back to its built-ins, the same line gives 3 again.
  EXPECT_EQ(compile("marker fcircle"), cat({{26}, constant(42), {0}}));
  marker_table_keep_builtins();
  EXPECT_EQ(markers.fonts.size(), 41u);
  EXPECT_EQ(compile("marker fcircle"), cat({{26}, constant(3), {0}}));
}

TEST_F(Compiler, DefineMarkerNamesASubroutineMarker) {
  compile("define marker blob draw_blob");
  // Subroutine markers use negative numbers, so they cannot clash with font markers, which count
  // up from 1. The first one is -1. Only the name of the subroutine is stored; draw_blob is not
  // defined in this test.
  EXPECT_EQ(compile("marker blob 0.2"), cat({{26}, constant(-1), num(0.2)}));
  ASSERT_EQ(markers.subs.size(), 1u);
  EXPECT_EQ(markers.subs[0].sub_name, "DRAW_BLOB");
  marker_table_keep_builtins();
  EXPECT_TRUE(markers.subs.empty());
}

TEST_F(Compiler, MarkerOperandForms) {
  // The four forms of the operand: a number goes through cvtint, a string variable through
  // cvtmarker at run time, a known name becomes a constant, and an unknown name is reported and
  // becomes 0.
  words by_number;
  int pos = 0, type = 1;
  polish("cvtint(3)", by_number, pos, type);
  by_number.resize(static_cast<size_t>(pos));
  EXPECT_EQ(compile("marker 3"), cat({{26}, by_number, {0}}));
  words by_name;
  pos = 0;
  type = 1;
  polish("cvtmarker(m$)", by_name, pos, type);
  by_name.resize(static_cast<size_t>(pos));
  EXPECT_EQ(compile("marker m$ 1"), cat({{26}, by_name, num(1)}));
  EXPECT_EQ(compile("marker frob"), cat({{26}, constant(0), {0}}));
  EXPECT_EQ(output(), "=== marker frob\n3: Invalid marker name {FROB} \n");
}

// The expression block polish compiles text to, expecting type.
words expression_block(const char* text, int type) {
  words w;
  int pos = 0;
  polish(text, w, pos, type);
  w.resize(static_cast<size_t>(pos));
  return w;
}

// The form of the token decides how it is compiled. A number or a parenthesis is taken as a grey
// level, a string variable as a colour name to look up at run time, and a colour function is
// compiled as it stands. The parentheses of "(g)" are kept inside the added call.
TEST_F(Compiler, ColourOperandForms) {
  auto block = [](const char* text) { return expression_block(text, 1); };
  EXPECT_EQ(compile("set color 0.5"), cat({{41, 504}, block("cvtgrey(0.5)")}));
  EXPECT_EQ(compile("set color (g)"), cat({{41, 504}, block("cvtgrey((g))")}));
  EXPECT_EQ(compile("set color c$"), cat({{41, 504}, block("cvtcolor(c$)")}));
  EXPECT_EQ(compile("set color cvtrgb(1,0,0)"), cat({{41, 504}, block("cvtrgb(1,0,0)")}));
  EXPECT_EQ(output(), "");
}

TEST_F(Compiler, FontOperandUsesTheFontTablesWhenInstalled) {
  auto block = [](const char* text) { return expression_block(text, 0); };
  // Without the font tables a name that is an expression still compiles as one.
  EXPECT_EQ(compile("set font f$"), cat({{41, 502}, block("cvtfont(F$)")}));
  language_hooks.cvtfont_compile = [](const std::string& token) {
    return token == "RM" ? font_operand{4, {}} : font_operand{0, "cvtfont(\"x\"+" + token + ")"};
  };
  EXPECT_EQ(compile("set font rm hei 1"), cat({{41, 502, 8, 4, 501}, num(1)}));
  EXPECT_EQ(compile("set font f$"), cat({{41, 502}, block("cvtfont(\"x\"+F$)")}));
}

TEST_F(Compiler, DebugBitListsTokensAndWords) {
  settings.debug_flags = debug_pass;
  compile("amove 1 2");
  std::string out = output();
  EXPECT_EQ(out.find("=== amove 1 2\n1: {AMOVE}5 {1}1 {2}1 \n1: pcode of AMOVE, 11 words\n"), 0u)
      << out;
  // Word 0 is the verb 2, and the next five words are the block for the number 1. The whole line
  // has 1 + 5 + 5 = 11 words, as the heading says.
  EXPECT_NE(out.find("1:     0: 2 1 3 2 0 1072693248\n"), std::string::npos) << out;
}

// ---- Colour texts ----

TEST_F(Compiler, CvtcolorFromNamesGreysAndExpressions) {
  // A number is a grey level from 0 to 1 that fills all three colour bytes: 0.5 of 255 is 127.5,
  // expected as 127 or 7F and not rounded up. Numeric and function colours carry 01 in the top
  // byte, while CLEAR has FF there and needs the cast because it does not fit a positive int32_t.
  EXPECT_EQ(cvtcolor("RED"), colour("RED"));
  EXPECT_EQ(cvtcolor("CLEAR"), static_cast<int32_t>(0xFF000000u));
  EXPECT_EQ(cvtcolor(".5"), 0x017F7F7F);
  EXPECT_EQ(cvtcolor("0.5"), 0x017F7F7F);
  EXPECT_EQ(cvtcolor("(1)"), 0x01FFFFFF);
  EXPECT_EQ(cvtcolor("CVTRGB(1,0,0)"), 0x01FF0000);
  EXPECT_EQ(output(), "");
}

TEST_F(Compiler, CvtcolorOfAnUnknownNameListsTheTable) {
  // No line has been compiled, so the messages carry slot 0 and there is no echo. The names are
  // listed one to a line here, unlike the three to a line of "set color".
  EXPECT_EQ(cvtcolor("MAUVE"), 0);
  std::string out = output();
  EXPECT_EQ(out.find("0: Found {MAUVE} expecting one of: \n0: \t\tCLEAR \n0: \t\tBLACK \n"), 0u)
      << out;
  EXPECT_NE(out.find("0: \t\tRSHADE5 \n"), std::string::npos);
}

// ---- Robustness: every verb with nothing, with junk and with too much ----

TEST_F(Compiler, EveryVerbSurvivesMissingAndStrayOperands) {
  const char* tails[] = {"",
                         " =",
                         " ( ) , $ \"",
                         " 1 2 3 4 5 6 7 8 9 10 11 12 13 14 15 16 17 18 19 20",
                         " fill fill name name just just arrow",
                         " x=",
                         " @ = -> <- <-> -"};
  // Counts the compiled lines next to the fixture's own list, so that the check on msg.line
  // notices a line that leaves another slot number behind.
  int slot = 0;
  // Every verb of the table meets every tail in one running program. Nothing is reset in between,
  // so whatever an earlier line leaves open also acts on the later ones.
  for (const verb_entry& v : verb_table) {
    for (const char* tail : tails) {
      std::string line = std::string(v.name) + tail;
      words got = compile(line);
      ++slot;
      ASSERT_FALSE(got.empty()) << line;
      pcode_decode(got.data(),
                   static_cast<int>(got.size()));  // however faulty, read within its words
      EXPECT_EQ(msg.line, slot);
    }
  }
  // Lines that begin with an operator, break off in the middle or close what is not open.
  // pass_end() then has to cope with whatever the whole run has left open.
  for (const char* line :
       {"=", "@", "x =", "x=", "=1", "@ 1 2", "a = = =", "end sub", "sub", "sub", "end"})
    EXPECT_FALSE(compile(line).empty()) << line;
  pass_end();
}

TEST_F(Compiler, TheDemoScriptCompilesWithoutMessages) {
  for (const char* line : {"! The demo figure: a framed box and a circle on a 12 x 8 cm page.",
                           "size 12 8", "amove 1 1", "box 10 6", "amove 6 4", "circle 2",
                           "size 10 8", "amove 2 2", "box 3 2 fill red", "text Result"})
    compile(line);
  EXPECT_EQ(output(), "");
}

}  // namespace
