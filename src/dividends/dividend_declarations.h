#pragma once
// The annual dividend declarations: D205 (resident beneficiaries other than
// legal persons, one record per CNP) and D207 (non-resident beneficiaries,
// one record per country and identifier). The builders are pure functions of
// the company, its legal representative, the register's rows, the year and
// the rectificative flag, so the preview, the export and the golden files
// all get the same text; the exports take the program's one export road.
#include <optional>
#include <string>
#include <vector>

#include "companies/companies.h"
#include "db/pool.h"
#include "declarations/duk_runner.h"
#include "dividends/dividend_reads.h"

namespace tavorin::dividends {

// Who signs the declaration: the company's legal representative.
struct LegalRepresentative {
  std::string last_name, first_name, function;
};
// The company's representative when all three are filled in (trimmed).
std::optional<LegalRepresentative> legal_representative_of(const db::Company& company);

inline constexpr const char* kRepresentativeMissing =
    "Completați reprezentantul legal al companiei (nume, prenume, funcție) în datele companiei.";

// The indented declaration text (UTF-8, no byte-order mark). `rows` are the
// company's dividends in the order of fetch_dividends. Refusals are
// AppError Validation with the user's next step; a missing representative is
// refused after the checks of the data.
std::string build_d205_text(const db::Company& company, const std::optional<LegalRepresentative>& rep,
                            const std::vector<Dividend>& rows, int year, bool rectificative);
std::string build_d207_text(const db::Company& company, const std::optional<LegalRepresentative>& rep,
                            const std::vector<Dividend>& rows, int year, bool rectificative);

// The same from the books as `conn` sees them; NotFound for no such company.
std::string build_d205_xml(db::Connection& conn, std::string_view company_id, int year, bool rectificative);
std::string build_d207_xml(db::Connection& conn, std::string_view company_id, int year, bool rectificative);
std::string build_d205_xml(db::Pool& pool, std::string_view company_id, int year, bool rectificative);
std::string build_d207_xml(db::Pool& pool, std::string_view company_id, int year, bool rectificative);

struct DeclarationExportParams {
  std::string company_id;
  int year = 0;
  std::string dest_path;
  bool is_rectificative = false;
  static DeclarationExportParams decode(const Json& v);
};

// D205: the destination checked, the text built, ANAF's validator run, and,
// unless it refused and no override was asked, the file, the filing (kind
// D205, period the year, no month locked) put in place together.
decl::DeclExportResult export_d205_official(db::Pool& pool, const decl::DukSetup& duk,
                                            const DeclarationExportParams& p, bool skip_duk_override);
// D207: the same road without a validator (ANAF publishes none for it):
// dukAvailable and dukPassed false, no issues.
decl::DeclExportResult export_d207_official(db::Pool& pool, const decl::DukSetup& duk,
                                            const DeclarationExportParams& p);

}  // namespace tavorin::dividends
