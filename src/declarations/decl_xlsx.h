#pragma once
// Declaration tables (sections, fields, values of an XML on screen) written
// as one workbook sheet, for the accountant to sort and sum.
#include <filesystem>
#include <string>
#include <string_view>
#include <vector>

#include "error/app_error.h"

namespace tavorin::decl {

struct DeclTable {
  std::string title;
  std::vector<std::string> columns;
  std::vector<std::vector<std::string>> rows;
  static DeclTable decode(const Json& v);
};

// A cell text the sheet may compute with: 1 to 11 bytes, no leading "0"
// unless alone, no exponent, blank or plus, a plain decimal with an optional
// minus and at most one point ("0", "-12.5", ".5"; not "007", "1e5").
bool is_numeric_cell_text(std::string_view text);

// The tables stacked on one sheet "Declarație": title, headers, rows, a blank
// row; columns A.. of the widest header 20 wide. Written beside `path` and
// renamed over it; the writer's scratch files go to `scratch_dir` (the
// system's temporary folder when empty). AppError Xlsx when the writer
// refuses a step, Other when the file cannot be saved.
void declaration_tables_workbook(const std::vector<DeclTable>& tables, const std::filesystem::path& path,
                                 const std::filesystem::path& scratch_dir = {});

}  // namespace tavorin::decl
