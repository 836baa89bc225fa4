// The command compiler: one tokenized source line to its command p-code
// (layout in language/pcode.h), with the few actions that happen at compile
// time (INCLUDE, DEFINE MARKER, DEFMARKER, SUB ... END SUB).
#ifndef VUX_LANGUAGE_PASS_H
#define VUX_LANGUAGE_PASS_H

#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include "language/keywords.h"
#include "language/tokenizer.h"

// An IF, FOR, UNTIL, SUB or BEGIN whose closing line has not come yet.
struct open_construct {
  int32_t code = 0;  // cmd_if, cmd_for, cmd_until, cmd_sub or cmd_begin
  int32_t what = 0;  // the block type of a BEGIN, the slot of a SUB
  int line = 0;      // the line that opened it
};

// Compiler state that lives from line to line while one script is compiled.
struct pass_state {
  int text_block = 0;                // type of the open text block, 0 outside
  bool in_subroutine = false;        // between SUB and END SUB
  int sub_slot = 0;                  // slot of the subroutine being defined
  int sub_line = 0;                  // line number of its SUB line
  std::vector<open_construct> open;  // outermost first
};

extern pass_state compiler;

// Back to the start of a compile: no open block, no open subroutine.
void pass_reset();

// Compiles tokens 1..count of one line (source: the line as written) into
// pcode from word 0 on; pcode ends up exactly as long as the result, which is
// returned (at least 1). Sets the message line (msg_line) to slot; every problem is reported.
int pass(int slot, const std::string& source, token_list& tokens, std::vector<int32_t>& pcode);

// Parses the qualifiers of table from tokens[tok] on into a block appended to
// words (one word per entry, the operands after it); tok ends past the line or
// at an unknown word, which is reported with the table. Slots count from 1.
void pass_qualifiers(keyword_table table, const token_list& tokens, int& tok,
                     std::vector<int32_t>& words);

// After the last line: reports every IF, loop, SUB and BEGIN block still
// open, each on the line that opened it, and closes them; a subroutine still
// open keeps no range.
void pass_end();

// The command code of a verb name (upper case), 0 when it is none.
int32_t verb_code(std::string_view name);

// The verb name of a command code (the full spelling where there are two),
// "Keyword not found" for other codes.
std::string_view verb_name(int32_t code);

// A justification code from its name (reported and 0 when unknown).
int32_t cvtjust(std::string_view name);

// A colour value from a colour text: a CVTRGB expression, a grey level, a
// string expression or a colour name.
int32_t cvtcolor(std::string_view text);

#endif
