// Values carried in a double's bytes.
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

// The carried code as a 16-bit signed number: a marker or font number. A
// code beyond 16 bits (CVTINT of a large number) is held to the nearer end,
// so that it names no marker or font rather than whichever its low bits do.
inline int carried_code16(double value) {
  int32_t code = carried_value(value);
  return code > INT16_MAX ? INT16_MAX : code < INT16_MIN ? INT16_MIN : code;
}

#endif
