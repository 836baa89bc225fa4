// Keys (legends): boxed rows of an optional marker, line sample, fill swatch
// and text. The graph module fills key_table from its datasets and calls
// key_draw; BEGIN KEY blocks build their own entries.
#ifndef VUX_KEY_KEY_H
#define VUX_KEY_KEY_H

#include <cstdint>

// Rows one key holds; key_table has places 1..99.
constexpr int max_key_entries = 99;

struct key_entry {
  char lstyle[9];   // line sample's style; empty: no sample
  uint32_t color;   // 0: the current colour
  uint32_t fill;    // swatch fill; 0: no swatch
  int marker;       // 0: no marker
  double msize;     // 0: the key's text height
  double lwidth;    // 0: the current line width
  char* text;       // owned by whoever built the entry
};

extern key_entry* key_table[max_key_entries + 1];

// Draws entries 1..n of key_table inside the last graph's axis box at the
// position code pos, or at (offx, offy) from the current point when either
// offset is set. The entries stay with their owner.
void key_draw(int n, double offx, double offy, const char* pos, double hei, bool nobox);

#endif
