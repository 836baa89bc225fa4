// Begin and end blocks: path blocks (stroke, fill, clip at END PATH), box and
// name blocks (an outline and a name around what was drawn inside), the
// scale, rotate, translate, origin and clip blocks, and the text, table,
// graph and key blocks, whose lines are read by their own modules.
#ifndef VUX_INTERPRETER_BLOCKS_H
#define VUX_INTERPRETER_BLOCKS_H

#include <array>
#include <cstdint>
#include <string>

// Path blocks open at once; a fourth BEGIN PATH is refused (and its END too).
constexpr int max_path_levels = 3;
// Box and name blocks open at once; a tenth is refused (and its END too).
constexpr int max_box_levels = 9;

struct path_level {
  double x = 0, y = 0;  // the current point at BEGIN PATH
  bool stroke = false;  // stroke at END PATH
  uint32_t fill = 0;    // 0: no fill
  bool clip = false;    // clip at END PATH
};

struct box_level {
  double margin = 0;      // added on every side of the contents' bounds
  uint32_t fill = 0;      // 0: no fill
  bool nostroke = false;  // no outline
  bool named = false;
  std::string name;
};

struct bounds_rec {
  double xmin = 0, ymin = 0, xmax = 0, ymax = 0;
};

struct block_state {
  int path_depth = 0;
  std::array<path_level, max_path_levels + 1> paths{};  // 1..depth; entry 0 stays zero
  int paths_refused = 0;  // refused BEGIN PATHs whose END PATH is still to come
  int box_depth = 0;
  std::array<box_level, max_box_levels + 1> boxes{};  // 1..depth
  // The bounds current when a level was pushed, indexed by the depth before the push.
  std::array<bounds_rec, max_box_levels> saved{};
  int boxes_refused = 0;  // refused BEGIN BOX / NAME whose END is still to come
};

extern block_state blocks;

// Both stacks empty (start of the program; tests).
void blocks_reset();

// BEGIN with p[cp] on the block type. The text, table, graph and key blocks
// leave line on their END line so that the caller goes on after it.
void do_begin(int& line, const int32_t* p, int& cp);
// END with p[cp] on the block type (END IF is the loop code's: nothing here).
void do_end(const int32_t* p, int& cp);

#endif
