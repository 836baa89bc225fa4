/*
 * Gives each temp_dir object sole ownership of one folder on disk, with dir_ as the only record of
 * it. An empty dir_ means nothing is owned, which is the state after a failed construction, a move
 * or a removal. The file helpers report no errors themselves.
 */
#include "harness/temp_dir.h"

#include <gtest/gtest.h>
#include <stdlib.h>

#include <fstream>
#include <sstream>
#include <utility>

namespace fs = std::filesystem;

temp_dir::temp_dir() {
  // Kept short: messages that name files in it are cut at 80 characters.
  std::string pattern = (fs::temp_directory_path() / "vux-XXXXXX").string();
  // mkdtemp replaces the X's in place, so pattern holds the real folder name only after it
  // succeeds.
  if (mkdtemp(pattern.data()))
    dir_ = pattern;
  else
    ADD_FAILURE() << "cannot make a temporary folder from " << pattern;
}

temp_dir::~temp_dir() { remove(); }

temp_dir::temp_dir(temp_dir&& other) noexcept : dir_(std::exchange(other.dir_, {})) {}

temp_dir& temp_dir::operator=(temp_dir&& other) noexcept {
  // Without this check a self-move would delete the folder it is meant to keep.
  if (this != &other) {
    remove();
    dir_ = std::exchange(other.dir_, {});
  }
  return *this;
}

void temp_dir::remove() {
  if (dir_.empty()) return;
  std::error_code ignored;
  // The error code overload keeps a failed removal from throwing out of the destructor or the
  // noexcept move.
  fs::remove_all(dir_, ignored);
  dir_.clear();
}

fs::path temp_dir::write(const std::string& name, const std::string& text) const {
  fs::path file = path(name);
  write_file(file, text);
  return file;
}

void write_file(const fs::path& path, const std::string& text) {
  std::error_code ignored;  // a folder that cannot be made shows as a file that cannot be written
  if (path.has_parent_path()) fs::create_directories(path.parent_path(), ignored);
  std::ofstream(path, std::ios::binary) << text;
}

std::string read_file(const fs::path& path) {
  std::ifstream in(path, std::ios::binary);
  std::ostringstream text;
  text << in.rdbuf();
  return text.str();
}
