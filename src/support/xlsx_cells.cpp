/*
 * Builds a workbook in a temporary file and moves it to the destination only when saving succeeds.
 * Workbook owns the library handle; worksheets and formats belong to that handle, so they must not
 * be used after save or destruction, when closing frees them. Sheet's writers pass each library
 * result through check, which turns an error into an exception, so callers test no results
 * themselves.
 */
#include "support/xlsx_cells.h"

#include <cstdio>
#include <cstdlib>
#include <system_error>

#include "error/app_error.h"

namespace tavorin::support::xlsx {

void refuse(lxw_error e) { throw AppError(AppError::Kind::Xlsx, lxw_strerror(e)); }

void check(lxw_error e) {
  if (e != LXW_NO_ERROR) refuse(e);
}

Workbook::Workbook(const std::filesystem::path& destination, const std::filesystem::path& scratch_dir, bool streaming,
                   const char* cannot_create)
    : file_(destination), scratch_(scratch_dir.string()) {
  file_.finish();  // the writer saves by name, into the private temporary file
  lxw_workbook_options options{};
  if (streaming) {
    options.constant_memory = LXW_TRUE;
    options.use_zip64 = LXW_TRUE;
  }
  // A null pointer leaves the choice of temporary directory to the library.
  options.tmpdir = scratch_.empty() ? nullptr : scratch_.data();
  wb_ = workbook_new_opt(file_.temp_path().c_str(), &options);
  if (!wb_) throw AppError::other(cannot_create);
}

Workbook::~Workbook() {
  // Finds a handle only when save was not called; closing is what frees it, and whatever it writes
  // stays in the temporary file.
  if (wb_) workbook_close(wb_);
}

lxw_worksheet* Workbook::sheet(const char* name) {
  lxw_worksheet* ws = workbook_add_worksheet(wb_, name);
  if (!ws) refuse(LXW_ERROR_SHEETNAME_ALREADY_USED);
  return ws;
}

void Workbook::save() {
  lxw_workbook* done = wb_;
  // Cleared before closing because workbook_close frees the workbook even when it fails; the
  // destructor would otherwise close it a second time.
  wb_ = nullptr;
  const lxw_error saved = workbook_close(done);
  if (saved != LXW_NO_ERROR) throw AppError::other(lxw_strerror(saved));
  try {
    file_.commit();
  } catch (const std::system_error& e) {
    throw AppError::other(e.what());
  }
}

lxw_format* font(lxw_workbook* wb, double size, bool bold, std::uint32_t color) {
  lxw_format* f = workbook_add_format(wb);
  format_set_font_size(f, size);
  if (bold) format_set_bold(f);
  if (color) format_set_font_color(f, color);
  return f;
}

void fill(lxw_format* f, std::uint32_t color) {
  format_set_pattern(f, LXW_PATTERN_SOLID);
  format_set_bg_color(f, color);
}

void border(lxw_format* f, std::uint8_t kind, std::optional<std::uint32_t> color) {
  format_set_border(f, kind);
  if (color) format_set_border_color(f, *color);
}

void Sheet::text(lxw_row_t r, lxw_col_t c, const std::string& s, lxw_format* f) {
  check(s.empty() ? worksheet_write_blank(ws, r, c, f) : worksheet_write_string(ws, r, c, s.c_str(), f));
}

void Sheet::number(lxw_row_t r, lxw_col_t c, const Decimal& d, lxw_format* f) {
  check(worksheet_write_number(ws, r, c, std::strtod(d.round_dp(2).to_fixed(2).c_str(), nullptr), f));
}

void Sheet::date(lxw_row_t r, lxw_col_t c, const std::string& s, lxw_format* date_style, lxw_format* text_style) {
  int y = 0, m = 0, d = 0;
  char tail = 0;
  // The trailing %c must find nothing, so exactly three conversions mean the day ends the text:
  // "2024-3-05x" also has ten characters but converts four. The length test turns away short forms
  // such as "2024-3-5".
  if (s.size() == 10 && std::sscanf(s.c_str(), "%4d-%2d-%2d%c", &y, &m, &d, &tail) == 3 && m >= 1 && m <= 12 &&
      d >= 1 && d <= 31) {
    lxw_datetime when{y, m, d, 0, 0, 0.0};
    check(worksheet_write_datetime(ws, r, c, &when, date_style));
    return;
  }
  text(r, c, s, text_style);
}

void Sheet::merged(lxw_row_t r, lxw_col_t last, const std::string& s, lxw_format* f) {
  // The range starts at column 0, so last must be at least 1: the library refuses to merge a
  // single cell, and check then throws.
  check(worksheet_merge_range(ws, r, 0, r, last, s.c_str(), f));
}

void Sheet::height(lxw_row_t r, double h) { check(worksheet_set_row(ws, r, h, nullptr)); }

}  // namespace tavorin::support::xlsx
