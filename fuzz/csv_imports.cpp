// The partner and invoice CSV imports above the splitter, fed arbitrary
// bytes as one file read both ways: the file is refused whole only for its
// size (Validation), every row either passes its checks or has a message, a
// partner that passes has a name and a type of the list, and an invoice row
// that passes has one line of an allowed rate, a real issue date and a
// number from 1.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <string_view>

#include "error/app_error.h"
#include "exchange/csv_rows.h"
#include "support/dates.h"

using tavorin::AppError;
namespace ex = tavorin::exchange;

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  const std::string_view content(reinterpret_cast<const char*>(data), size);
  ex::CsvFile f;
  try {
    f = ex::read_csv_file(content);
  } catch (const AppError& e) {
    if (e.kind() != AppError::Kind::Validation) std::abort();
    return 0;
  }
  for (const auto& r : f.records) {
    if (r.row < 2) std::abort();
    const auto p = ex::check_partner_row(r, "c-1", "12345674");
    if (p.row.has_value() == !p.error.empty()) std::abort();
    if (p.row) {
      const auto& t = p.row->partner.contact_type;
      if (p.row->partner.legal_name.empty() || (t != "CUSTOMER" && t != "SUPPLIER" && t != "BOTH")) std::abort();
      if (p.row->key == "12345674") std::abort();
    }
  }
  ex::InvoiceColumns cols;
  try {
    cols = ex::invoice_columns(f.header);
  } catch (const AppError& e) {
    if (e.kind() != AppError::Kind::Validation) std::abort();
    return 0;
  }
  for (const auto& r : f.records) {
    try {
      const auto i = ex::check_invoice_row(r, cols, "c-1", "RO12345674");
      if (i.row.has_value() == !i.error.empty()) std::abort();
      if (i.row) {
        if (i.row->number < 1 || i.row->input.lines.size() != 1) std::abort();
        if (!tavorin::dates::parse_date(i.row->input.issue_date)) std::abort();
      }
    } catch (const AppError&) {
      std::abort();  // a row's refusal is its message, never a failure of the file
    }
  }
  return 0;
}
