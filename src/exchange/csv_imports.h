#pragma once
// Partners and issued invoices brought in from CSV files (the dialect of
// csv::DialectReader). Every row is checked before anything is written, on a
// read of the books without the write lock: any row error stores nothing, and
// a partner or invoice the company has already (or that the file repeats) is
// passed over with its message. The rows are then stored in parts, each a
// short write transaction of its own (see kCsvPartRows), every row whole
// within its part: a row the books refuse at its write (a month locked, a
// number or partner code another client saved since the checks) is rolled
// back alone and named, the others are stored, and parts already committed
// stay. An import stopped part-way leaves whole rows only, and the same file
// imported again stores just the rest. A dry run gives the same messages and
// counts and writes nothing.
#include <chrono>
#include <cstddef>
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "exchange/csv_rows.h"

namespace tavorin::exchange {

using Json = nlohmann::ordered_json;

// The bounds of one part of the storing pass: this many rows, or as many as
// were written in this time, whichever comes first. Another client's save
// waits for one part at most (tens of milliseconds), never for the file.
inline constexpr std::size_t kCsvPartRows = 250;
inline constexpr std::chrono::milliseconds kCsvPartTime{100};

struct CsvImportResult {
  std::int64_t imported = 0;
  std::vector<std::string> errors;
  Json to_json() const;
};

CsvImportResult import_contacts_csv(db::Pool& pool, std::string_view content, const std::string& company_id,
                                    bool dry_run);
CsvImportResult import_invoices_csv(db::Pool& pool, std::string_view content, const std::string& company_id,
                                    bool dry_run);

}  // namespace tavorin::exchange
