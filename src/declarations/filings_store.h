#pragma once
// The statements of the record of exported declarations.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "declarations/filings.h"

namespace tavorin::decl::store {

using FilingRow = DeclarationFiling;

void insert_filing(db::Connection& c, const FilingRow& row, const std::optional<std::string>& figures = std::nullopt);
// The latest figures kept for the declaration and exact period; none when none was.
std::optional<std::pair<std::string, std::int64_t>> latest_figures(db::Connection& c, std::string_view company_id,
                                                                   std::string_view kind, std::string_view from,
                                                                   std::string_view to);
// What the latest D300 filed for a period ending before `before` (a
// "YYYY-MM-DD" text) carries forward: its row 42 and whether it asked the
// refund; none when no such filing kept them.
std::optional<std::pair<std::int64_t, bool>> latest_d300_carry(db::Connection& c, std::string_view company_id,
                                                               std::string_view before);
// Newest first; equal times by id (made later, sorts later), newest first.
std::vector<FilingRow> list_filings(db::Connection& c, std::string_view company_id);
// The filings of one declaration and period, oldest first.
std::vector<FilingRow> filings_of(db::Connection& c, std::string_view company_id, std::string_view kind,
                                  std::string_view period);
bool filing_exists(db::Connection& c, std::string_view id);
// The filing's file is at `path` now.
void set_filing_file(db::Connection& c, std::string_view id, std::string_view path);
// Answers whether a row went.
bool delete_filing(db::Connection& c, std::string_view id, std::string_view company_id);

}  // namespace tavorin::decl::store
