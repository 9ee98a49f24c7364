#pragma once
// The program's workbooks (the invoice register, the payroll register, the
// declaration tables) write through libxlsxwriter with one look and one way of
// failing: a writer error becomes AppError Xlsx with the library's text.
#include <xlsxwriter.h>

#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>

#include "support/decimal.h"
#include "support/pending_file.h"

namespace tavorin::support::xlsx {

// A workbook that reaches its destination only whole: the writer saves by
// name into the private temporary file beside the destination, which `save`
// renames over it. Left without `save` (a refusal, an exception), the
// destination is as it was. `streaming`: rows go out in order and the writer
// keeps one in memory at a time, with ZIP64 for registers of any size.
class Workbook {
 public:
  Workbook(const std::filesystem::path& destination, const std::filesystem::path& scratch_dir, bool streaming,
           const char* cannot_create);
  ~Workbook();
  Workbook(const Workbook&) = delete;
  Workbook& operator=(const Workbook&) = delete;
  lxw_workbook* get() const { return wb_; }
  // A new worksheet of the name.
  lxw_worksheet* sheet(const char* name);
  // Writes the workbook out and puts it in the destination's place.
  void save();

 private:
  PendingFile file_;
  std::string scratch_;
  lxw_workbook* wb_ = nullptr;
};

// The palette the workbooks share.
inline constexpr std::uint32_t kNavy = 0x1E3A5F, kGrid = 0xE5E7EB, kShade = 0xF9FAFB, kWhite = 0xFFFFFF;

[[noreturn]] void refuse(lxw_error e);
// Refuses any result but LXW_NO_ERROR.
void check(lxw_error e);

// A new format of the workbook with its font's size, weight and colour (0: the default).
lxw_format* font(lxw_workbook* wb, double size, bool bold = false, std::uint32_t color = 0);
// A solid background.
void fill(lxw_format* f, std::uint32_t color);
// A border all round, in its colour when one is given.
void border(lxw_format* f, std::uint8_t kind, std::optional<std::uint32_t> color);

// The cells of one worksheet, each write checked.
struct Sheet {
  lxw_worksheet* ws;
  // A text, or a blank cell with the style for an empty one.
  void text(lxw_row_t r, lxw_col_t c, const std::string& s, lxw_format* f);
  // The nearest double of the two-decimal text, so 8734.81 reads back as 8734.81.
  void number(lxw_row_t r, lxw_col_t c, const Decimal& d, lxw_format* f);
  // A stored day as a date of the spreadsheet (its cell formatted dd.mm.yyyy);
  // a text that is no YYYY-MM-DD day stays the text it is.
  void date(lxw_row_t r, lxw_col_t c, const std::string& s, lxw_format* date_style, lxw_format* text_style);
  // One row's cells A..last merged, every cell carrying the style.
  void merged(lxw_row_t r, lxw_col_t last, const std::string& s, lxw_format* f);
  void height(lxw_row_t r, double h);
};

}  // namespace tavorin::support::xlsx
