/*
 * Loads a whole regular file into memory and decodes little-endian numbers from bytes through a
 * bounds-checked cursor, whose bad flag makes further reads return 0.
 */
#include "text/binary_file.h"

#include <sys/stat.h>
#include <cstdio>
#include <cstring>

bool binary_read_all(const std::string& path, std::vector<unsigned char>& bytes) {
  bytes.clear();
  FILE* file = std::fopen(path.c_str(), "rb");
  if (!file) return false;
  struct stat info;
  if (fstat(fileno(file), &info) != 0 || !S_ISREG(info.st_mode)) {
    std::fclose(file);
    return false;
  }
  unsigned char buffer[8192];
  size_t n;
  while ((n = std::fread(buffer, 1, sizeof buffer, file)) > 0)
    bytes.insert(bytes.end(), buffer, buffer + n);
  // A read error also ends the loop, so on false bytes may hold part of the file.
  bool ok = !std::ferror(file);
  std::fclose(file);
  return ok;
}

bool binary_cursor::take(size_t n) {
  if (bad || n > left()) {
    bad = true;
    return false;
  }
  // Callers find their bytes just behind pos.
  pos += n;
  return true;
}

int16_t binary_cursor::int16() {
  if (!take(2)) return 0;
  // Bytes FE FF give 0xFFFE, which is -2.
  return static_cast<int16_t>(bytes[pos - 2] | (bytes[pos - 1] << 8));
}

float binary_cursor::float32() {
  if (!take(4)) return 0;
  uint32_t word =
      static_cast<uint32_t>(bytes[pos - 4]) | (static_cast<uint32_t>(bytes[pos - 3]) << 8) |
      (static_cast<uint32_t>(bytes[pos - 2]) << 16) | (static_cast<uint32_t>(bytes[pos - 1]) << 24);
  float value;
  std::memcpy(&value, &word, sizeof value);
  return value;
}
