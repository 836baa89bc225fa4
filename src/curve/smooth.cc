#include "curve/smooth.h"

#include <cmath>
#include <cstddef>

#include "base/memory.h"
#include "base/messages.h"

namespace {

// Prints the closing line of a refused fit and hands its number back.
int32_t refuse(const char* text, int32_t number) {
  msg_printf("%s  %ld \n", text, static_cast<long>(number));
  return number;
}

size_t at(int32_t index) { return static_cast<size_t>(index); }

int32_t check_arguments(int32_t mode, int32_t l, int32_t m, int32_t n) {
  if (mode < smooth_mode_function || mode > smooth_mode_parametric)
    return refuse("Cannot SMOOTH: Mode out of proper range 1..2", smooth_error_mode);
  if (l <= 1) return refuse("Cannot SMOOTH: L = 1 or less", smooth_error_count);
  if (m <= 1) return refuse("Cannot SMOOTH: M = 1 or less", smooth_error_count);
  // 64 bits: large L and M must be refused, not wrapped round.
  const long long wanted = static_cast<long long>(l - 1) * m + 1;
  if (n != wanted) {
    msg_printf("Improper n value %ld, wanted %lld \n", static_cast<long>(n), wanted);
    msg_printf("n0 %ld, lm1 %ld,  m0 %ld  l0 %ld \n", static_cast<long>(n),
               static_cast<long>(l - 1), static_cast<long>(m), static_cast<long>(l));
    return refuse("Cannot SMOOTH: Improper N value", smooth_error_output);
  }
  return smooth_ok;
}

// The function form needs x running strictly one way, the first two setting which.
int32_t check_function_order(const float* x, int32_t l) {
  if (x[0] == x[1]) {
    msg_printf("Identical x values 1, %g %g \n", static_cast<double>(x[0]),
               static_cast<double>(x[1]));
    return refuse("Cannot SMOOTH: Identical X values", smooth_error_identical);
  }
  const bool rising = x[1] > x[0];
  for (int32_t i = 1; i + 1 < l; ++i) {
    const float from = x[at(i)], to = x[at(i + 1)];
    if (to == from) {
      if (rising)
        msg_printf("Identical x values i, %g %g \n", static_cast<double>(from),
                   static_cast<double>(to));
      else
        msg_printf("Identical x aavalues i, %g %g \n", static_cast<double>(from),
                   static_cast<double>(to));
      return refuse("Cannot SMOOTH: Identical X values", smooth_error_identical);
    }
    if (rising ? to < from : to > from)
      return refuse("Cannot SMOOTH: X values out of sequence", smooth_error_sequence);
  }
  return smooth_ok;
}

// The parametric form only needs every interval to have a length.
int32_t check_repeated_points(const float* x, const float* y, int32_t l) {
  for (int32_t i = 0; i + 1 < l; ++i)
    if (x[at(i)] == x[at(i + 1)] && y[at(i)] == y[at(i + 1)])
      return refuse("Cannot SMOOTH: Identical X and Y values", smooth_error_sequence);
  return smooth_ok;
}

// One value per interval k = 1 .. l - 1 (from point k to point k + 1), with
// two more at each end (k = -1, 0 and l, l + 1) continued linearly, so that
// every point has two intervals on either side.
class interval_values {
 public:
  explicit interval_values(int32_t l) : l_(l), values_(at(l + 3)) {}
  float& operator[](int32_t k) { return values_[at(k + 1)]; }

  void extend_ends() {
    interval_values& v = *this;
    if (l_ == 2) {
      // One interval: the only straight continuation is the interval itself.
      v[-1] = v[0] = v[2] = v[3] = v[1];
      return;
    }
    v[0] = 2.0f * v[1] - v[2];
    v[-1] = 2.0f * v[0] - v[1];
    v[l_] = 2.0f * v[l_ - 1] - v[l_ - 2];
    v[l_ + 1] = 2.0f * v[l_] - v[l_ - 1];
  }

 private:
  int32_t l_;
  mem_vector<float> values_;
};

float length(float a, float b) { return std::hypot(a, b); }

// Output points of each input interval, input point i at (i - 1) * m.
struct fit_output {
  float* u;
  float* v;
  int32_t m;
  size_t first(int32_t interval) const { return at((interval - 1) * m); }
};

void fit_function(const float* x, const float* y, int32_t l, fit_output out) {
  interval_values a(l), slope(l);
  for (int32_t i = 1; i < l; ++i) {
    a[i] = x[at(i)] - x[at(i - 1)];
    slope[i] = (y[at(i)] - y[at(i - 1)]) / a[i];
  }
  slope.extend_ends();
  // Akima's slope at point i: the two interval slopes beside it, each weighted
  // by how much the slopes on the far side change.
  mem_vector<float> t(at(l + 1));
  for (int32_t i = 1; i <= l; ++i) {
    float w1 = std::fabs(slope[i + 1] - slope[i]);
    float w2 = std::fabs(slope[i - 1] - slope[i - 2]);
    if (w1 + w2 == 0.0f) w1 = w2 = 0.5f;
    t[at(i)] = (w1 * slope[i - 1] + w2 * slope[i]) / (w1 + w2);
  }
  for (int32_t i = 1; i < l; ++i) {
    const float xi = x[at(i - 1)], yi = y[at(i - 1)], width = a[i], m = slope[i];
    const float t0 = t[at(i)], t1 = t[at(i + 1)];
    const float c2 = (3.0f * m - 2.0f * t0 - t1) / width;
    const float c3 = (t0 + t1 - 2.0f * m) / (width * width);
    const float h = width / static_cast<float>(out.m);
    const size_t first = out.first(i);
    out.u[first] = xi;
    out.v[first] = yi;
    float s = 0.0f;
    for (int32_t j = 1; j < out.m; ++j) {
      s += h;
      out.u[first + at(j)] = xi + s;
      out.v[first + at(j)] = ((c3 * s + c2) * s + t0) * s + yi;
    }
  }
}

void fit_parametric(const float* x, const float* y, int32_t l, fit_output out) {
  interval_values a(l), b(l);
  for (int32_t i = 1; i < l; ++i) {
    a[i] = x[at(i)] - x[at(i - 1)];
    b[i] = y[at(i)] - y[at(i - 1)];
  }
  a.extend_ends();
  b.extend_ends();
  // Unit tangent at point i: the two chords beside it, each weighted by how
  // sharply the curve turns on the far side.
  mem_vector<float> cosines(at(l + 1)), sines(at(l + 1));
  for (int32_t i = 1; i <= l; ++i) {
    float wa = std::fabs(a[i] * b[i + 1] - a[i + 1] * b[i]);
    float wb = std::fabs(a[i - 2] * b[i - 1] - a[i - 1] * b[i - 2]);
    if (wa + wb == 0.0f) {
      wa = length(a[i], b[i]);
      wb = length(a[i - 1], b[i - 1]);
    }
    float c = wa * a[i - 1] + wb * a[i];
    float s = wa * b[i - 1] + wb * b[i];
    const float square = c * c + s * s;
    if (square != 0.0f) {
      const float root = std::sqrt(square);
      c /= root;
      s /= root;
    }
    cosines[at(i)] = c;
    sines[at(i)] = s;
  }
  const float dt = 1.0f / static_cast<float>(out.m);
  for (int32_t i = 1; i < l; ++i) {
    const float xi = x[at(i - 1)], yi = y[at(i - 1)];
    const float r = length(a[i], b[i]);
    const float c0 = cosines[at(i)], c1 = cosines[at(i + 1)];
    const float s0 = sines[at(i)], s1 = sines[at(i + 1)];
    const float qx = r * c0, px = 3.0f * a[i] - (2.0f * c0 + c1) * r, ox = a[i] - qx - px;
    const float qy = r * s0, py = 3.0f * b[i] - (2.0f * s0 + s1) * r, oy = b[i] - qy - py;
    const size_t first = out.first(i);
    out.u[first] = xi;
    out.v[first] = yi;
    float t = 0.0f;
    for (int32_t j = 1; j < out.m; ++j) {
      t += dt;
      out.u[first + at(j)] = xi + ((ox * t + px) * t + qx) * t;
      out.v[first + at(j)] = yi + ((oy * t + py) * t + qy) * t;
    }
  }
}

// The powers of two by which the fit divides x and y. Its sums multiply up to
// six steps between points (c * c in the parametric form is a cross product
// times a step, squared), which overflow 32-bit floats for steps in the
// millions and underflow for steps around a millionth; with the largest step
// brought into [0.5, 1) neither can happen. A power of two scales every float
// operation exactly, so data that fit without it give the same bits.
struct fit_scale {
  int x = 0, y = 0;
};

double largest_step(const float* v, int32_t l) {
  double largest = 0;
  for (int32_t i = 0; i + 1 < l; ++i)
    largest = std::fmax(
        largest, std::fabs(static_cast<double>(v[at(i + 1)]) - static_cast<double>(v[at(i)])));
  return largest;
}

int exponent_of(double largest) {
  if (!(largest > 0) || !std::isfinite(largest)) return 0;
  int exponent = 0;
  std::frexp(largest, &exponent);
  return exponent;
}

// The function form is unchanged by scaling x and y apart; the parametric
// form measures lengths and angles, so both take one scale.
fit_scale scale_for(int32_t mode, const float* x, const float* y, int32_t l) {
  const double dx = largest_step(x, l), dy = largest_step(y, l);
  if (mode == smooth_mode_function) return {exponent_of(dx), exponent_of(dy)};
  const int both = exponent_of(std::fmax(dx, dy));
  return {both, both};
}

mem_vector<float> scaled(const float* v, int32_t l, int exponent) {
  mem_vector<float> out(at(l));
  for (int32_t i = 0; i < l; ++i) out[at(i)] = std::ldexp(v[at(i)], -exponent);
  return out;
}

}  // namespace

int32_t smooth_fit(int32_t mode, const float* x, const float* y, int32_t l, int32_t m, float* u,
                   float* v, int32_t n) {
  int32_t error = check_arguments(mode, l, m, n);
  if (error == smooth_ok)
    error =
        mode == smooth_mode_function ? check_function_order(x, l) : check_repeated_points(x, y, l);
  if (error != smooth_ok) return error;
  const fit_scale scale = scale_for(mode, x, y, l);
  const mem_vector<float> xs = scaled(x, l, scale.x), ys = scaled(y, l, scale.y);
  fit_output out{u, v, m};
  if (mode == smooth_mode_function)
    fit_function(xs.data(), ys.data(), l, out);
  else
    fit_parametric(xs.data(), ys.data(), l, out);
  for (int32_t j = 0; j + 1 < n; ++j) {
    u[at(j)] = std::ldexp(u[at(j)], scale.x);
    v[at(j)] = std::ldexp(v[at(j)], scale.y);
  }
  // The last input point closes the last interval.
  u[at(n - 1)] = x[at(l - 1)];
  v[at(n - 1)] = y[at(l - 1)];
  return smooth_ok;
}

bool smooth_data(double*& x, double*& y, int16_t*& miss, int& n, int method) {
  if (n < smooth_min_points || n > smooth_max_points) return false;
  const int32_t count = n;
  mem_vector<float> xs(at(count)), ys(at(count));
  for (int32_t i = 0; i < count; ++i) {
    xs[at(i)] = static_cast<float>(x[at(i)]);
    ys[at(i)] = static_cast<float>(y[at(i)]);
  }
  mem_vector<float> us(at(smooth_capacity)), vs(at(smooth_capacity));
  const int32_t mode = method != 0 ? smooth_mode_parametric : smooth_mode_function;
  const int32_t m = smooth_intervals / (count - 1);
  const int32_t total = (count - 1) * m + 1;
  auto* new_x = static_cast<double*>(mem_zalloc_n(at(smooth_capacity), sizeof(double)));
  auto* new_y = static_cast<double*>(mem_zalloc_n(at(smooth_capacity), sizeof(double)));
  if (smooth_fit(mode, xs.data(), ys.data(), count, m, us.data(), vs.data(), total) == smooth_ok) {
    for (int32_t i = 0; i < total; ++i) {
      new_x[at(i)] = static_cast<double>(us[at(i)]);
      new_y[at(i)] = static_cast<double>(vs[at(i)]);
    }
    n = total;
  } else {
    // Drawn unsmoothed: the points as they came, not their 32-bit copies.
    for (int32_t i = 0; i < count; ++i) {
      new_x[at(i)] = x[at(i)];
      new_y[at(i)] = y[at(i)];
    }
  }
  x = new_x;
  y = new_y;
  miss = static_cast<int16_t*>(mem_zalloc_n(at(smooth_capacity), sizeof(int16_t)));
  return true;
}

void smooth_free(double* x, double* y, int16_t* miss) {
  mem_free(x, "smooth x");
  mem_free(y, "smooth y");
  mem_free(miss, "smooth miss");
}
