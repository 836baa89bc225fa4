// Values carried in a double's bytes, and script numbers held to an int.
// A colour, fill, marker or font constant travels through expressions as a
// 64-bit value whose first four bytes hold the code and whose last four are
// zero; colours and fills use all 32 bits of the code, markers and fonts the
// low 16.
#ifndef VUX_BASE_CARRIED_H
#define VUX_BASE_CARRIED_H

#include <cstdint>
#include <cstring>

// The double that carries a 32-bit code.
inline double carried(int32_t code) {
  unsigned char bytes[8] = {};
  std::memcpy(bytes, &code, 4);
  double d;
  std::memcpy(&d, bytes, 8);
  return d;
}

// The 32-bit code a value carries (colours, fills, CVTINT).
inline int32_t carried_value(double d) {
  int32_t code;
  std::memcpy(&code, &d, 4);
  return code;
}

// The same bits unsigned: a colour or fill value.
inline uint32_t operand_carried(double value) {
  return static_cast<uint32_t>(carried_value(value));
}

// The low 16 bits of the carried code as a signed number: a marker or font number.
inline int carried_code16(double value) {
  return static_cast<int16_t>(carried_value(value) & 0xffff);
}

// x truncated towards zero, held to the range of int (NaN gives 0): script
// values may be any double, and converting one out of range is undefined.
inline int truncate_to_int(double x) {
  if (!(x == x)) return 0;
  if (x >= 2147483647.0) return 2147483647;
  if (x <= -2147483648.0) return -2147483647 - 1;
  return static_cast<int>(x);
}

#endif
