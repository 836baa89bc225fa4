/*
 * Connects the layers by storing function addresses in the hook records, so that lower code
 * reaches higher code without including its headers. Two local adapters give a function the shape
 * its hook is called with; the others are stored directly.
 */
#include "driver/wiring.h"

#include "base/hooks.h"
#include "driver/console.h"
#include "driver/driver.h"
#include "graph/graph_plot.h"
#include "graph/hooks.h"
#include "graphics/gstate.h"
#include "graphics/hooks.h"
#include "interpreter/channels.h"
#include "interpreter/hooks.h"
#include "interpreter/sub_call.h"
#include "language/hooks.h"
#include "platform/hooks.h"
#include "text/font_table.h"
#include "text/myfont.h"
#include "text/text_draw.h"
#include "text/text_tables.h"

namespace {

// Gathers the four results text_measure writes through its arguments into one box returned by
// value.
text_box text_measure_of(std::string_view text) {
  text_box box;
  // The top edge comes before the bottom one here; swapping them would turn the box upside down.
  text_measure(text, box.xmin, box.xmax, box.ymax, box.ymin);
  return box;
}

// plen stays a reference so that a length set by driver_line reaches the hook's caller.
const int32_t* line_pcode_of(int line, int& plen) { return driver_line(line, plen); }

}  // namespace

// Only assigns and calls none of the installed functions, so the groups do not depend on each
// other's order.
void install_hooks() {
  platform_hooks.signal = console_signal;

  base_hooks.echo_source = driver_slot_text;
  base_hooks.release_cache = font_release_cache;

  language_hooks.sub_call = sub_call;
  language_hooks.text_measure = text_measure_of;
  language_hooks.text_end = text_end_point;
  language_hooks.get_xy = g_get_xy;
  language_hooks.graph_x = graph_xg;
  language_hooks.graph_y = graph_yg;
  language_hooks.channel_eof = channel_eof;
  language_hooks.device_type = g_get_type;
  language_hooks.cvtfont = cvtfont;
  language_hooks.font_char_bbox = font_char_bbox;
  language_hooks.include_open = include_open;
  language_hooks.cvtfont_compile = cvtfont_compile;
  language_hooks.line_pcode = line_pcode_of;

  graphics_hooks.font_load = font_select;
  graphics_hooks.font_free_memory = font_free_memory;
  graphics_hooks.text_active_reset = text_active_reset;
  graphics_hooks.font_get_encoding = font_get_encoding;
  graphics_hooks.font_get_name = font_get_name;
  graphics_hooks.mychar = mychar;
  graphics_hooks.vector_shape = myfont_shape;

  graph_hooks.user_abort = check_abort;

  interpreter_hooks.bigfile_run = bigfile_run;
}
