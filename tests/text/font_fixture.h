// Font tests run with the committed font folder, or with a folder of their
// own made in a temporary directory.
#ifndef VUX_TESTS_TEXT_FONT_FIXTURE_H
#define VUX_TESTS_TEXT_FONT_FIXTURE_H

#include <gtest/gtest.h>

#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <string>
#include <vector>

#include "base/memory.h"
#include "base/messages.h"
#include "base/settings.h"
#include "driver/program_reset.h"
#include "text/font_table.h"

// The folder holding the committed font/ and exe/ data.
inline const std::string data_dir = std::string(VUX_SOURCE_DIR) + "/data/";

inline void write_file(const std::filesystem::path& path, const std::string& bytes) {
  std::ofstream out(path, std::ios::binary);
  out << bytes;
}

// Captures standard output for the test and shows it when the test fails.
class font_fixture : public testing::Test {
 protected:
  void SetUp() override {
    program_reset();
    settings.exe_dir = data_dir;
    testing::internal::CaptureStdout();
  }
  void TearDown() override {
    std::string rest = output();
    if (HasFailure()) std::fputs(rest.c_str(), stdout);
    program_reset();
    mem_set_release_cache(nullptr);
    if (!temp_.empty()) std::filesystem::remove_all(temp_);
  }
  std::string output() {
    if (!captured_) return {};
    std::fflush(stdout);
    captured_ = false;
    return testing::internal::GetCapturedStdout();
  }
  // A font directory of its own: font.dat and copies of named committed files.
  void use_font_dir(const std::string& font_dat, const std::vector<std::string>& copies = {}) {
    // Kept short: messages naming files in it are cut at 80 characters.
    char pattern[] = "/tmp/vf_XXXXXX";
    ASSERT_NE(mkdtemp(pattern), nullptr);
    temp_ = pattern;
    std::filesystem::create_directory(temp_ / "font");
    write_file(temp_ / "font" / "font.dat", font_dat);
    for (const std::string& name : copies)
      std::filesystem::copy_file(data_dir + "font/" + name, temp_ / "font" / name);
    settings.exe_dir = temp_.string() + "/";
  }
  std::filesystem::path font_dir() const { return temp_ / "font"; }

  std::filesystem::path temp_;
  bool captured_ = true;
};

#endif
