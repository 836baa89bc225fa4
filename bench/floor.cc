// The floor of a line graph: the least a program must do to turn a two-column
// data file into one "x y l" PostScript line per point. It reads the whole
// file at once, parses with std::from_chars, maps each point into page
// coordinates, prints with std::to_chars (the six digits of "%g") and hands
// the output to the system in big pieces. Given no output, it only reads:
// the points go into two arrays of doubles, the floor of reading DATA.
//
//     vux_floor data.dat out.ps
//     vux_floor data.dat
#include <charconv>
#include <cstdio>
#include <string>
#include <vector>

namespace {

bool read_all(const char* path, std::string& text) {
  std::FILE* f = std::fopen(path, "rb");
  if (!f) return false;
  char piece[1 << 16];
  size_t got;
  while ((got = std::fread(piece, 1, sizeof piece, f)) > 0) text.append(piece, got);
  std::fclose(f);
  return true;
}

bool is_blank(char c) { return c == ' ' || c == '\t' || c == ',' || c == '\r'; }

// Parses the next number of the line at p; false at the end of the line.
bool next_number(const char*& p, const char* end, double& v) {
  while (p < end && is_blank(*p)) ++p;
  if (p >= end || *p == '\n') return false;
  auto r = std::from_chars(p, end, v);
  if (r.ec != std::errc()) v = 0;
  p = r.ptr;
  while (p < end && !is_blank(*p) && *p != '\n') ++p;
  return true;
}

char* put_g(char* out, double v) {
  return std::to_chars(out, out + 32, v, std::chars_format::general, 6).ptr;
}

// Every point of the file into two arrays; prints their count and the last y.
int read_points(const std::string& text) {
  std::vector<double> xs, ys;
  const char* p = text.data();
  const char* end = p + text.size();
  while (p < end) {
    double x, y;
    if (next_number(p, end, x) && next_number(p, end, y)) {
      xs.push_back(x);
      ys.push_back(y);
    }
    while (p < end && *p != '\n') ++p;
    if (p < end) ++p;
  }
  std::printf("%zu points, the last y %g\n", xs.size(), ys.empty() ? 0.0 : ys.back());
  return 0;
}

}  // namespace

int main(int argc, char** argv) {
  if (argc != 2 && argc != 3) {
    std::fprintf(stderr, "usage: vux_floor data.dat [out.ps]\n");
    return 2;
  }
  std::string text;
  if (!read_all(argv[1], text)) return 1;
  if (argc == 2) return read_points(text);
  std::FILE* out = std::fopen(argv[2], "wb");
  if (!out) return 1;
  constexpr size_t piece = 1 << 16;
  std::vector<char> buffer(piece + 128);
  char* w = buffer.data();
  const char* p = text.data();
  const char* end = p + text.size();
  // A fixed window, as a graph with known axes would map its points.
  const double sx = 400.0, ox = 50.0, sy = 120.0, oy = 200.0;
  while (p < end) {
    double x, y;
    if (next_number(p, end, x) && next_number(p, end, y)) {
      w = put_g(w, x * sx + ox);
      *w++ = ' ';
      w = put_g(w, y * sy + oy);
      *w++ = ' ';
      *w++ = 'l';
      *w++ = '\n';
      if (static_cast<size_t>(w - buffer.data()) >= piece) {
        std::fwrite(buffer.data(), 1, static_cast<size_t>(w - buffer.data()), out);
        w = buffer.data();
      }
    }
    while (p < end && *p != '\n') ++p;
    if (p < end) ++p;
  }
  std::fwrite(buffer.data(), 1, static_cast<size_t>(w - buffer.data()), out);
  return std::fclose(out) == 0 ? 0 : 1;
}
