#pragma once
// Partners and issued invoices brought in from CSV files (the dialect of
// csv::DialectReader). Every row is checked before anything is written; a
// file is stored in one transaction or not at all: any row error stores
// nothing, and a partner or invoice the company has already (or that the file
// repeats) is passed over with its message. A dry run gives the same
// messages and counts and writes nothing.
#include <cstdint>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "exchange/csv_rows.h"

namespace tavorin::exchange {

using Json = nlohmann::ordered_json;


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
