/*
 * Draws text, lines and images through cairo onto PDF pages whose bytes collect in a string owned
 * by the caller. Positions are in millimetres from the bottom left corner and are turned into
 * cairo's points, counted from the top, in each drawing call. A page is filled, next_page starts
 * another, and finish comes last, because it releases the drawing context and hands over the
 * bytes. Wrapping measures text on the same Page, so that line breaks agree with the font and size
 * later drawn.
 */
#include "pdf/pdf_page.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include "error/app_error.h"
#include "support/text.h"

extern "C" {
// Marks around font data linked into the program; the distance between begin and end is its
// length.
extern const unsigned char tavorin_font_regular_begin[], tavorin_font_regular_end[];
extern const unsigned char tavorin_font_bold_begin[], tavorin_font_bold_end[];
}

namespace tavorin::pdf {

// Gives at least one line, even for empty text, and a final line feed adds an empty one:
// "a\r\nb\n" becomes "a", "b" and "". A carriage return is dropped only right before a line feed.
std::vector<std::string> split_lines(std::string_view text) {
  std::vector<std::string> out;
  std::size_t start = 0;
  while (true) {
    const auto lf = text.find('\n', start);
    std::string_view line = text.substr(start, lf == std::string_view::npos ? std::string_view::npos : lf - start);
    if (lf != std::string_view::npos && !line.empty() && line.back() == '\r') line.remove_suffix(1);
    out.emplace_back(line);
    if (lf == std::string_view::npos) break;
    start = lf + 1;
  }
  return out;
}

// The fonts load on the first call and are shared afterwards. If loading throws, the static stays
// unset and the next call tries again.
const Faces& faces() {
  static const Faces loaded = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw AppError(AppError::Kind::Pdf, "FreeType could not be initialised");
    auto load = [&](const unsigned char* begin, const unsigned char* end, const char* name) {
      FT_Face face = nullptr;
      const auto size = static_cast<FT_Long>(end - begin);
      if (size <= 0 || FT_New_Memory_Face(lib, begin, size, 0, &face) != 0)
        throw AppError(AppError::Kind::Pdf, std::string("Font could not be added: ") + name);
      // cairo does not take over the FreeType face, and FreeType reads the font data in place, so
      // the library, the face and the data have to stay alive as long as the font is used.
      cairo_font_face_t* f = cairo_ft_font_face_create_for_ft_face(face, 0);
      if (cairo_font_face_status(f) != CAIRO_STATUS_SUCCESS)
        throw AppError(AppError::Kind::Pdf, cairo_status_to_string(cairo_font_face_status(f)));
      return f;
    };
    Faces f;
    f.regular = load(tavorin_font_regular_begin, tavorin_font_regular_end, "LiberationSans-Regular");
    f.bold = load(tavorin_font_bold_begin, tavorin_font_bold_end, "LiberationSans-Bold");
    return f;
  }();
  return loaded;
}

// Keeps only a pointer to `sink`, and cairo may write to it until the surface is destroyed, so the
// string has to outlive the Page.
Page::Page(std::string* sink, double width_mm, double height_mm, const char* title)
    : sink_(sink), height_mm_(height_mm) {
  surface_ = cairo_pdf_surface_create_for_stream(
      [](void* closure, const unsigned char* data, unsigned int len) {
        static_cast<std::string*>(closure)->append(reinterpret_cast<const char*>(data), len);
        return CAIRO_STATUS_SUCCESS;
      },
      sink_, width_mm * kPtPerMm, height_mm * kPtPerMm);
  cairo_pdf_surface_set_metadata(surface_, CAIRO_PDF_METADATA_TITLE, title);
  cr_ = cairo_create(surface_);
  cairo_set_line_width(cr_, 1.0);
}

// Both pointers are null after finish; the tests cover a Page dropped before that, for example by
// an exception.
Page::~Page() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void Page::text(double x, double y, cairo_font_face_t* face, double size, std::string_view s, Rgb colour) {
  if (s.empty()) return;
  // Text that is not UTF-8 would put the cairo context into an error state, and later drawing on
  // it would have no effect.
  const std::string t = text::valid_utf8(s) ? std::string(s) : text::utf8_lossy_per_byte(s);
  cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
  cairo_set_font_face(cr_, face);
  cairo_set_font_size(cr_, size);
  // `y` is the height of the baseline: on a page of 297 mm, 280 lands 17 mm below the top.
  cairo_move_to(cr_, x * kPtPerMm, (height_mm_ - y) * kPtPerMm);
  cairo_show_text(cr_, t.c_str());
  // Showing text leaves a current point behind its end; this drops it so that it does not join a
  // later path.
  cairo_new_path(cr_);
  if (colour != Rgb{}) cairo_set_source_rgb(cr_, 0, 0, 0);
}

double Page::width(cairo_font_face_t* face, double size, const std::string& s) {
  cairo_set_font_face(cr_, face);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
  // Uses the advance rather than the inked width, so spaces at the end count as well.
  return e.x_advance / kPtPerMm;
}

void Page::rule(double y, double x0, double x1, Rgb colour) {
  cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
  cairo_move_to(cr_, x0 * kPtPerMm, (height_mm_ - y) * kPtPerMm);
  cairo_line_to(cr_, x1 * kPtPerMm, (height_mm_ - y) * kPtPerMm);
  cairo_stroke(cr_);
  if (colour != Rgb{}) cairo_set_source_rgb(cr_, 0, 0, 0);
}

void Page::image(cairo_surface_t* img, double x, double y, double w_mm, double h_mm) {
  const int w = cairo_image_surface_get_width(img), h = cairo_image_surface_get_height(img);
  cairo_save(cr_);
  // Moves the origin to the image's top left corner, as cairo draws downwards: on 297 mm, an image
  // 20 mm high at y 250 starts 27 mm from the top.
  cairo_translate(cr_, x * kPtPerMm, (height_mm_ - y - h_mm) * kPtPerMm);
  // One unit becomes one pixel of the image. Width and height scale separately, so the caller
  // keeps the proportions.
  cairo_scale(cr_, w_mm * kPtPerMm / w, h_mm * kPtPerMm / h);
  cairo_set_source_surface(cr_, img, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Page::next_page() { cairo_show_page(cr_); }

// Finishing the surface pushes the remaining bytes into the sink, so the status is read after that
// and before the surface is destroyed. The bytes are then moved out of the caller's string.
std::string Page::finish() {
  cairo_destroy(cr_);
  cr_ = nullptr;
  cairo_surface_finish(surface_);
  const auto status = cairo_surface_status(surface_);
  cairo_surface_destroy(surface_);
  surface_ = nullptr;
  if (status != CAIRO_STATUS_SUCCESS) throw AppError(AppError::Kind::Pdf, cairo_status_to_string(status));
  return std::move(*sink_);
}

// Fills each line with as many words as fit; a blank paragraph stays as an empty line.
std::vector<std::string> wrap(Page& page, cairo_font_face_t* face, double size, const std::string& text,
                              double max_mm) {
  std::vector<std::string> out;
  for (const auto& para : split_lines(text)) {
    std::string line;
    std::size_t i = 0;
    if (para.empty()) {
      out.emplace_back();
      continue;
    }
    while (i < para.size()) {
      std::size_t sp = para.find(' ', i);
      std::string word = para.substr(i, sp == std::string::npos ? std::string::npos : sp - i);
      i = sp == std::string::npos ? para.size() : sp + 1;
      std::string candidate = line.empty() ? word : line + " " + word;
      if (page.width(face, size, candidate) <= max_mm) {
        line = std::move(candidate);
        continue;
      }
      if (!line.empty()) out.push_back(std::move(line));
      line.clear();
      // The word alone may still be too long: cut it by code points.
      while (page.width(face, size, word) > max_mm && text::char_count(word) > 1) {
        std::size_t n = text::char_count(word);
        // Starts at 1 so that each cut removes at least one code point, even one wider than the
        // limit; otherwise the loop would never end.
        std::size_t fit = 1;
        while (fit < n && page.width(face, size, word.substr(0, text::char_offset(word, fit + 1))) <= max_mm) ++fit;
        out.push_back(word.substr(0, text::char_offset(word, fit)));
        word = word.substr(text::char_offset(word, fit));
      }
      // What is left of a cut word opens the next line, and the following words may join it.
      line = std::move(word);
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace tavorin::pdf
