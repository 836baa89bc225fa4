// A page opened into a fresh temporary folder: the run settings name the
// script there, g_open writes the output, and the test reads it back.
#ifndef VUX_TESTS_GRAPHICS_PAGE_FIXTURE_H
#define VUX_TESTS_GRAPHICS_PAGE_FIXTURE_H

#include <gtest/gtest.h>

#include <filesystem>
#include <string>
#include <vector>

#include "harness/capture.h"
#include "harness/temp_dir.h"

class page_test : public testing::Test {
 protected:
  void SetUp() override;
  void TearDown() override;

  // Opens a PostScript (or EPS) page of the size given and marks the end of the set-up.
  void open_page(double width = 10, double height = 10);
  // Everything written after the last mark (or open_page) so far; the page stays open.
  std::string since_mark();
  // Sets the mark at the current end of the output.
  void mark();
  // Closes the page and returns the whole output file.
  std::string close_page();
  // What g_open printed.
  std::string open_console;

  temp_dir folder;
  const std::filesystem::path& dir = folder.dir();
  std::filesystem::path output;  // the file the device writes

 private:
  size_t mark_ = 0;
};

std::vector<std::string> split_lines(const std::string& text);

#endif
