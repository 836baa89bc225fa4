#include "text/font_wiring.h"

#include "base/settings.h"
#include "driver/program_reset.h"
#include "graphics/hooks.h"
#include "text/font_table.h"
#include "text/myfont.h"

void wire_font_hooks() {
  ghooks.font_load = font_load;
  ghooks.font_get_encoding = font_get_encoding;
  ghooks.font_get_name = font_get_name;
  ghooks.mychar = mychar;
  ghooks.cvtfont = cvtfont;
  ghooks.font_char_bbox = font_char_bbox;
}

void font_page_test::SetUp() {
  page_test::SetUp();
  settings.exe_dir = data_dir;
  wire_font_hooks();
}

void font_page_test::TearDown() { page_test::TearDown(); }
