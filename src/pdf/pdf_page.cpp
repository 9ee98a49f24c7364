#include "pdf/pdf_page.h"

#include <cairo-ft.h>
#include <cairo-pdf.h>
#include <ft2build.h>
#include FT_FREETYPE_H

#include <array>
#include <unordered_map>

#include "error/app_error.h"
#include "support/text.h"

extern "C" {
extern const unsigned char tavorin_font_regular_begin[], tavorin_font_regular_end[];
extern const unsigned char tavorin_font_bold_begin[], tavorin_font_bold_end[];
}

namespace tavorin::pdf {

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

const Faces& faces() {
  static const Faces loaded = [] {
    FT_Library lib = nullptr;
    if (FT_Init_FreeType(&lib) != 0) throw AppError(AppError::Kind::Pdf, "FreeType could not be initialised");
    auto load = [&](const unsigned char* begin, const unsigned char* end, const char* name) {
      FT_Face face = nullptr;
      const auto size = static_cast<FT_Long>(end - begin);
      if (size <= 0 || FT_New_Memory_Face(lib, begin, size, 0, &face) != 0)
        throw AppError(AppError::Kind::Pdf, std::string("Font could not be added: ") + name);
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

Page::~Page() {
  if (cr_) cairo_destroy(cr_);
  if (surface_) cairo_surface_destroy(surface_);
}

void Page::text(double x, double y, cairo_font_face_t* face, double size, std::string_view s, Rgb colour) {
  if (s.empty()) return;
  const std::string t = text::valid_utf8(s) ? std::string(s) : text::utf8_lossy_per_byte(s);
  cairo_set_source_rgb(cr_, colour.r, colour.g, colour.b);
  cairo_set_font_face(cr_, face);
  cairo_set_font_size(cr_, size);
  cairo_move_to(cr_, x * kPtPerMm, (height_mm_ - y) * kPtPerMm);
  cairo_show_text(cr_, t.c_str());
  cairo_new_path(cr_);
  if (colour != Rgb{}) cairo_set_source_rgb(cr_, 0, 0, 0);
}

double Page::width(cairo_font_face_t* face, double size, const std::string& s) {
  cairo_set_font_face(cr_, face);
  cairo_set_font_size(cr_, size);
  cairo_text_extents_t e;
  cairo_text_extents(cr_, s.c_str(), &e);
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
  cairo_translate(cr_, x * kPtPerMm, (height_mm_ - y - h_mm) * kPtPerMm);
  cairo_scale(cr_, w_mm * kPtPerMm / w, h_mm * kPtPerMm / h);
  cairo_set_source_surface(cr_, img, 0, 0);
  cairo_paint(cr_);
  cairo_restore(cr_);
}

void Page::next_page() { cairo_show_page(cr_); }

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

namespace {

// Widths of single characters, each measured once: the toy text API places
// glyphs by their advances alone, so a text is as wide as the sum of its
// characters. This keeps wrapping linear in the length of the text, however
// long one unbroken word is.
class CharWidths {
 public:
  CharWidths(Page& page, cairo_font_face_t* face, double size) : page_(page), face_(face), size_(size) {}

  // The byte length of the character at s[i] (a stray byte counts as one).
  static std::size_t length_at(std::string_view s, std::size_t i) {
    std::size_t j = i + 1;
    while (j < s.size() && text::is_continuation_byte(s[j])) ++j;
    return j - i;
  }

  double of(std::string_view ch) {
    // Most text is ASCII: those widths sit in a table, the rest in the map.
    if (ch.size() == 1 && static_cast<unsigned char>(ch[0]) < 0x80) {
      double& w = ascii_[static_cast<unsigned char>(ch[0])];
      if (w < 0) w = page_.width(face_, size_, std::string(ch));
      return w;
    }
    auto it = cache_.find(std::string(ch));
    if (it != cache_.end()) return it->second;
    // A byte that is no character is drawn as U+FFFD, so it is measured as one.
    const double w = page_.width(face_, size_, text::valid_utf8(ch) ? std::string(ch) : std::string("\xEF\xBF\xBD"));
    cache_.emplace(std::string(ch), w);
    return w;
  }

  // Width of a text, stopping early once it passes `limit`.
  double of_text(std::string_view s, double limit) {
    double w = 0;
    for (std::size_t i = 0; i < s.size() && w <= limit;) {
      const std::size_t n = length_at(s, i);
      w += of(s.substr(i, n));
      i += n;
    }
    return w;
  }

 private:
  Page& page_;
  cairo_font_face_t* face_;
  double size_;
  std::unordered_map<std::string, double> cache_;
  std::array<double, 128> ascii_ = filled(-1.0);
  static std::array<double, 128> filled(double v) {
    std::array<double, 128> a;
    a.fill(v);
    return a;
  }
};

}  // namespace

std::vector<std::string> wrap(Page& page, cairo_font_face_t* face, double size, const std::string& text,
                              double max_mm) {
  CharWidths widths(page, face, size);
  const double space = widths.of(" ");
  std::vector<std::string> out;
  for (const auto& para : split_lines(text)) {
    if (para.empty()) {
      out.emplace_back();
      continue;
    }
    const std::string_view p(para);
    std::string line;
    double line_w = 0;
    std::size_t i = 0;
    while (i < p.size()) {
      const std::size_t sp = p.find(' ', i);
      std::string_view word = p.substr(i, sp == std::string_view::npos ? std::string_view::npos : sp - i);
      i = sp == std::string_view::npos ? p.size() : sp + 1;
      const double room = line.empty() ? max_mm : max_mm - line_w - space;
      const double word_w = widths.of_text(word, room);
      if (word_w <= room) {
        if (!line.empty()) {
          line += ' ';
          line_w += space;
        }
        line.append(word);
        line_w += word_w;
        continue;
      }
      if (!line.empty()) out.push_back(std::move(line));
      line.clear();
      line_w = 0;
      // The word alone may still be too long: cut it by characters, each piece
      // holding at least one.
      while (!word.empty()) {
        std::size_t cut = 0;
        double w = 0;
        while (cut < word.size()) {
          const std::size_t n = CharWidths::length_at(word, cut);
          const double cw = widths.of(word.substr(cut, n));
          if (cut > 0 && w + cw > max_mm) break;
          w += cw;
          cut += n;
        }
        if (cut == word.size()) {
          line.assign(word);
          line_w = w;
          break;
        }
        out.emplace_back(word.substr(0, cut));
        word.remove_prefix(cut);
      }
    }
    out.push_back(std::move(line));
  }
  return out;
}

}  // namespace tavorin::pdf
