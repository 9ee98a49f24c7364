/*
 * Decoded declaration tables become a one-sheet XLSX workbook here. The sheet is filled from the
 * top with one running row shared by all tables, and each body cell goes in as a number or as
 * text, as is_numeric_cell_text decides. Results of the cell and column writes pass through check,
 * and the workbook is saved only after the last of them.
 */
#include "declarations/decl_xlsx.h"

#include <xlsxwriter.h>

#include <algorithm>
#include <cstdlib>

#include "support/json_args.h"
#include "support/xlsx_cells.h"

namespace tavorin::decl {

DeclTable DeclTable::decode(const Json& v) {
  args::expect_object(v, "DeclTable");
  DeclTable t;
  t.title = args::field<std::string>(v, "title");
  t.columns = args::field<std::vector<std::string>>(v, "columns");
  t.rows = args::field<std::vector<std::vector<std::string>>>(v, "rows");
  return t;
}

bool is_numeric_cell_text(std::string_view t) {
  // Eleven digits are well within what a double holds exactly, so a short amount keeps its value
  // while a longer code stays text.
  if (t.empty() || t.size() > 11) return false;
  if (t.size() > 1 && t[0] == '0') return false;
  if (t.find_first_of("eE +") != std::string_view::npos) return false;
  std::size_t i = t[0] == '-' ? 1 : 0;
  bool digit = false, point = false;
  for (; i < t.size(); ++i) {
    if (t[i] >= '0' && t[i] <= '9')
      digit = true;
    else if (t[i] == '.' && !point)
      point = true;
    else
      return false;
  }
  // Without a digit, "-", "." and "-." would pass the loop and be taken for numbers.
  return digit;
}

namespace {

constexpr lxw_col_t kMaxColumns = 16384;

using support::xlsx::check;
using support::xlsx::refuse;

}  // namespace

void declaration_tables_workbook(const std::vector<DeclTable>& tables, const std::filesystem::path& path,
                                 const std::filesystem::path& scratch_dir) {
  support::xlsx::Workbook book(path, scratch_dir, true, "Nu s-a putut crea registrul XLSX.");
  lxw_workbook* wb = book.get();
  lxw_worksheet* ws = book.sheet("Declarație");
  lxw_format* title = support::xlsx::font(wb, 12, true, support::xlsx::kNavy);
  lxw_format* header = support::xlsx::font(wb, 10, true, support::xlsx::kWhite);
  support::xlsx::fill(header, support::xlsx::kNavy);
  support::xlsx::border(header, LXW_BORDER_THIN, support::xlsx::kNavy);
  lxw_format* text = support::xlsx::font(wb, 10, false, 0);
  support::xlsx::border(text, LXW_BORDER_HAIR, support::xlsx::kGrid);
  lxw_format* number = support::xlsx::font(wb, 10, false, 0);
  support::xlsx::border(number, LXW_BORDER_HAIR, support::xlsx::kGrid);
  format_set_align(number, LXW_ALIGN_RIGHT);

  auto put_text = [&](lxw_row_t r, std::size_t c, const std::string& s, lxw_format* f) {
    if (c >= kMaxColumns) refuse(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
    const auto col = static_cast<lxw_col_t>(c);
    // An empty string becomes a formatted blank, so the cell keeps its border and fill.
    check(s.empty() ? worksheet_write_blank(ws, r, col, f) : worksheet_write_string(ws, r, col, s.c_str(), f));
  };

  lxw_row_t row = 0;
  // Starting at 1 keeps widest - 1 from wrapping below zero when there are no tables or no
  // headers.
  std::size_t widest = 1;
  for (const auto& t : tables) {
    put_text(row, 0, t.title, title);
    for (std::size_t c = 0; c < t.columns.size(); ++c) put_text(row + 1, c, t.columns[c], header);
    widest = std::max(widest, t.columns.size());
    // With two body rows, the first table has its title in row 0, headers in 1 and cells in 2 and
    // 3; row 4 stays blank and the next title lands in row 5.
    row += 2;
    for (const auto& cells : t.rows) {
      for (std::size_t c = 0; c < cells.size(); ++c) {
        if (is_numeric_cell_text(cells[c])) {
          if (c >= kMaxColumns) refuse(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
          check(worksheet_write_number(ws, row, static_cast<lxw_col_t>(c), std::strtod(cells[c].c_str(), nullptr),
                                       number));
        } else {
          put_text(row, c, cells[c], text);
        }
      }
      ++row;
    }
    ++row;
  }
  if (widest > kMaxColumns) refuse(LXW_ERROR_WORKSHEET_INDEX_OUT_OF_RANGE);
  check(worksheet_set_column(ws, 0, static_cast<lxw_col_t>(widest - 1), 20, nullptr));

  book.save();
}

}  // namespace tavorin::decl
