#pragma once
// The VAT summary of a company's issued invoices over a range of issue dates:
// net, VAT and gross totals in lei, the number of invoices, and net and VAT
// by (rate, category). The invoices the VAT return counts are counted: sent to
// ANAF (QUEUED, SUBMITTED), VALIDATED or STORNED, as the ledger posts them. A document
// in another currency counts at its own rate, converted per document (its
// (category, rate) groups each rounded once); one without a usable rate is
// never added as if it were lei: it is named in `unconverted`.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "error/app_error.h"
#include "support/decimal.h"

namespace tavorin::reports {

struct VatReportGroup {
  support::Decimal rate;  // of the line that opened the group, without trailing zeros
  std::string category;
  support::Decimal base, vat;
  std::int64_t lines = 0;
};

struct VatReport {
  std::string date_from, date_to;
  std::optional<std::string> company_id;
  support::Decimal total_base, total_vat, total_amount;  // rounded to two decimals at most
  std::int64_t invoice_count = 0;
  std::vector<VatReportGroup> groups;  // by rate key, then category bytes
  std::vector<std::string> unconverted;  // numbers of the foreign invoices without a usable rate
  std::int64_t generated_at = 0;
};

// Validation "Selectați o companie activă." without a company (or an empty
// id); the dates are compared as texts, unchecked. Throws db::Error.
VatReport build_vat_report(db::Connection& conn, std::string_view date_from, std::string_view date_to,
                           const std::optional<std::string>& company_id);

Json vat_report_json(const VatReport& r);
// The file forms: the CSV table (byte-order mark, CR LF after every line) and
// the JSON document indented by two spaces.
std::string vat_report_csv(const VatReport& r);
std::string vat_report_json_text(const VatReport& r);

}  // namespace tavorin::reports
