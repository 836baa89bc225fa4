// A folder of a test's own under the system's temporary folder, and whole-file
// reads and writes.
#ifndef VUX_TESTS_HARNESS_TEMP_DIR_H
#define VUX_TESTS_HARNESS_TEMP_DIR_H

#include <filesystem>
#include <string>

// Makes a fresh, uniquely named folder when constructed and removes it with
// everything in it when destroyed, so also when the test fails. A failure to
// make it fails the test and leaves dir() empty.
class temp_dir {
 public:
  temp_dir();
  ~temp_dir();
  temp_dir(temp_dir&& other) noexcept;
  temp_dir& operator=(temp_dir&& other) noexcept;
  temp_dir(const temp_dir&) = delete;
  temp_dir& operator=(const temp_dir&) = delete;

  const std::filesystem::path& dir() const { return dir_; }
  // Where the file or folder name (which may hold "/") lies in the folder.
  std::filesystem::path path(const std::string& name) const { return dir_ / name; }
  // Writes text as the file name, making the folders it lies in; its path.
  std::filesystem::path write(const std::string& name, const std::string& text) const;

 private:
  void remove();
  std::filesystem::path dir_;
};

// Writes text as the whole file, making the folders it lies in.
void write_file(const std::filesystem::path& path, const std::string& text);

// Reads a whole file; empty when it cannot be read.
std::string read_file(const std::filesystem::path& path);

#endif
