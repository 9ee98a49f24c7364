/*
 * Draws the program icon with cairo and saves it as a PNG. The drawing routine paints layer over
 * layer, so the order of the fills decides what stays visible, and it works on whatever context it
 * is given. The writer runs that same routine on an in-memory image, then puts the finished file
 * in place by a rename.
 */
#include "desktop/icon.h"

#include <cairo.h>

#include <cmath>
#include <system_error>

namespace tavorin::desktop {

namespace {
void rounded(cairo_t* cr, double x, double y, double w, double h, double r) {
  // Starting a new sub-path keeps cairo from joining the first arc to an earlier current point.
  // The arcs run clockwise from the top right corner and cairo adds the straight sides between
  // them; r must not exceed half the shorter side.
  cairo_new_sub_path(cr);
  cairo_arc(cr, x + w - r, y + r, r, -M_PI / 2, 0);
  cairo_arc(cr, x + w - r, y + h - r, r, 0, M_PI / 2);
  cairo_arc(cr, x + r, y + h - r, r, M_PI / 2, M_PI);
  cairo_arc(cr, x + r, y + r, r, M_PI, 3 * M_PI / 2);
  cairo_close_path(cr);
}
}  // namespace

// Drawn on a 128-unit grid, scaled to the size asked for.
void draw_icon(cairo_t* cr, double size) {
  // Scale, colour and line settings changed below are undone by the restore at the end. At size 32
  // the factor is 0.25, so the 6-unit stroke becomes 1.5 pixels wide.
  cairo_save(cr);
  cairo_scale(cr, size / 128.0, size / 128.0);

  cairo_pattern_t* bg = cairo_pattern_create_linear(0, 0, 128, 128);
  cairo_pattern_add_color_stop_rgb(bg, 0, 0x14 / 255.0, 0xb8 / 255.0, 0xa6 / 255.0);
  cairo_pattern_add_color_stop_rgb(bg, 1, 0x0f / 255.0, 0x4c / 255.0, 0x5c / 255.0);
  rounded(cr, 4, 4, 120, 120, 26);
  cairo_set_source(cr, bg);
  cairo_fill(cr);
  cairo_pattern_destroy(bg);

  // The sheet with a folded corner.
  cairo_move_to(cr, 30, 22);
  cairo_line_to(cr, 80, 22);
  cairo_line_to(cr, 98, 40);
  cairo_line_to(cr, 98, 106);
  cairo_line_to(cr, 30, 106);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_fill(cr);
  cairo_move_to(cr, 80, 22);
  cairo_line_to(cr, 80, 40);
  cairo_line_to(cr, 98, 40);
  cairo_close_path(cr);
  cairo_set_source_rgb(cr, 0xcc / 255.0, 0xfb / 255.0, 0xf1 / 255.0);
  cairo_fill(cr);

  // The "T".
  cairo_set_source_rgb(cr, 0x0f / 255.0, 0x4c / 255.0, 0x5c / 255.0);
  rounded(cr, 42, 42, 44, 11, 3);
  cairo_fill(cr);
  // The stem is centred under the bar: 58.5 + 5.5 and 42 + 22 both give 64.
  rounded(cr, 58.5, 42, 11, 48, 3);
  cairo_fill(cr);

  // The amber tick of a validated invoice.
  cairo_set_source_rgb(cr, 0xf5 / 255.0, 0x9e / 255.0, 0x0b / 255.0);
  cairo_arc(cr, 96, 96, 20, 0, 2 * M_PI);
  cairo_fill(cr);
  cairo_set_source_rgb(cr, 1, 1, 1);
  cairo_set_line_width(cr, 6);
  cairo_set_line_cap(cr, CAIRO_LINE_CAP_ROUND);
  cairo_set_line_join(cr, CAIRO_LINE_JOIN_ROUND);
  cairo_move_to(cr, 86, 96);
  cairo_line_to(cr, 93, 103);
  cairo_line_to(cr, 106, 89);
  cairo_stroke(cr);

  cairo_restore(cr);
}

bool write_icon_png(const std::filesystem::path& file, int size) {
  std::error_code ec;
  std::filesystem::create_directories(file.parent_path(), ec);
  cairo_surface_t* s = cairo_image_surface_create(CAIRO_FORMAT_ARGB32, size, size);
  cairo_t* cr = cairo_create(s);
  draw_icon(cr, size);
  cairo_destroy(cr);
  const auto tmp = file.string() + ".tmp";
  bool ok = cairo_surface_write_to_png(s, tmp.c_str()) == CAIRO_STATUS_SUCCESS;
  cairo_surface_destroy(s);
  // The rename within one folder replaces an old icon in one step. It also resets ec, so an
  // earlier folder error does not count once it succeeds.
  if (ok) std::filesystem::rename(tmp, file, ec);
  return ok && !ec;
}

}  // namespace tavorin::desktop
