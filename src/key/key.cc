#include "key/key.h"

key_entry* key_table[max_key_entries + 1];

// The legend is drawn by the key module still to come; until then a key
// draws nothing and leaves the graphics state alone.
void key_draw(int n, double offx, double offy, const char* pos, double hei, bool nobox) {
  (void)n, (void)offx, (void)offy, (void)pos, (void)hei, (void)nobox;
}
