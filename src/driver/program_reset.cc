/*
 * Restores every layer through one small helper each, so the order of the calls in program_reset
 * is all the logic there is. vux_main calls it first of all, before any setting is made. A watch
 * calls it again at the start of each run, with the settings of the command line saved beforehand
 * and put back afterwards.
 */
#include "driver/program_reset.h"

#include "base/hooks.h"
#include "base/int_conversion.h"
#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/console.h"
#include "driver/driver.h"
#include "driver/source.h"
#include "graph/graph_data.h"
#include "graph/graph_state.h"
#include "graph/hooks.h"
#include "graphics/device.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "interpreter/blocks.h"
#include "interpreter/channels.h"
#include "interpreter/executor.h"
#include "interpreter/hooks.h"
#include "interpreter/names.h"
#include "key/key.h"
#include "key/key_block.h"
#include "language/eval.h"
#include "language/hooks.h"
#include "language/marker_table.h"
#include "language/pass.h"
#include "language/subroutines.h"
#include "language/tokenizer.h"
#include "language/variables.h"
#include "platform/hooks.h"
#include "text/font_table.h"
#include "text/myfont.h"
#include "text/text_blocks.h"
#include "text/text_engine.h"
#include "text/text_tables.h"

namespace {

void reset_platform() { platform_hooks_reset(); }

// settings_reset wipes the run settings, so a caller that still needs them copies them first, as
// run_watch does with watched.
void reset_base() {
  settings_reset();
  msg_reset();
  base_hooks_reset();
  int_conversion_reset();
}

void reset_language() {
  var_reset();
  sub_clear();
  eval_reset();
  pass_reset();
  // The tokenizer is put back by choosing its command mode, not by a reset function.
  token_mode_command();
  marker_table_reset();
  language_hooks_reset();
}

void reset_graphics() {
  device_reset();
  graphics_reset();
  graphics_hooks_reset();
}

void reset_text() {
  text_engine_reset();
  text_tables_reset();
  text_blocks_reset();
  myfont_reset();
  font_reset();
}

void reset_key() {
  key_reset();
  key_block_reset();
}

void reset_graph() {
  graph_data_reset();
  graph_reset();
  graph_hooks_reset();
}

void reset_interpreter() {
  executor_reset();
  names_reset();
  channels_reset();
  interpreter_hooks_reset();
}

// source_reset frees the stored lines, so a view got from line_text must not be used after this.
void reset_driver() {
  driver_reset();
  source_reset();
  console_reset();
}

}  // namespace

void program_reset() {
  reset_platform();
  reset_base();
  reset_language();
  reset_graphics();
  reset_text();
  reset_key();
  reset_graph();
  reset_interpreter();
  reset_driver();
  // Last: the peak of the new program starts from what is left in use.
  mem_reset_counters();
}
