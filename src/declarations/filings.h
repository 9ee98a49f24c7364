#pragma once
// The record of exported declarations: one row per official export, and the
// month locks that come with it. Every declaration export of the program
// records through here, inside the transaction that puts its file in place.
#include <cstdint>
#include <filesystem>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "error/app_error.h"
#include "support/pending_file.h"

namespace tavorin::decl {

// The declaration codes of the record (`kind`): D100, D101, D112, D205, D207,
// D300, D301, D390, D394, SAFT (the D406 audit file), BILANT.
inline constexpr std::string_view kFilingKinds[] = {"D100", "D101", "D112", "D205", "D207", "D300",
                                                    "D301", "D390", "D394", "SAFT", "BILANT"};

struct DeclarationFiling {
  std::string id, company_id, kind, period;
  bool is_rectificative = false;
  // The filed file as the program keeps it (in the archive, see
  // filed_file_place); a filing recorded before may name another place.
  std::optional<std::string> file_path;
  std::string anaf_status;  // always "EXPORTED" when written here
  std::int64_t filed_at = 0;
  // The file named is not there (not stored: read off the disk when the
  // filings are listed).
  bool file_missing = false;
};

// {"id", "companyId", "kind", "period", "isRectificative", "filePath", "anafStatus", "filedAt", "fileMissing"}.
Json filing_json(const DeclarationFiling& f);

struct FilingRecord {
  std::string company_id;
  std::string kind;    // one of kFilingKinds
  std::string period;  // "YYYY-MM" for a month, quarter or half-year (its first month), "YYYY" for a year
  bool is_rectificative = false;
  std::optional<std::string> file_path;
  // Every month the return declares ("YYYY-MM"): a quarterly return its
  // three. Each is locked unless already locked (the first lock of a month
  // stays, with its source and note). Empty for forms that lock nothing.
  std::vector<std::string> lock_months;
  // The figures the return is filed with (JSON text), kept with the filing:
  // a filed period answers them from then on.
  std::optional<std::string> figures;
  // The filing's id when the caller made it beforehand (its file is named
  // by it); empty: a new one.
  std::string id;
};

// Where a filed declaration's file is kept: below the archive folder, in the
// company's folder of declarations, by period and filing
// ("<archive>/declarations/<fiscal code>/<period>/<kind>_<id>.xml"), as the
// backup packs and the restore brings back. Throws AppError Validation when a
// part makes no folder name.
std::filesystem::path filed_file_place(const std::filesystem::path& archive_root, std::string_view fiscal_code,
                                       std::string_view period, std::string_view kind, std::string_view filing_id);

// In the caller's write transaction: the filing row (a new id, the clock's
// time, EXPORTED) and the locks with source "declaration:<kind>". Any failure
// is thrown, so the caller's transaction, and the file it puts in place with
// it, goes with it. Answers the new row.
DeclarationFiling record_declaration_filing(db::Connection& conn, const FilingRecord& rec);

// What the rename of a filing's file carries (support::PendingFile's claim):
// "declaration_filing:<id>". Its state is whether the transaction that
// recorded the filing committed: the filing exists. Unknown for a claim of
// another kind or a database that cannot be read.
std::string filing_claim(std::string_view filing_id);
support::ClaimState filing_claim_state(db::Pool& pool, std::string_view claim);

// The figures of the latest filing of `kind` whose figures were kept for
// exactly [from, to] (trimmed "YYYY-MM-DD" texts), with the filing's time.
struct FiledFigures {
  Json figures;
  std::int64_t filed_at = 0;
};
std::optional<FiledFigures> filed_figures(db::Connection& conn, std::string_view company_id, std::string_view kind,
                                          std::string_view from, std::string_view to);

// The months a period covers: "2026-03" one, a quarter's first month with
// `months` 3 its three ("2026-04" → 04, 05, 06), a half-year's six.
std::vector<std::string> months_from(std::string_view first_month, int months);

// The company's filings, newest first, each saying whether its file is
// there.
std::vector<DeclarationFiling> list_declaration_filings(db::Pool& pool, std::string_view company_id);
// Removes one filing of the company; none such changes nothing. The months
// it locked stay locked.
void delete_declaration_filing(db::Pool& pool, std::string_view id, std::string_view company_id);

}  // namespace tavorin::decl
