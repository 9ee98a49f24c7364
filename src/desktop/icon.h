#pragma once
#include <filesystem>

typedef struct _cairo cairo_t;

namespace tavorin::desktop {

// The program's icon (the same drawing as packaging/tavorin.svg): a teal
// rounded square with a white sheet, a "T" on it and an amber tick.
void draw_icon(cairo_t* cr, double size);
// Writes the icon as a PNG of size × size pixels; false on failure.
bool write_icon_png(const std::filesystem::path& file, int size);

}  // namespace tavorin::desktop
