// Renders PostScript or EPS with Ghostscript, or SVG with rsvg-convert, to a
// PNG and reads its pixels; runs the other programs tests look at files with.
#ifndef VUX_TESTS_HARNESS_RENDER_H
#define VUX_TESTS_HARNESS_RENDER_H

#include <cstdint>
#include <filesystem>
#include <string>
#include <vector>

struct rgb {
  uint8_t r = 0, g = 0, b = 0;
  bool operator==(const rgb&) const = default;

  // The colours pixel checks look for.
  static const rgb white, black, red, blue;
};
constexpr rgb rgb::white{255, 255, 255};
constexpr rgb rgb::black{0, 0, 0};
constexpr rgb rgb::red{255, 0, 0};
constexpr rgb rgb::blue{0, 0, 255};

// Pages are rendered at 72 dpi, one pixel a point.
constexpr double points_per_cm = 72.0 / 2.54;
constexpr double cm_per_pixel = 2.54 / 72;

struct rendered_page {
  bool ok = false;        // Ghostscript succeeded and printed no error text
  std::string gs_output;  // everything Ghostscript printed
  int width = 0, height = 0;
  std::vector<uint8_t> pixels;  // rows from the top, three bytes a pixel

  // Pixel at (x, y) in device pixels, y counted from the bottom of the page,
  // as PostScript counts it.
  rgb at(int x, int y) const;
  // The pixel under a point given in centimetres from the lower left corner.
  rgb at_cm(double x_cm, double y_cm) const;
};

// Where user (0, 0) lands on a rendered portrait PostScript page: the page
// set-up moves the figure by this margin (EPS output has none).
constexpr double portrait_origin_x_cm = 1.5;
constexpr double portrait_origin_y_cm = 1.01;

// The pixel column and row under user x and y, in cm, of a portrait
// PostScript page.
int user_pixel_x(double x_cm);
int user_pixel_y(double y_cm);

// The pixel under user point (x, y), in cm, of a portrait PostScript page.
rgb user_colour(const rendered_page& page, double x_cm, double y_cm);

// True when a pixel within radius pixels of user point (x, y) of a portrait
// PostScript page is not white.
bool user_ink_near(const rendered_page& page, double x_cm, double y_cm, int radius = 2);

// An EPS page cropped to its bounding box, which starts at -1 -1, has user
// (0, 0) this many points in from its lower left corner.
constexpr int eps_origin_points = 1;

// The pixel under user point (x, y), in cm, of a cropped EPS page.
rgb eps_user_colour(const rendered_page& page, double x_cm, double y_cm);

// The box of the pixels of one colour, in user cm of a portrait page.
struct ink_box {
  bool any = false;
  double xmin = 1e30, xmax = -1e30, ymin = 1e30, ymax = -1e30;
  double width() const { return xmax - xmin; }
  double mid_x() const { return (xmin + xmax) / 2; }
  double mid_y() const { return (ymin + ymax) / 2; }
};

// The ink of colour on a portrait PostScript page within the given user
// region (cm); pixel (px, py) covers user x from its left edge to one pixel further.
ink_box ink_of(const rendered_page& page, rgb colour, double x_from = -10, double x_to = 100,
               double y_from = -10, double y_to = 100);

// Renders file at 72 dpi (one pixel a point). EPS files are cropped to their
// bounding box when eps_crop is set.
rendered_page render_postscript(const std::filesystem::path& file, bool eps_crop = false);

// Renders file at dpi dots per inch, EPS files cropped when eps_crop is set.
rendered_page render_postscript_at(const std::filesystem::path& file, int dpi,
                                   bool eps_crop = false);

// How two renders of one page differ: the pixels of another colour, the
// largest difference of one colour channel, and those of the pixels that do
// not lie on an edge in both (a pixel of another colour next to them), where
// more than an edge moved by a fraction of a pixel.
struct render_difference {
  bool same_size = false;
  long pixels = 0;
  int largest = 0;
  long off_edges = 0;
};
render_difference compare_renders(const rendered_page& a, const rendered_page& b);

// Reads the pixels of a PNG file; ok is set when it could be read.
rendered_page read_png_page(const std::filesystem::path& file);

// True when gs is on the PATH.
bool ghostscript_available();

// True when program is on the PATH.
bool program_available(const std::string& program);

// Runs args (args[0] the program, found on the PATH; every argument passed as
// it is) and returns what it printed on both streams; status is its exit status.
std::string program_output(const std::vector<std::string>& args, int& status);

// Renders an SVG file with rsvg-convert at 72 dpi (one pixel a point) on white.
rendered_page render_svg(const std::filesystem::path& file);

#endif
