// Font tests run with the committed font folder, or with a folder of their
// own made in a temporary directory.
#ifndef VUX_TESTS_TEXT_FONT_FIXTURE_H
#define VUX_TESTS_TEXT_FONT_FIXTURE_H

#include <gtest/gtest.h>

#include <cstdio>
#include <filesystem>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "harness/capture.h"
#include "harness/temp_dir.h"
#include "text/font_table.h"
#include "text/font_wiring.h"

// Captures standard output for the test and shows it when the test fails.
class font_fixture : public testing::Test {
 protected:
  void SetUp() override {
    program_reset();
    settings.exe_dir = data_dir;
    console.start();
  }
  void TearDown() override {
    std::string rest = console.stop();
    if (HasFailure()) std::fputs(rest.c_str(), stdout);
    program_reset();
    font_test_seams_reset();
  }
  // What was printed since the test began or the last call.
  std::string output() { return console.take(); }
  // A font directory of its own: font.dat and copies of named committed files.
  void use_font_dir(const std::string& font_dat, const std::vector<std::string>& copies = {}) {
    folder.write("font/font.dat", font_dat);
    for (const std::string& name : copies)
      std::filesystem::copy_file(data_dir + "font/" + name, font_dir() / name);
    settings.exe_dir = folder.dir().string() + "/";
  }
  std::filesystem::path font_dir() const { return folder.path("font"); }

  temp_dir folder;
  stdout_capture console;
};

#endif
