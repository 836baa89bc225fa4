/*
 * Turns PostScript and SVG files into pixel arrays by running outside programs through the shell,
 * then answers questions about the pixels: the colour at a point, the box a colour covers, how two
 * renders differ. Renders at 72 dpi, where a pixel is one point, serve the centimetre lookups;
 * those at a chosen dpi serve the comparison. Pixels are three bytes each with rows from the top,
 * while the lookups count y from the bottom. A failed render shows in ok, to be checked before the
 * pixels are used.
 */
#include "harness/render.h"

#include <algorithm>

#include <png.h>
#include <sys/wait.h>

#include <cctype>
#include <cmath>
#include <cstdio>
#include <cstdlib>
#include <memory>

namespace fs = std::filesystem;

namespace {

// Runs command in a shell, its standard error joined to the output. The status is the raw one from
// pclose, so an exit with 1 arrives as 256; it is -1 when no pipe could be opened.
std::string run_capture(const std::string& command, int& status) {
  std::string output;
  FILE* pipe = popen((command + " 2>&1").c_str(), "r");
  if (!pipe) {
    status = -1;
    return output;
  }
  char buffer[4096];
  size_t n;
  while ((n = fread(buffer, 1, sizeof buffer, pipe)) > 0) output.append(buffer, n);
  status = pclose(pipe);
  return output;
}

bool read_png(const fs::path& path, rendered_page& page) {
  png_image image{};
  image.version = PNG_IMAGE_VERSION;
  if (!png_image_begin_read_from_file(&image, path.c_str())) return false;
  // The format has to be set before PNG_IMAGE_SIZE, which works out the buffer from it; libpng
  // then converts whatever the file holds to three bytes a pixel.
  image.format = PNG_FORMAT_RGB;
  page.width = static_cast<int>(image.width);
  page.height = static_cast<int>(image.height);
  page.pixels.resize(PNG_IMAGE_SIZE(image));
  bool ok = png_image_finish_read(&image, nullptr, page.pixels.data(), 0, nullptr) != 0;
  png_image_free(&image);
  return ok;
}

// The pixel a distance from the lower left corner of the page lies in.
int pixel_of_cm(double cm) { return static_cast<int>(std::floor(cm * points_per_cm)); }

// Quotes text as one shell word. A single quote inside closes the word, adds an escaped quote and
// opens it again: it's becomes 'it'\''s'.
std::string quoted(const std::string& text) {
  std::string q = "'";
  for (char c : text) {
    if (c == '\'')
      q += "'\\''";
    else
      q += c;
  }
  return q + "'";
}

// Renders file with Ghostscript's device into out at dpi; true when it ran
// without an error. Its output goes into said.
bool run_ghostscript(const fs::path& file, const std::string& device, int dpi, bool eps_crop,
                     const fs::path& out, std::string& said) {
  std::string command =
      "gs -dSAFER -dBATCH -dNOPAUSE -sDEVICE=" + device + " -r" + std::to_string(dpi) + " ";
  if (eps_crop) command += "-dEPSCrop ";
  command += "-sOutputFile=" + quoted(out.string()) + " " + quoted(file.string());
  int status = 0;
  said = run_capture(command, status);
  // An error named in the output fails the render even when the exit status is 0.
  bool error_text =
      said.find("Error") != std::string::npos || said.find("error") != std::string::npos;
  return status == 0 && !error_text;
}

}  // namespace

rgb rendered_page::at(int x, int y) const {
  if (x < 0 || y < 0 || x >= width || y >= height) return rgb{};
  // Flips y, as the rows are stored from the top: on a page 10 wide and 5 high, pixel (2, 0) is in
  // row 4 and starts at byte (4 * 10 + 2) * 3 = 126.
  size_t row = static_cast<size_t>(height - 1 - y);
  size_t i = (row * static_cast<size_t>(width) + static_cast<size_t>(x)) * 3;
  return rgb{pixels[i], pixels[i + 1], pixels[i + 2]};
}

rgb rendered_page::at_cm(double x_cm, double y_cm) const {
  return at(pixel_of_cm(x_cm), pixel_of_cm(y_cm));
}

int user_pixel_x(double x_cm) { return pixel_of_cm(x_cm + portrait_origin_x_cm); }
int user_pixel_y(double y_cm) { return pixel_of_cm(y_cm + portrait_origin_y_cm); }

rgb user_colour(const rendered_page& page, double x_cm, double y_cm) {
  return page.at(user_pixel_x(x_cm), user_pixel_y(y_cm));
}

// Looks at a square of 2 * radius + 1 pixels a side around the point, so radius 1 tests 9 pixels
// and radius 0 just the one.
bool user_ink_near(const rendered_page& page, double x_cm, double y_cm, int radius) {
  int cx = user_pixel_x(x_cm), cy = user_pixel_y(y_cm);
  for (int dx = -radius; dx <= radius; ++dx)
    for (int dy = -radius; dy <= radius; ++dy)
      if (page.at(cx + dx, cy + dy) != rgb::white) return true;
  return false;
}

rgb eps_user_colour(const rendered_page& page, double x_cm, double y_cm) {
  // The origin is added after rounding, as a count of pixels; that fits renders at 72 dpi only.
  return page.at(pixel_of_cm(x_cm) + eps_origin_points, pixel_of_cm(y_cm) + eps_origin_points);
}

rendered_page read_png_page(const fs::path& file) {
  rendered_page page;
  page.ok = read_png(file, page);
  return page;
}

bool ghostscript_available() { return program_available("gs"); }

bool program_available(const std::string& program) {
  int status = 0;
  run_capture("command -v " + quoted(program), status);
  return status == 0;
}

std::string program_output(const std::vector<std::string>& args, int& status) {
  std::string command;
  for (const std::string& arg : args) command += (command.empty() ? "" : " ") + quoted(arg);
  std::string output = run_capture(command, status);
  // Turns the raw wait status into the plain exit status, 256 into 1; a failed start stays -1.
  if (status != -1 && WIFEXITED(status)) status = WEXITSTATUS(status);
  return output;
}

rendered_page render_svg(const fs::path& file) {
  rendered_page page;
  fs::path png = file;
  png += ".png";
  int status = 0;
  // At 72 dpi the SVG render has the same scale as render_postscript. The PNG stays beside the
  // source, fig.svg giving fig.svg.png.
  page.gs_output = program_output({"rsvg-convert", "--background-color=white", "--dpi-x=72",
                                   "--dpi-y=72", "-o", png.string(), file.string()},
                                  status);
  page.ok = status == 0 && read_png(png, page);
  return page;
}

rendered_page render_postscript(const fs::path& file, bool eps_crop) {
  rendered_page page;
  fs::path png = file;
  png += ".png";
  page.ok =
      run_ghostscript(file, "png16m", 72, eps_crop, png, page.gs_output) && read_png(png, page);
  return page;
}

namespace {

// Reads a binary PPM file (P6, 255 levels) as Ghostscript writes it.
bool read_ppm(const fs::path& path, rendered_page& page) {
  std::unique_ptr<FILE, int (*)(FILE*)> file(std::fopen(path.c_str(), "rb"), std::fclose);
  if (!file) return false;
  int fields[3] = {};
  if (std::fgetc(file.get()) != 'P' || std::fgetc(file.get()) != '6') return false;
  // Reads width, height and the highest level, skipping white space and comments before each. The
  // loop over the digits also takes the one character after the number, so after the third field
  // the file stands at the first pixel byte.
  for (int& field : fields) {
    int c = std::fgetc(file.get());
    while (c == '#' || std::isspace(c)) {
      if (c == '#')
        while (c != '\n' && c != EOF) c = std::fgetc(file.get());
      c = std::fgetc(file.get());
    }
    while (c >= '0' && c <= '9') {
      field = field * 10 + (c - '0');
      c = std::fgetc(file.get());
    }
  }
  if (fields[2] != 255) return false;
  page.width = fields[0];
  page.height = fields[1];
  page.pixels.resize(static_cast<size_t>(page.width) * static_cast<size_t>(page.height) * 3);
  return std::fread(page.pixels.data(), 1, page.pixels.size(), file.get()) == page.pixels.size();
}

// Where the pixel (x, y), rows from the top, starts in page.pixels.
size_t pixel_offset(const rendered_page& page, int x, int y) {
  return (static_cast<size_t>(y) * static_cast<size_t>(page.width) + static_cast<size_t>(x)) * 3;
}

// Whether pixel (x, y), rows from the top, lies on an edge: a pixel next to
// it has another colour.
bool on_edge(const rendered_page& page, int x, int y) {
  // The neighbourhood is cut off at the page's borders, so a border pixel is compared only with
  // neighbours that exist.
  const uint8_t* c = &page.pixels[pixel_offset(page, x, y)];
  for (int ny = std::max(0, y - 1); ny <= std::min(page.height - 1, y + 1); ++ny)
    for (int nx = std::max(0, x - 1); nx <= std::min(page.width - 1, x + 1); ++nx) {
      const uint8_t* p = &page.pixels[pixel_offset(page, nx, ny)];
      if (p[0] != c[0] || p[1] != c[1] || p[2] != c[2]) return true;
    }
  return false;
}

}  // namespace

rendered_page render_postscript_at(const fs::path& file, int dpi, bool eps_crop) {
  rendered_page page;
  fs::path ppm = file;
  ppm += ".ppm";
  page.ok =
      run_ghostscript(file, "ppmraw", dpi, eps_crop, ppm, page.gs_output) && read_ppm(ppm, page);
  std::error_code ignored;
  // Removed whether or not the render worked; the file may not exist, so an error here does not
  // matter.
  fs::remove(ppm, ignored);
  return page;
}

render_difference compare_renders(const rendered_page& a, const rendered_page& b) {
  render_difference d;
  d.same_size = a.width == b.width && a.height == b.height && a.pixels.size() == b.pixels.size();
  // Pixels of different sized pages cannot be paired, so the counts are left untouched.
  if (!d.same_size) return d;
  for (int y = 0; y < a.height; ++y)
    for (int x = 0; x < a.width; ++x) {
      size_t at = pixel_offset(a, x, y);
      const uint8_t* pa = &a.pixels[at];
      const uint8_t* pb = &b.pixels[at];
      if (pa[0] == pb[0] && pa[1] == pb[1] && pa[2] == pb[2]) continue;
      ++d.pixels;
      // The largest gap in any one component: (255, 255, 255) against (250, 255, 240) gives 15.
      for (int k = 0; k < 3; ++k) d.largest = std::max(d.largest, std::abs(pa[k] - pb[k]));
      // Outlines may differ slightly between renders, so a differing pixel counts as off the edges
      // unless it lies on an edge in both.
      if (!on_edge(a, x, y) || !on_edge(b, x, y)) ++d.off_edges;
    }
  return d;
}

ink_box ink_of(const rendered_page& page, rgb colour, double x_from, double x_to, double y_from,
               double y_to) {
  ink_box box;
  for (int py = 0; py < page.height; ++py)
    for (int px = 0; px < page.width; ++px) {
      if (page.at(px, py) != colour) continue;
      double x = px * cm_per_pixel - portrait_origin_x_cm;
      double y = py * cm_per_pixel - portrait_origin_y_cm;
      // The limits are tested against the pixel's lower left corner, in user cm.
      if (x < x_from || x > x_to || y < y_from || y > y_to) continue;
      box.any = true;
      box.xmin = std::min(box.xmin, x);
      // The far sides take in the whole pixel, so a single matching pixel gives a box one pixel
      // wide and high, not an empty one.
      box.xmax = std::max(box.xmax, x + cm_per_pixel);
      box.ymin = std::min(box.ymin, y);
      box.ymax = std::max(box.ymax, y + cm_per_pixel);
    }
  return box;
}
