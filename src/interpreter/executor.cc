#include "interpreter/executor.h"

#include "language/block_lines.h"

#include <cctype>
#include <cstring>

#include "base/int_conversion.h"
#include "base/messages.h"
#include "base/settings.h"
#include "curve/curve.h"
#include "graphics/eps.h"
#include "graphics/gstate.h"
#include "graphics/markers.h"
#include "graphics/primitives.h"
#include "interpreter/blocks.h"
#include "interpreter/channels.h"
#include "interpreter/control.h"
#include "interpreter/hooks.h"
#include "interpreter/names.h"
#include "interpreter/sub_call.h"
#include "interpreter/write_line.h"
#include "language/eval.h"
#include "language/operands.h"
#include "language/pass.h"
#include "language/pcode.h"
#include "language/variables.h"
#include "text/font_table.h"
#include "text/text_compile.h"
#include "text/text_draw.h"

run_state run;

namespace {

// Default page when a drawing line comes before any SIZE.
constexpr double default_page_cm = 10.0;

// An offset word: 0 when the operand is absent, else the distance to it.
bool offset_operand(const int32_t* p, int& cp, int& target) {
  int slot = cp;
  int32_t distance = p[cp++];
  if (distance == 0) return false;
  target = slot + distance;
  return true;
}

// The text stored in the line's words from cp on, up to its zero byte or the
// line's end; it lives as long as the line's p-code.
std::string_view inline_text(const int32_t* p, int cp, int plen) {
  if (cp >= plen) return {};
  const char* bytes = reinterpret_cast<const char*>(p + cp);
  return {bytes, strnlen(bytes, static_cast<size_t>(plen - cp) * 4)};
}

std::string lower_case(std::string text) {
  for (char& c : text) c = static_cast<char>(std::tolower(static_cast<unsigned char>(c)));
  return text;
}

[[gnu::noinline]] void start_work() {
  run.started = true;
  g_get_type(run.string_buffer);
  run.can_fillpath = run.string_buffer.find("FILLPATH") != std::string::npos;
}

void start_once() {
  if (!run.started) [[unlikely]]
    start_work();
}

void do_line_to(double x, double y, int arrows) { line_arrow(x, y, arrows, run.can_fillpath); }

int current_just() {
  int just = 0;
  g_get_just(just);
  return just;
}

// MOVE, SAVE, JOIN and INPUT: the named-object operations.
void do_named(int code, const int32_t* p, int& cp) {
  std::string first = operand_string(p, cp);
  if (code == cmd_move) {
    name_move(first);
  } else if (code == cmd_save) {
    name_save(first);
  } else {
    int type = operand_code(p, cp);
    std::string second = operand_string(p, cp);
    name_join(first, type, second, run.can_fillpath);
  }
}

void do_postscript(const int32_t* p, int& cp) {
  std::string file = lower_case(operand_string(p, cp));
  double w = operand_number(p, cp);
  double h = operand_number(p, cp);
  g_postscript(file, w, h);
}

void do_box(const int32_t* p, int& cp) {
  double cx, cy;
  g_get_xy(cx, cy);
  double w = operand_number(p, cp);
  double h = operand_number(p, cp);
  double x1 = cx, y1 = cy, x2 = cx + w, y2 = cy + h;
  if (settings.debug_flags & debug_do_pcode) msg_printf("x=%f, y=%f \n", x2, y2);
  int just = operand_code(p, cp);
  g_dojust(x1, y1, x2, y2, just);
  int nostroke = operand_code(p, cp);
  int fill_slot = cp;
  int target;
  if (offset_operand(p, cp, target)) {
    g_set_fill(static_cast<uint32_t>(operand_carried(operand_number(p, target))));
    g_box_fill(x1, y1, x2, y2);
  }
  if (nostroke == 0) g_box_stroke(x1, y1, x2, y2);
  if (offset_operand(p, cp, target)) {
    name_register(operand_string(p, target), x1, y1, x2, y2);
  }
  if (settings.debug_flags & debug_do_pcode) {
    msg_printf("justify mask %d ", just);
    msg_printf("nostroke mask %d ", nostroke);
    msg_printf("fill pointer %d \n", p[fill_slot]);
  }
}

void do_circle(const int32_t* p, int& cp) {
  double cx, cy;
  g_get_xy(cx, cy);
  double r = operand_number(p, cp);
  double x1 = cx, y1 = cy, x2 = cx + r, y2 = cy + r;
  int just = operand_code(p, cp);
  g_dojust(x1, y1, x2, y2, just);
  g_move(x1, y1);
  int nostroke = operand_code(p, cp);
  int target;
  if (offset_operand(p, cp, target)) {
    g_set_fill(static_cast<uint32_t>(operand_carried(operand_number(p, target))));
    g_circle_fill(r);
  }
  if (nostroke == 0) g_circle_stroke(r);
  // A named circle is known by the square around it, as a box by its own.
  if (offset_operand(p, cp, target))
    name_register(operand_string(p, target), x1 - r, y1 - r, x1 + r, y1 + r);
  g_move(cx, cy);
}

// MARKER: the marker operand, then a zero word or a scale; drawn at scale
// (1 when absent) times the text height.
void do_marker(const int32_t* p, int& cp, int plen) {
  int n = carried_code16(operand_number(p, cp));
  double scale = 1;
  if (cp < plen) {
    if (p[cp] == 0)
      ++cp;
    else
      scale = operand_number(p, cp);
  }
  double hei;
  g_get_hei(hei);
  g_marker(n, scale * hei);
}

void do_set(const int32_t* p, int& cp, int plen) {
  while (cp < plen) {
    int32_t word = p[cp++];
    int k = word - set_base;
    if (settings.debug_flags & debug_do_pcode) msg_printf("set sub command %d \n", k);
    switch (k) {
      case set_hei: g_set_hei(operand_number(p, cp)); break;
      case set_font: g_set_font(operand_font(p, cp)); break;
      case set_justify: g_set_just(operand_code(p, cp)); break;
      case set_color:
        g_set_color(static_cast<uint32_t>(operand_carried(operand_number(p, cp))));
        break;
      case set_dashlen: g_set_dash_len(operand_number(p, cp)); break;
      case set_lstyle:
        g_set_line_style(std::to_string(checked_int(operand_number(p, cp), "Line style")));
        break;
      case set_lwidth: g_set_line_width(operand_number(p, cp)); break;
      case set_join: g_set_line_join(operand_code(p, cp)); break;
      case set_cap: g_set_line_cap(operand_code(p, cp)); break;
      case set_fontlwidth: g_set_font_width(operand_number(p, cp)); break;
      default: msg_printf("Not a valid set sub command {%d} i=%d \n", word, cp - 1); break;
    }
  }
}

void do_size(const int32_t* p, int& cp) {
  double w = operand_number(p, cp);
  double h = operand_number(p, cp);
  g_open(w, h);
  run.size_done = true;
  if (operand_code(p, cp) != 0) {
    double cx, cy;
    g_get_xy(cx, cy);
    g_box_stroke(cx, cy, w, h);
  }
}

// WRITE: the line is assembled, and the current point is where it was before.
void do_write(const int32_t* p, int& cp, int plen) {
  double cx, cy;
  g_get_xy(cx, cy);
  assemble_write_line(p, cp, plen, "WRITE", run.write_line);
  g_text(run.write_line, 0, current_just());
  g_move(cx, cy);
}

// TEXT: at most string_buffer_max characters are drawn; a longer text is cut
// there with a report (a big file's line end is no character of it).
void do_text(const int32_t* p, int cp, int plen) {
  std::string_view text = inline_text(p, cp, plen);
  std::string_view kept = text.substr(0, string_buffer_max);
  if (text.size() > kept.size() && text.substr(kept.size()) != "\n")
    msg_printf("TEXT line too long, cut to %d characters \n", static_cast<int>(kept.size()));
  // Assigned, not rebuilt: the buffer's room serves every TEXT line.
  run.string_buffer.assign(kept);
  g_text(run.string_buffer, 0, current_just());
}

void do_assignment(const int32_t* p, int& cp) {
  int index = operand_code(p, cp);
  double result = 0;
  std::string& text = value_stack.scratch_text;
  int type = 1;
  eval(p, cp, result, text, type);
  // A value whose last item was a subroutine call (1 + F(2)) comes back with
  // type 0: it is a number, and is stored as one.
  if (type == 2)
    var_set_str(index, text);
  else
    var_set(index, result);
}

// The current point (cx, cy) is taken before a command's operands are
// evaluated: a subroutine they call may move it. Inlined into do_pcode, its
// only caller: a line then costs one call less.
[[gnu::always_inline]] inline void dispatch(int code, int& line, const int32_t* p, int& cp,
                                            int plen) {
  double cx, cy;
  switch (code) {
    case cmd_aline: {
      double x = operand_number(p, cp), y = operand_number(p, cp);
      int arrows = operand_code(p, cp);
      if (settings.debug_flags & debug_do_pcode) {
        msg_printf(" Ax=%f, y=%f \n", x, y);
        msg_printf("arrow mask %d \n", arrows);
      }
      do_line_to(x, y, arrows);
      break;
    }
    case cmd_rline: {
      g_get_xy(cx, cy);
      double dx = operand_number(p, cp), dy = operand_number(p, cp);
      int arrows = operand_code(p, cp);
      if (settings.debug_flags & debug_do_pcode) msg_printf("RLINE getxy %f %f \n", cx, cy);
      do_line_to(cx + dx, cy + dy, arrows);
      break;
    }
    case cmd_amove: {
      double x = operand_number(p, cp), y = operand_number(p, cp);
      g_move(x, y);
      break;
    }
    case cmd_rmove: {
      g_get_xy(cx, cy);
      double dx = operand_number(p, cp), dy = operand_number(p, cp);
      g_move(cx + dx, cy + dy);
      break;
    }
    case cmd_arc:
    case cmd_narc: {
      g_get_xy(cx, cy);
      double r = operand_number(p, cp), a1 = operand_number(p, cp), a2 = operand_number(p, cp);
      if (code == cmd_arc)
        g_arc(r, a1, a2, cx, cy);
      else
        g_narc(r, a1, a2, cx, cy);
      break;
    }
    case cmd_arcto: {
      g_get_xy(cx, cy);
      double x1 = operand_number(p, cp), y1 = operand_number(p, cp);
      double x2 = operand_number(p, cp), y2 = operand_number(p, cp);
      double r = operand_number(p, cp);
      g_arcto(cx + x1, cy + y1, cx + x1 + x2, cy + y1 + y2, r);
      break;
    }
    case cmd_bezier:
    case cmd_rbezier: {
      g_get_xy(cx, cy);
      double v[6];
      for (double& x : v) x = operand_number(p, cp);
      if (code == cmd_rbezier)
        for (int i = 0; i < 6; i += 2) v[i] += cx, v[i + 1] += cy;
      g_bezier(v[0], v[1], v[2], v[3], v[4], v[5]);
      break;
    }
    case cmd_box: do_box(p, cp); break;
    case cmd_marker: do_marker(p, cp, plen); break;
    case cmd_plotter: font_use_plotter(); break;
    case cmd_circle: do_circle(p, cp); break;
    case cmd_curve: curve_command(p, cp, plen); break;
    case cmd_fclose: channel_fclose(p, cp, plen); break;
    case cmd_fopen: channel_fopen(p, cp, plen); break;
    case cmd_fread: channel_fread(p, cp, plen); break;
    case cmd_freadln: channel_freadln(p, cp, plen); break;
    case cmd_fwrite: channel_fwrite(p, cp, plen); break;
    case cmd_fwriteln: channel_fwriteln(p, cp, plen); break;
    case cmd_closepath: g_closepath(); break;
    case cmd_newpath: g_newpath(); break;
    case cmd_fill: g_fill(); break;
    case cmd_stroke: g_stroke(); break;
    case cmd_reverse: g_reverse(); break;
    case cmd_gsave: g_gsave(); break;
    case cmd_grestore: g_grestore(); break;
    case cmd_rotate: g_rotate(operand_number(p, cp)); break;
    case cmd_scale: {
      double x = operand_number(p, cp), y = operand_number(p, cp);
      g_scale(x, y);
      break;
    }
    case cmd_translate: {
      double x = operand_number(p, cp), y = operand_number(p, cp);
      g_translate(x, y);
      break;
    }
    case cmd_set: do_set(p, cp, plen); break;
    case cmd_size: do_size(p, cp); break;
    case cmd_dfont: g_dfont(std::string(inline_text(p, cp, plen))); break;
    case cmd_textdef: text_define(inline_text(p, cp, plen)); break;
    case cmd_write: do_write(p, cp, plen); break;
    case cmd_text: do_text(p, cp, plen); break;
    case cmd_assign: do_assignment(p, cp); break;
    case cmd_begin: do_begin(line, p, cp); break;
    case cmd_end: do_end(p, cp); break;
    case cmd_if: do_if(p, cp); break;
    case cmd_else: do_else(); break;
    case cmd_for: do_for(line, p, cp); break;
    case cmd_until: do_until(line, p, cp); break;
    case cmd_next: do_next(line); break;
    case cmd_sub: do_sub(line, p, cp); break;
    case cmd_return: do_return(p, cp); break;
    case cmd_call: {
      double ignored = 0;
      std::string text;
      int type = 0;
      eval(p, cp, ignored, text, type);
      break;
    }
    case cmd_bigfile: {
      std::string name = lower_case(operand_string(p, cp));
      interpreter_hooks.bigfile_run(name);
      break;
    }
    case cmd_move:
    case cmd_save:
    case cmd_join:
    case cmd_input: do_named(code, p, cp); break;
    case cmd_postscript: do_postscript(p, cp); break;
    case cmd_draw: msg_printf("Not a recognized command \n"); break;
    case cmd_empty:
    case cmd_bang:
    case cmd_goto:
    case cmd_while:
    case cmd_define:
    case cmd_defmarker:
    case cmd_include:
    case cmd_icon:
    case cmd_pie:
    case cmd_print:
    case cmd_region: break;
    default:
      if (code < 0 || code >= command_count) msg_printf("Not a recognized command \n");
      break;
  }
}

}  // namespace

void run_begin_program() {
  flow_reset();
  run.size_done = false;
}

void run_mark_page_open() { run.size_done = true; }

void run_set_line_budget(long long lines) { run.lines_left = lines; }

namespace {

// False once the line budget is spent; counts this line against it.
bool line_budget_allows() {
  if (run.lines_left == 0) return false;
  if (run.lines_left > 0) --run.lines_left;
  return true;
}

}  // namespace

void executor_reset() {
  run = run_state{};
  flow_reset();
  blocks_reset();
  loop_stack_reset();
  sub_run_reset();
}

namespace {

// The trace text is only ever shown under a debug bit: it is built only then.
[[gnu::noinline]] void trace_command(int code) {
  std::string trace =
      "Command " + std::to_string(code) + " {" + std::string(verb_name(code)) + "} \n";
  if (settings.debug_flags & debug_do_pcode) msg_printf("%s", trace.c_str());
  g_source(trace);
}

// A drawing line before any SIZE opens the default page instead of running.
[[gnu::noinline]] void open_default_page(int& line, int code, const int32_t* pcode, int plen) {
  msg_printf("No SIZE command at top of graph, assuming 10cm by 10cm\n");
  g_open(default_page_cm, default_page_cm);
  run.size_done = true;
  // The command is not run, but the lines of a block that reads its own
  // lines are its text: run as commands they are garbage p-code.
  if (code == cmd_begin && plen > 1 && is_text_block(static_cast<int16_t>(pcode[1] & 0xffff)))
    skip_block_lines(line);
}

}  // namespace

void run_loop_head(int& line, int next_line) {
  int head = line + 1;
  // Only when nothing counts or shows the lines one by one (trace, debug
  // output, line budget), and for a head before the NEXT, which the caller
  // reaches again.
  if (!flow.loop_reentry || head >= next_line || settings.trace_on || settings.debug_flags != 0 ||
      run.lines_left >= 0)
    return;
  int plen = 0;
  const int32_t* p = program_line(head, plen);
  int code = p && plen > 0 ? static_cast<int16_t>(p[0] & 0xffff) : 0;
  if (code != cmd_for && code != cmd_until) return;
  msg_line(head);
  int cp = 1;
  if (code == cmd_for)
    do_for(head, p, cp);
  else
    do_until(head, p, cp);
  line = head;
}

void do_pcode(int& line, const int32_t* pcode, int plen, int& end) {
  start_once();
  msg_line(line);
  if (plen == 0 || pcode[0] == 0 || !line_budget_allows()) return;
  int code = static_cast<int16_t>(pcode[0] & 0xffff);
  if (settings.debug_flags & (debug_do_pcode | debug_device)) [[unlikely]]
    trace_command(code);
  if (flow_skipping()) {
    skip_line(code, pcode, plen);
    return;
  }
  if (!run.size_done && code != cmd_size && code != cmd_bang && code != cmd_empty) [[unlikely]] {
    open_default_page(line, code, pcode, plen);
    return;
  }
  int cp = 1;
  dispatch(code, line, pcode, cp, plen);
  end = cp;
}
