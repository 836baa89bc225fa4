/*
 * Runs the BEGIN and END commands of compiled lines. do_begin flushes pending drawing, reads the
 * block type and passes control to a handler, which consumes its own operands through cp or reads
 * the block's lines itself. Path and box blocks keep what their END needs on two bounded stacks in
 * blocks, while transform blocks rely on the saved graphics state instead. An END must come after
 * its BEGIN: do_end then fills, strokes, clips, outlines, registers a name or restores, according
 * to the type.
 */
#include "interpreter/blocks.h"

#include "base/messages.h"
#include "base/settings.h"
#include "graph/graph_block.h"
#include "graphics/gstate.h"
#include "graphics/primitives.h"
#include "interpreter/names.h"
#include "key/key_block.h"
#include "language/block_lines.h"
#include "language/operands.h"
#include "language/pcode.h"
#include "text/text_blocks.h"

block_state blocks;

namespace {

// Empty bounds have their minimum far above their maximum.
bool bounds_empty(double xmin, double xmax) { return xmax + 100 < xmin; }

// ---- Path blocks ----

void begin_path(const int32_t* p, int& cp) {
  // The qualifier offsets count from this start, so it is kept while cp moves on at once. Even a
  // refused block leaves cp past its words.
  int block = cp;
  cp += qual::path_words;
  if (blocks.path_depth >= max_path_levels) {
    ++blocks.paths_refused;
    msg_printf("Too many nested paths, BEGIN PATH ignored (limit %d) \n", max_path_levels);
    return;
  }
  // The depth rises before it is used as an index, so the first open path takes entry 1.
  path_level& level = blocks.paths[static_cast<size_t>(++blocks.path_depth)];
  level = path_level{};
  g_get_xy(level.x, level.y);
  level.stroke = p[block + qual::path_stroke - 1] == 1;
  if (int at = qualifier_operand(p, block, qual::path_fill))
    level.fill = operand_carried(operand_number(p, at));
  level.clip = p[block + qual::path_clip - 1] == 1;
  g_set_path(1);
  g_newpath();
}

// Refused paths are the innermost ones, so their ENDs arrive first and are counted off before a
// real level is closed. With four nested paths the first END only lowers paths_refused from 1 to
// 0, and the next one finishes level 3.
void end_path() {
  if (blocks.paths_refused > 0) {
    --blocks.paths_refused;
    return;
  }
  int d = blocks.path_depth;
  const path_level& level = blocks.paths[static_cast<size_t>(d)];
  // Filling comes before stroking so that the outline is painted over the fill. At depth 0 the
  // entry read here is all zero, so none of the three steps runs before the message.
  if (level.fill != 0) {
    g_set_fill(level.fill);
    g_fill();
  }
  if (level.stroke) g_stroke();
  if (level.clip) g_clip();
  if (d == 0) {
    msg_printf("Too many end path's \n");
    return;
  }
  // level refers to the stack entry itself, so the saved point must be used before that entry is
  // cleared.
  g_move(level.x, level.y);
  blocks.paths[static_cast<size_t>(d)] = path_level{};
  --blocks.path_depth;
  g_set_path(0);
}

// ---- Box and name blocks ----

// A new innermost box level with no margin, fill or name; nullptr when full.
box_level* push_box(const char* kind) {
  if (blocks.box_depth >= max_box_levels) {
    ++blocks.boxes_refused;
    msg_printf("Too many nested boxes, BEGIN %s ignored (limit %d) \n", kind, max_box_levels);
    return nullptr;
  }
  // The enclosing bounds are saved and then emptied, so that what gathers until the END belongs to
  // this box alone.
  bounds_rec& saved = blocks.saved[static_cast<size_t>(blocks.box_depth)];
  g_get_bounds(saved.xmin, saved.ymin, saved.xmax, saved.ymax);
  g_init_bounds();
  box_level& level = blocks.boxes[static_cast<size_t>(++blocks.box_depth)];
  level = box_level{};
  return &level;
}

void begin_box(const int32_t* p, int& cp) {
  int block = cp;
  cp += qual::bbox_words;
  box_level* level = push_box("BOX");
  if (!level) return;
  if (int at = qualifier_operand(p, block, qual::bbox_add)) level->margin = operand_number(p, at);
  if (int at = qualifier_operand(p, block, qual::bbox_fill))
    level->fill = operand_carried(operand_number(p, at));
  level->nostroke = p[block + qual::bbox_nostroke - 1] != 0;
  if (int at = qualifier_operand(p, block, qual::bbox_name)) {
    level->name = operand_string(p, at);
    level->named = true;
  }
}

void begin_name(const int32_t* p, int& cp) {
  // The name is read even when the level is refused, so that cp passes it.
  std::string name = operand_string(p, cp);
  box_level* level = push_box("NAME");
  if (!level) return;
  level->nostroke = true;
  level->name = name;
  level->named = true;
}

void end_box() {
  if (blocks.boxes_refused > 0) {
    --blocks.boxes_refused;
    return;
  }
  if (blocks.box_depth == 0) {
    msg_printf("Too many end boxes \n");
    return;
  }
  box_level& level = blocks.boxes[static_cast<size_t>(blocks.box_depth)];
  double x1, y1, x2, y2;
  g_get_bounds(x1, y1, x2, y2);
  bool drawn = !bounds_empty(x1, x2);
  double cx = 0, cy = 0;
  if (drawn) {
    double m = level.margin;
    x1 -= m, y1 -= m, x2 += m, y2 += m;
    // Taken before the box is painted and restored at the very end, so that drawing after the
    // block goes on from where its contents stopped.
    g_get_xy(cx, cy);
    if (level.fill != 0) {
      g_set_fill(level.fill);
      g_box_fill(x1, y1, x2, y2);
    }
    if (!level.nostroke) g_box_stroke(x1, y1, x2, y2);
    if (level.named) name_register(level.name, x1, y1, x2, y2);
  }
  level = box_level{};
  --blocks.box_depth;
  // The depth is already lowered, so it equals the index push_box saved under: closing level 2
  // reads saved[1].
  const bounds_rec& outer = blocks.saved[static_cast<size_t>(blocks.box_depth)];
  // Adding both corners joins the outer bounds to those of the box: x from 0 to 3 outside and 2 to
  // 5 inside gives 0 to 5. Empty outer bounds have their minimum above their maximum and must not
  // be added.
  if (outer.xmin <= outer.xmax) {
    g_update_bounds(outer.xmin, outer.ymin);
    g_update_bounds(outer.xmax, outer.ymax);
  }
  if (drawn) g_move(cx, cy);
}

// ---- Transform blocks ----

void begin_scale(const int32_t* p, int& cp) {
  // Each read advances cp, so x and y need separate statements to keep their order.
  double x = operand_number(p, cp);
  double y = operand_number(p, cp);
  g_gsave();
  g_scale(x, y);
}

void begin_rotate(const int32_t* p, int& cp) {
  double angle = operand_number(p, cp);
  g_gsave();
  g_rotate(angle);
}

void begin_translate(const int32_t* p, int& cp) {
  double x = operand_number(p, cp);
  double y = operand_number(p, cp);
  g_gsave();
  g_translate(x, y);
  g_rmove(0, 0);  // the current point keeps its user coordinates
}

void begin_origin() {
  g_gsave();
  double x, y;
  g_get_xy(x, y);
  // After this the old current point is the user origin: from (3, 4), a later move to (1, 0) lands
  // on the old (4, 4).
  g_translate(x, y);
  g_move(0, 0);
}

// ---- Blocks that read their own lines ----

void begin_text(int& line, const int32_t* p, int cp) {
  double width = 0;
  if (int at = qualifier_operand(p, cp, qual::btext_width)) width = operand_number(p, at);
  text_block_reader(line, p, cp, width);
}

}  // namespace

void blocks_reset() { blocks = block_state{}; }

void do_begin(int& line, const int32_t* p, int& cp) {
  g_flush();
  // Reading the type moves cp past it, so handlers start at the word that follows.
  int type = operand_code(p, cp);
  if (settings.debug_flags & debug_do_pcode) msg_printf(" begin %d \n", type);
  switch (type) {
    case block_path: begin_path(p, cp); break;
    case block_box: begin_box(p, cp); break;
    case block_scale: begin_scale(p, cp); break;
    case block_rotate: begin_rotate(p, cp); break;
    case block_translate: begin_translate(p, cp); break;
    case block_if:
    case block_sub: msg_printf("odd begin %d\n", type); break;
    case block_name: begin_name(p, cp); break;
    case block_text: begin_text(line, p, cp); break;
    case block_graph: graph_block(line, p, cp); break;
    case block_key: key_block(line, p, cp); break;
    case block_table: table_block_reader(line, p, cp); break;
    case block_xaxis:
    case block_yaxis:
    case block_x2axis:
    case block_y2axis:
      // Its lines are text; its END, run as a command, would be a BEGIN of type 0.
      msg_printf("An axis block draws nothing, its lines are ignored \n");
      skip_block_lines(line);
      break;
    case block_origin: begin_origin(); break;
    case block_clip: g_beginclip(); break;
    default: msg_printf("Error, illegal begin option %d \n", type); break;
  }
}

void do_end(const int32_t* p, int& cp) {
  int block = cp;
  int type = operand_code(p, cp);
  // Set from the start of the block, so every END takes the same number of words, even one of an
  // invalid type.
  cp = block + qual::end_words;
  switch (type) {
    case block_path: end_path(); break;
    case block_box:
    case block_name: end_box(); break;
    case block_scale:
    case block_rotate:
    case block_translate:
    // One restore serves all four types, as each BEGIN makes exactly one g_gsave before changing
    // the transformation.
    case block_origin: g_grestore(); break;
    case block_clip: g_endclip(); break;
    case block_if:
    case block_text:
    case block_table: break;
    default: msg_printf("Not a valid end %d \n", type); break;
  }
}
