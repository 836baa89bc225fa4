// Linked into a static vux only, through the linker's --wrap: the shared C
// library's acos, asin and log10 answer an argument outside their domain
// with a positive NaN, the static one with a negative NaN. Messages and
// output print that NaN ("nan" or "-nan"), so the static binary keeps the
// shared library's answer and writes what a dynamically linked vux writes.
#include <cmath>

extern "C" {
double __real_acos(double x);
double __real_asin(double x);
double __real_log10(double x);
double __wrap_acos(double x);
double __wrap_asin(double x);
double __wrap_log10(double x);
}

namespace {

// A NaN made from a number (not passed through) loses its sign.
double domain_nan_positive(double x, double r) {
  return std::isnan(r) && !std::isnan(x) ? std::fabs(r) : r;
}

}  // namespace

double __wrap_acos(double x) { return domain_nan_positive(x, __real_acos(x)); }
double __wrap_asin(double x) { return domain_nan_positive(x, __real_asin(x)); }
double __wrap_log10(double x) { return domain_nan_positive(x, __real_log10(x)); }
