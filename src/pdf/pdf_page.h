#pragma once
// The program's PDF writer: pages of a given size in millimetres, text in the
// embedded Liberation Sans faces placed by its baseline, straight rules and
// images, with coordinates measured from the bottom-left corner. The invoice
// and the cash receipt are both drawn with it.
#include <cairo.h>

#include <string>
#include <string_view>
#include <vector>

namespace tavorin::pdf {

struct Rgb {
  double r = 0, g = 0, b = 0;
  bool operator==(const Rgb&) const = default;
};

// Points per millimetre (72 / 25.4).
inline constexpr double kPtPerMm = 2.834646;

// The lines of a text split at LF (a CR before it dropped).
std::vector<std::string> split_lines(std::string_view text);

// The two faces, loaded once for the process: cairo keeps scaled fonts in its
// caches beyond one document, so the faces (and their library) stay alive.
// Throws AppError(Pdf) when a face cannot be loaded.
struct Faces {
  cairo_font_face_t* regular = nullptr;
  cairo_font_face_t* bold = nullptr;
};
const Faces& faces();

// One document being drawn, in millimetres from the bottom-left corner.
class Page {
 public:
  Page(std::string* sink, double width_mm, double height_mm, const char* title);
  ~Page();
  Page(const Page&) = delete;
  Page& operator=(const Page&) = delete;

  void text(double x, double y, cairo_font_face_t* face, double size, std::string_view s, Rgb colour = {});
  // Width of a text in millimetres.
  double width(cairo_font_face_t* face, double size, const std::string& s);
  void rule(double y, double x0 = 15, double x1 = 195, Rgb colour = {});
  // The image with its bottom-left corner at (x, y) mm, `w_mm` wide.
  void image(cairo_surface_t* img, double x, double y, double w_mm, double h_mm);
  void next_page();
  // Ends the document and answers its bytes; AppError(Pdf) with cairo's text on a failure.
  std::string finish();

 private:
  std::string* sink_;
  double height_mm_;
  cairo_surface_t* surface_ = nullptr;
  cairo_t* cr_ = nullptr;
};

// A text wrapped at word boundaries to `max_mm` (its own line breaks kept); a
// word longer than a line is broken where it no longer fits.
std::vector<std::string> wrap(Page& page, cairo_font_face_t* face, double size, const std::string& text,
                              double max_mm);

}  // namespace tavorin::pdf
