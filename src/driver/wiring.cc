#include "driver/wiring.h"

#include <vector>

#include "driver/console.h"
#include "driver/driver.h"
#include "graph/graph_block.h"
#include "graph/graph_state.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "interpreter/blocks.h"
#include "interpreter/channels.h"
#include "interpreter/executor.h"
#include "interpreter/sub_call.h"
#include "key/key_block.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/pcode.h"
#include "language/polish.h"
#include "text/font_table.h"
#include "text/myfont.h"
#include "text/text_blocks.h"
#include "text/text_compile.h"
#include "text/text_draw.h"

namespace {

void compile_font_operand(const std::string& token, std::vector<int32_t>& words) {
  font_operand operand = cvtfont_compile(token);
  if (operand.font > 0) {
    words.push_back(pcode_constant);
    words.push_back(operand.font);
    return;
  }
  int position = static_cast<int>(words.size());
  int type = 0;
  polish(operand.expression, words, position, type);
  words.resize(static_cast<size_t>(position));
}

int cvtfont_of(std::string_view name) { return cvtfont(std::string(name)); }
void device_type_of(std::string& text) { g_get_type(text); }

text_box text_measure_of(std::string_view text) {
  text_box box;
  text_measure(text, box.xmin, box.xmax, box.ymax, box.ymin);
  return box;
}

const int32_t* line_pcode_of(int line, int& plen) { return driver_line(line, plen); }

}  // namespace

void install_hooks() {
  compile_hooks.include_open = include_open;
  compile_hooks.cvtfont_compile = compile_font_operand;

  eval_hooks.get_xy = g_get_xy;
  eval_hooks.device_type = device_type_of;
  eval_hooks.cvtfont = cvtfont_of;
  eval_hooks.sub_call = sub_call;
  eval_hooks.channel_eof = channel_eof;
  eval_hooks.text_measure = text_measure_of;
  eval_hooks.text_end = text_end_point;
  eval_hooks.graph_x = graph_xg;
  eval_hooks.graph_y = graph_yg;

  ghooks.font_load = font_select;
  ghooks.font_free_memory = font_free_memory;
  ghooks.font_get_encoding = font_get_encoding;
  ghooks.font_get_name = font_get_name;
  ghooks.mychar = mychar;
  ghooks.cvtfont = cvtfont;
  ghooks.font_char_bbox = font_char_bbox;
  ghooks.text_reset_active = text_reset_active;

  block_hooks.text_block = text_block_reader;
  block_hooks.table_block = table_block_reader;
  block_hooks.key_block = key_block;

  exec_hooks.bigfile_run = bigfile_run;
  block_hooks.graph_block = graph_block;
  graph_hooks.user_abort = check_abort;
  program_hooks.line_pcode = line_pcode_of;
}
