/*
 * Runs page tests on the committed data folder with hooks installed.
 */
#include "text/font_wiring.h"

#include "base/settings.h"
#include "driver/wiring.h"

void font_page_test::SetUp() {
  page_test::SetUp();
  settings.exe_dir = data_dir;
  install_hooks();
}

void font_page_test::TearDown() { page_test::TearDown(); }
