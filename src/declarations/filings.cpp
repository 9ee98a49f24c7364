/*
 * Keeps the record of exported declarations and ties each row to its file on disk. An export fixes
 * the filing's id first, since both the file's name and the claim carried by its rename are built
 * from it. It then records the row and the month locks inside its own write transaction, so a
 * throw here undoes them together. The claim is later resolved by looking the row up again by that
 * id.
 */
#include "declarations/filings.h"

#include "anaf/submit.h"
#include "declarations/filings_store.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/dates.h"
#include "support/ids.h"

namespace tavorin::decl {

Json filing_json(const DeclarationFiling& f) {
  Json j = Json::object();
  j["id"] = f.id;
  j["companyId"] = f.company_id;
  j["kind"] = f.kind;
  j["period"] = f.period;
  j["isRectificative"] = f.is_rectificative;
  j["filePath"] = f.file_path ? Json(*f.file_path) : Json(nullptr);
  j["anafStatus"] = f.anaf_status;
  j["filedAt"] = f.filed_at;
  j["fileMissing"] = f.file_missing;
  return j;
}

std::filesystem::path filed_file_place(const std::filesystem::path& archive_root, std::string_view fiscal_code,
                                       std::string_view period, std::string_view kind, std::string_view filing_id) {
  const std::string parts[] = {anaf::sanitize_path_component(fiscal_code), anaf::sanitize_path_component(period),
                               anaf::sanitize_path_component(std::string(kind) + "_" + std::string(filing_id))};
  // Checked after sanitizing and before the path is joined, so a bad part throws while the caller
  // has created no folder yet.
  for (const auto& p : parts)
    if (!anaf::usable_path_component(p)) throw AppError::validation("Cale de arhivă invalidă");
  return archive_root / "declarations" / parts[0] / parts[1] / (parts[2] + ".xml");
}

DeclarationFiling record_declaration_filing(db::Connection& conn, const FilingRecord& rec) {
  db::require_transaction(conn, "record_declaration_filing");
  // An id made beforehand must be kept: the archive's copy is already named by it, so kind D300
  // with id 42 lies at D300_42.xml.
  DeclarationFiling row{rec.id.empty() ? new_id() : rec.id, rec.company_id, rec.kind, rec.period,
                        rec.is_rectificative, rec.file_path, "EXPORTED", now_unix()};
  store::insert_filing(conn, row, rec.figures);
  const std::string source = "declaration:" + rec.kind;
  for (const auto& m : rec.lock_months) {
    // A malformed month throws with the row already inserted, so only the caller's rollback
    // removes it.
    if (!dates::parse_month(m)) throw AppError::other("Lună de blocat invalidă: " + m);
    ledger::insert_period_lock(conn, rec.company_id, m, source, std::nullopt, std::nullopt);
  }
  // The months its export locked beforehand are the filing's from now on.
  ledger::settle_held_period_locks(conn, row.id);
  return row;
}

namespace {
constexpr std::string_view kClaimPrefix = "declaration_filing:";
}

std::string filing_claim(std::string_view filing_id) { return std::string(kClaimPrefix) + std::string(filing_id); }

support::ClaimState filing_claim_state(db::Pool& pool, std::string_view claim) {
  if (!claim.starts_with(kClaimPrefix)) return support::ClaimState::Unknown;
  try {
    auto c = pool.acquire();
    // For "declaration_filing:42" the lookup is for id "42".
    return store::filing_exists(*c, claim.substr(kClaimPrefix.size())) ? support::ClaimState::Committed
                                                                        : support::ClaimState::NotCommitted;
  } catch (const std::exception&) {
    // A failed read must not pass for NotCommitted, which would deny a filing that may well exist.
    return support::ClaimState::Unknown;
  }
}

std::optional<FiledFigures> filed_figures(db::Connection& conn, std::string_view company_id, std::string_view kind,
                                          std::string_view from, std::string_view to) {
  const auto kept = store::latest_figures(conn, company_id, kind, from, to);
  if (!kept) return std::nullopt;
  // Parsing with exceptions off yields a discarded value for broken text, which is answered like a
  // filing without figures.
  Json j = Json::parse(kept->first, nullptr, false);
  if (j.is_discarded() || !j.is_object()) return std::nullopt;
  return FiledFigures{std::move(j), kept->second};
}

std::vector<std::string> months_from(std::string_view first_month, int months) {
  std::vector<std::string> out;
  auto m = dates::parse_month(first_month);
  if (!m) return out;
  for (int i = 0; i < months; ++i) {
    // The year carries over: "2026-11" with 3 gives 2026-11, 2026-12 and 2027-01.
    out.push_back(dates::to_text(*m));
    *m += std::chrono::months(1);
  }
  return out;
}

std::vector<DeclarationFiling> list_declaration_filings(db::Pool& pool, std::string_view company_id) {
  // The lambda returns the connection to the pool before the disk is touched.
  auto out = [&] {
    auto c = pool.acquire();
    return store::list_filings(*c, company_id);
  }();
  for (auto& f : out) {
    std::error_code ec;
    // A filing with no path is not marked missing; a path that cannot be examined is, without
    // throwing.
    f.file_missing = f.file_path && !std::filesystem::is_regular_file(*f.file_path, ec);
  }
  return out;
}

void delete_declaration_filing(db::Pool& pool, std::string_view id, std::string_view company_id) {
  db::with_transaction(pool, [&](db::Connection& c) { store::delete_filing(c, id, company_id); });
}

}  // namespace tavorin::decl
