/*
 * Walks the compiled lines of a block and evaluates numbers from their tokens. Lines come from
 * program_line, which asks a language hook. A reader calls block_next_line in a loop, each call
 * handing over the current record's text while loading the next record, or passes over the block
 * with skip_block_lines.
 */
#include "language/block_lines.h"

#include <vector>

#include "base/messages.h"
#include "base/settings.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/pcode.h"
#include "language/polish.h"

namespace {

// What a line past the end of the program reads as: the END of its block.
constexpr int32_t end_record[] = {cmd_begin, 0};

const std::string blank_token = " ";

bool is_blank_token(const std::string& token) { return token == blank_token; }

void show_expression_tokens(const token_list& tokens, int ct) {
  for (int i = 1; i <= tokens.count; ++i) msg_printf("{%s} ", tokens[i].c_str());
  msg_printf("**get exp token ct %d  {%s} \n", ct, block_token(tokens, ct).c_str());
}

}  // namespace

const int32_t* program_line(int line, int& plen) {
  plen = 0;
  const int32_t* p = language_hooks.line_pcode(line, plen);
  if (!p) plen = 0;
  return p;
}

bool is_block_end(const int32_t* pcode, int plen) {
  return plen >= 2 && pcode[0] == cmd_begin && pcode[1] == 0;
}

int block_next_line(const int32_t*& pcode, int& plen, int& cp, int& line, std::string& buffer,
                    token_list& tokens) {
  // A fetch leaves cp at 0, so the caller must step it past the header words before calling again;
  // a cp outside 1..plen ends the block like an END record.
  if (cp < 1 || cp > plen || pcode[cp - 1] == 0) {
    --line;
    return 0;
  }
  // The text is taken before pcode moves on, since it belongs to the current record.
  buffer = pcode_get_text(pcode, plen, cp);
  ++line;
  pcode = program_line(line, plen);
  if (!pcode) {
    pcode = end_record;
    plen = 2;
  }
  cp = 0;
  token_mode_command();
  token_split(buffer, tokens);
  return 1;
}

void skip_block_lines(int& line) {
  for_each_block_line(line, [](int, const int32_t*, int) {});
}

const std::string& block_token(const token_list& tokens, int i) {
  if (i < 1 || i > tokens.count) return blank_token;
  return tokens[i];
}

double block_tok_expr(const token_list& tokens, int& ct) {
  ++ct;
  // With tokens HEI, blank, 0.5 and ct 1, ct becomes 2, meets the blank and becomes 3. A second
  // blank is not skipped and counts as an empty expression.
  if (ct <= tokens.count && is_blank_token(block_token(tokens, ct))) ++ct;
  if (settings.debug_flags & debug_device) show_expression_tokens(tokens, ct);
  const std::string& token = block_token(tokens, ct);
  if (!is_blank_token(token)) return eval_expression_text(token, item_type_number);
  // Nothing is left on the line: the compiler reports the empty expression,
  // and the empty block it writes is not run.
  std::vector<int32_t> words;
  int position = 0, type = item_type_number;
  polish("", words, position, type);
  return 0;
}
