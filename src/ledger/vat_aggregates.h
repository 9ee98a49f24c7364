#pragma once
// The document-side VAT figures of a period: the VAT collected on the
// company's sales and deductible on its purchases as its invoices give them,
// with cash VAT (TVA la încasare) taken into account, and the cash-VAT
// aggregates by rate that the VAT return merges into its rows.
//
// Amounts are read with the ledger's lenient reader (trimmed; 0 with a warning
// when unreadable) and a foreign document is turned into lei by the one group
// rule of fx_vat.h, so these figures are the ones the journals hold. A
// document in another currency without a usable rate has no lei value: the
// figures refuse it (AppError Validation naming it) instead of counting its
// foreign amounts as lei. Everything here only reads, on the pool, without a
// transaction.
#include <compare>
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>

#include "db/pool.h"
#include "ledger/cash_vat.h"

namespace tavorin::ledger {

// The company's cash-VAT flag and window; a company without a row has none.
CashVatSettings load_cash_vat_settings(db::Pool& pool, std::string_view company_id);
CashVatSettings load_cash_vat_settings(db::Connection& conn, std::string_view company_id);

// Whether purchase VAT may be deductible only on payment: the company applies
// cash VAT itself (no statement then), or one of its contacts does.
bool has_cash_vat_contacts(db::Pool& pool, std::string_view company_id, bool company_cash_vat);
bool has_cash_vat_contacts(db::Connection& conn, std::string_view company_id, bool company_cash_vat);

struct D300VatTotals {
  Decimal collected;   // lei, two decimals; negative when credit notes exceed sales
  Decimal deductible;  // lei, two decimals
};

// The VAT collected and deductible that the documents of [period_from,
// period_to] give (dates used as they come):
// - collected: the line VAT of the issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in
//   the period, less what cash VAT defers to payment, plus the cash-VAT VAT
//   their payments of the period make exigible and the deferred part of the
//   period's credit notes; plus the VAT of K and AE purchases (exactly those
//   texts);
// - deductible: the VAT of the non-rejected received invoices issued in the
//   period, less those held back for review and cash-VAT purchases, plus what their supplier payments of the
//   period make deductible.
D300VatTotals reconcile_vat_with_d300(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                      std::string_view period_to);

// ---- cash-VAT aggregates by rate ---------------------------------------------------

struct CashVatRateKey {
  std::int64_t rate_key = 0;
  std::string category;  // always "S" here
  friend std::strong_ordering operator<=>(const CashVatRateKey& a, const CashVatRateKey& b) {
    if (auto c = a.rate_key <=> b.rate_key; c != 0) return c;
    return a.category.compare(b.category) <=> 0;
  }
  friend bool operator==(const CashVatRateKey&, const CashVatRateKey&) = default;
};

struct CashVatRateSums {
  Decimal rate;  // as on the first line of the invoice that made the key
  Decimal base;  // lei
  Decimal vat;   // lei
};

using CashVatRateMap = std::map<CashVatRateKey, CashVatRateSums>;

// The base and VAT of cash-VAT sales that customer payments dated in the
// period make exigible: positive invoices issued inside the window
// [cash_vat_start, cash_vat_end] (none = open) and not cancelled within their
// own month (invoice_defers_condition).
// Payments before the period count as paid before; refunds count nothing.
CashVatRateMap cash_vat_collected_by_rate(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                          std::string_view period_to, const std::optional<std::string>& cash_vat_start,
                                          const std::optional<std::string>& cash_vat_end);
// The same on the caller's connection (a reader's one read transaction).
CashVatRateMap cash_vat_collected_by_rate(db::Connection& conn, std::string_view company_id,
                                          std::string_view period_from, std::string_view period_to,
                                          const std::optional<std::string>& cash_vat_start,
                                          const std::optional<std::string>& cash_vat_end);

// The same on the purchase side: received invoices whose VAT is deductible on
// payment (the company's regime inside its window, or a cash-VAT supplier),
// through supplier payments dated in the period.
CashVatRateMap cash_vat_deductible_by_rate(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                           std::string_view period_to, bool company_cash_vat,
                                           const std::optional<std::string>& cash_vat_start,
                                           const std::optional<std::string>& cash_vat_end);
CashVatRateMap cash_vat_deductible_by_rate(db::Connection& conn, std::string_view company_id,
                                           std::string_view period_from, std::string_view period_to,
                                           bool company_cash_vat, const std::optional<std::string>& cash_vat_start,
                                           const std::optional<std::string>& cash_vat_end);

// Per rate key, the deferred part (credit_note_cash_vat_split) of the credit
// notes issued in the period; keys whose deferred part is zero are absent.
std::map<std::int64_t, Decimal> cash_vat_storno_by_rate(db::Pool& pool, std::string_view company_id,
                                                        std::string_view period_from, std::string_view period_to);
std::map<std::int64_t, Decimal> cash_vat_storno_by_rate(db::Connection& conn, std::string_view company_id,
                                                        std::string_view period_from, std::string_view period_to);

// The refusal of documents without a usable rate: "Documente în valută fără
// curs de schimb utilizabil: {refs} — completați cursul de schimb al
// documentului, apoi reluați calculul TVA." (at most ten references, then " …").
std::string missing_rate_text(const std::vector<std::string>& refs);

}  // namespace tavorin::ledger
