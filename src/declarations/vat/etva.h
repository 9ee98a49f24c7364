#pragma once
// The e-TVA pre-filled statement (decont precompletat) of ANAF: its download,
// the JSON files of its archive, and the comparison of its two figures with
// the company's own; and the position of the year against the cash-VAT ceiling.
#include <cstdint>
#include <mutex>
#include <string>
#include <string_view>
#include <vector>

#include "companies/companies.h"
#include "declarations/vat/etva_archive.h"
#include "db/pool.h"
#include "error/app_error.h"
#include "invoices/intra_eu_reads.h"
#include "support/decimal.h"

namespace tavorin::decl {

using support::Decimal;

// The pre-filled statement is drawn up only for those registered for VAT, who
// file D300; a company outside that registration declares the VAT of its
// intra-Community acquisitions in D301 and deducts none of it, so it has
// neither the statement nor figures to compare with it.
inline constexpr const char* kEtvaNotVatPayer =
    "Compania nu este înregistrată în scopuri de TVA (art. 316): decontul precompletat e-TVA nu i se aplică; "
    "TVA-ul achizițiilor intracomunitare se declară în D301.";

// The service's base: TAVORIN_ANAF_ETVA_BASE (default https://api.anaf.ro)
// or, for the test environment, TAVORIN_ANAF_ETVA_TEST_BASE (default
// https://api.anaf.ro/test). No trailing slash.
std::string etva_base(bool test_mode);

// GET {base}/decont/ws/v1/info?cui=&an=&luna= with the company's token over
// the pinned client (30 s); after 401 one forced refresh and one retry.
// Errors: those of the token, Other "Cerere e-TVA decont eșuată: {}",
// "ANAF_UNAUTHORIZED", "Eroare comunicare ANAF e-TVA ({status}). Verificați
// perioada/permisiunile.", the limit text and those of etva_json_files.
std::vector<EtvaJsonFile> fetch_etva_precompletat(db::Pool& pool, std::mutex& token_lock, const db::Company& company,
                                                  std::int32_t an, std::uint32_t luna, bool test_mode);

// The figures the user read off the statement.
struct EtvaPrecompletat {
  std::string collected_vat, deductible_vat;  // missing: empty
  static EtvaPrecompletat decode(const Json& v);
};

// The three comparison lines: {"periodFrom", "periodTo", "lines": [{"label",
// "d300", "precompletat", "diff", "diffPct", "significant", "note"}],
// "anySignificant", "cashVat"}.
Json etva_reconciliation(std::string_view period_from, std::string_view period_to, const Decimal& collected,
                         const Decimal& deductible, const EtvaPrecompletat& p, bool cash_vat);

// The year's turnover up to `as_of` month by month against the cash-VAT
// ceiling of the dated table: {"onCashVat", "caRon", "plafonLei", "exceeded",
// "breachMonth", "notificareDeadline", "cashVatStopsAfter", "skippedNoRate"}.
// A foreign invoice without a usable rate is left out and counted.
Json cash_vat_plafon(bool on_cash_vat, const std::vector<invoicing::TurnoverInvoice>& invoices, std::string_view as_of);

// The first day of the year of `as_of` ("-01-01" alone when it has no four bytes).
std::string plafon_window_start(std::string_view as_of);

}  // namespace tavorin::decl
