#include "language/block_lines.h"

#include "language/hooks.h"
#include "language/pcode.h"

namespace {

// What a line past the end of the program reads as: the END of its block.
constexpr int32_t end_record[] = {cmd_begin, 0};

}  // namespace

const int32_t* program_line(int line, int& plen) {
  plen = 0;
  const int32_t* p = program_hooks.line_pcode(line, plen);
  if (!p) plen = 0;
  return p;
}

bool is_block_end(const int32_t* pcode, int plen) { return plen >= 2 && pcode[0] == cmd_begin && pcode[1] == 0; }

int block_next_line(const int32_t*& pcode, int& plen, int& cp, int& line, std::string& buffer,
                    token_list& tokens) {
  if (cp < 1 || cp > plen || pcode[cp - 1] == 0) {
    --line;
    return 0;
  }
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
