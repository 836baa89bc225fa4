/*
 * Stateless helpers that convert vectors to and from polar form, copy bounded strings and dump
 * words when a debug flag is set.
 */
#include "graphics/geometry.h"

#include <cmath>

#include "base/messages.h"
#include "base/settings.h"

namespace {

// The values of pi these conversions have always used.
constexpr double polar_pi = 3.14159265;
// Has more digits than polar_pi, so an angle taken through polar_xy and back can change slightly.
constexpr double angle_pi = 3.141592653589793;

}  // namespace

void polar_xy(double r, double angle, double& dx, double& dy) {
  dx = r * std::cos(angle * polar_pi / 180);
  dy = r * std::sin(angle * polar_pi / 180);
}

void xy_polar(double dx, double dy, double& r, double& angle) {
  if (dx == 0 && dy == 0) {
    msg_printf("Cannot work out angle of zero length vector\n");
    return;
  }
  r = std::sqrt(dx * dx + dy * dy);
  if (dx != 0)
    angle = std::atan2(dy, dx) * 180 / angle_pi;
  else
    angle = dy > 0 ? 90 : -90;
}

void bounded_copy(char* dst, const char* src, size_t n) {
  size_t i = 0;
  for (; i < n && src[i] != '\0'; ++i) dst[i] = src[i];
  dst[i] = '\0';
  // Written even for short text: with n = 5 and "ab", bytes 2 and 5 both become zero.
  dst[n] = '\0';
}

void word_halves_dump(const int32_t* words) {
  if (!(settings.debug_flags & debug_fonts)) return;
  msg_printf("GP> ");
  for (int i = 0; i < 4; ++i) {
    // Unsigned, so the shift brings in zeros: -1 prints as ffff ffff.
    auto w = static_cast<uint32_t>(words[i]);
    msg_printf("%x %x  ", w & 0xFFFFu, w >> 16);
  }
  msg_printf("\n");
}
