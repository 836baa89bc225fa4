// Whole binary files of the font directory and little-endian fields read
// from them with bounds checks.
#ifndef VUX_TEXT_BINARY_FILE_H
#define VUX_TEXT_BINARY_FILE_H

#include <cstddef>
#include <cstdint>
#include <string>
#include <vector>

// Reads the whole file at path into bytes. False when it cannot be opened
// or read, or is a directory (a font entry without a file name names one).
bool binary_read_all(const std::string& path, std::vector<unsigned char>& bytes);

// A cursor over read bytes; every read past the end fails and sets bad.
struct binary_cursor {
  const std::vector<unsigned char>& bytes;
  size_t pos = 0;
  bool bad = false;

  size_t left() const { return pos < bytes.size() ? bytes.size() - pos : 0; }
  bool take(size_t n);  // advances over n bytes when they are there
  int16_t int16();
  float float32();
};

#endif
