#pragma once
// Cash VAT (TVA la încasare): the VAT of a sale becomes exigible, and the VAT
// of a purchase deductible, only as the invoice is paid. Everything here works
// inside one invoice in integer bani, so that the shares of the payments that
// together pay an invoice add up exactly to its VAT per rate; the products of
// the pro-rata rule are taken in 128 bits, so amounts of any size that the
// database can hold are split without overflow.
//
// Foreign invoices are turned into lei by the rule of fx_vat.h (per (category,
// rate) group, converted once), the same rule the sales and purchase journals
// use, so the shares of a fully paid invoice release exactly what its journal
// put on 4428, and a credit note's split equals its journal's VAT.
//
// The database operations only read: the connection forms on the caller's
// connection (the ledger generation's snapshot of the books as committed
// before it began, so a run holding the write lock never asks the pool for
// another), the pool forms on a connection of their own.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "ledger/fx_vat.h"
#include "support/decimal.h"

namespace tavorin::ledger {

using support::Decimal;

// ---- settings and who applies the regime ----------------------------------------

// The company's regime: the flag and its optional window (inclusive dates
// "YYYY-MM-DD"; none = open on that side).
struct CashVatSettings {
  bool cash_vat = false;
  std::optional<std::string> cash_vat_start;
  std::optional<std::string> cash_vat_end;
};

// The company's cash-VAT flag and window on the caller's connection; an empty
// bound is an open one, a company without a row has none.
CashVatSettings cash_vat_settings(db::Connection& conn, std::string_view company_id);

// The window alone (the flag is not looked at): start ≤ date ≤ end, texts
// compared byte by byte, an absent bound open.
bool in_cash_vat_window(const CashVatSettings& s, std::string_view issue_date);

// Whether a sales invoice's standard-rated VAT goes to 4428, an advance's as
// any other's: the company applies the regime, the invoice is issued inside
// the window, is not a credit note and is not STORNED (a cancelled invoice's
// VAT is exigible). `status` is the one at the end of the invoice's month
// (sale_status_at_month_end), so that a later month never changes it.
bool cash_vat_applies_to_sale(const CashVatSettings& s, std::string_view issue_date, bool credit_note,
                              std::string_view status);

// A sales invoice's status as it stood at the end of its own month, which is
// what the regime's test reads: a STORNED invoice whose cancelling credit
// notes all came in later months was still in force then ("VALIDATED"), so a
// later credit note changes nothing an earlier month booked (it adjusts its
// own month). Any other status as given; the database is read only for a
// STORNED one.
std::string sale_status_at_month_end(db::Connection& conn, std::string_view invoice_id, std::string_view status);

// Whether a purchase's VAT is deductible only on payment: never for an
// advance invoice; otherwise when the company applies the regime and the
// invoice is inside its window, or when the supplier applies it.
bool cash_vat_applies_to_purchase(const CashVatSettings& s, std::string_view issue_date, bool advance,
                                  bool supplier_applies_cash_vat);

// A fiscal code as the cash-VAT supplier test compares it: trimmed,
// upper-cased, every "RO" removed (" ro12345678" → "12345678").
std::string cash_vat_cui_key(std::string_view cui);

// The category of a line as cash VAT reads it: trimmed, case kept; an
// unreadable one (none) counts as "S". Only "S" lines carry deferred VAT.
std::string cash_vat_category(const std::optional<std::string>& stored);

// ---- the pro-rata rule ------------------------------------------------------------

struct ProrateLine {
  std::int64_t rate_key = 0;
  std::int64_t base = 0;  // bani
  std::int64_t vat = 0;   // bani
  friend bool operator==(const ProrateLine&, const ProrateLine&) = default;
};

// The parts of each line that one payment pays, in bani. With total < 1 or
// payment < 1 every part is 0; otherwise lo = paid_before and hi = paid_before
// + payment, both clamped to [0, total], and a line's part is share(hi × x) −
// share(lo × x), never below 0, where share(n) = n / total rounded half away
// from zero. The payments that together reach the total therefore pay each
// line exactly; beyond the total they pay nothing. Same length and order.
std::vector<ProrateLine> prorate_by_payments(std::int64_t total, const std::vector<ProrateLine>& lines,
                                             std::int64_t paid_before, std::int64_t payment);

// ---- one invoice in bani ----------------------------------------------------------

// A line as stored, its amounts read (in the document's currency).
struct CashVatLine {
  std::optional<std::string> category;  // as stored; none when unreadable
  Decimal rate;                         // percent
  Decimal base;
  Decimal vat;
};

struct CashVatRate {
  std::int64_t key = 0;
  Decimal rate;  // of the first line with this key
  std::int64_t base = 0;
  std::int64_t vat = 0;
};

// What the shares of an invoice are computed from: its gross total in bani
// (every group's base, and its VAT unless the category is K or AE) and its
// standard-rated groups by ascending rate key. Lei by the group rule.
struct CashVatBasis {
  std::int64_t gross_total = 0;
  std::vector<CashVatRate> rates;
  bool empty() const { return rates.empty() || gross_total < 1; }
  std::vector<ProrateLine> prorate_lines() const;
};
CashVatBasis cash_vat_basis(const std::vector<CashVatLine>& lines, std::string_view currency,
                            const std::optional<Decimal>& rate);

// The standard-rated VAT per rate key in lei (the group rule): 12.106's
// invoice VAT by rate.
std::map<std::int64_t, Decimal> standard_vat_by_rate(const std::vector<CashVatLine>& lines, std::string_view currency,
                                                     const std::optional<Decimal>& rate);

// The VAT one payment releases: rate as written on the invoice's first line of
// that key, VAT in lei with two decimals.
struct PaymentVatShare {
  Decimal rate;
  Decimal vat;
};

// The shares of one payment (bani paid before, the payment's bani), ascending
// by rate key, without zero shares.
std::vector<PaymentVatShare> payment_vat_shares(const CashVatBasis& basis, std::int64_t paid_before,
                                                std::int64_t payment);

// How a credit note's VAT at one rate divides: the part that reverses VAT
// already exigible (debited to 4427) and the part that reverses VAT still
// deferred on the cancelled invoice (debited to 4428). Both ≥ 0; their sum is
// |credit note VAT at the rate|.
struct CashVatSplit {
  Decimal exigible_vat;
  Decimal deferred_vat;
};
using CashVatSplitMap = std::map<std::int64_t, CashVatSplit>;

// The split from the cancelled invoice's VAT by key, what its payments made
// exigible by the credit note's day, and the credit note's VAT by key: keys of
// the credit note with a non-zero VAT that the invoice carries with a non-zero
// VAT; deferred = min(|CN|, max(I − exigible, 0)), exigible = |CN| − deferred.
CashVatSplitMap split_credit_note_vat(const std::map<std::int64_t, Decimal>& invoice_vat,
                                      const std::map<std::int64_t, Decimal>& exigible_so_far,
                                      const std::map<std::int64_t, Decimal>& credit_note_vat);

// ---- database operations (read only) -----------------------------------------------

// The VAT of the invoice's standard-rated lines per rate key, in lei.
std::map<std::int64_t, Decimal> invoice_vat_by_rate(db::Pool& pool, std::string_view invoice_id,
                                                    std::string_view currency, const std::optional<Decimal>& rate);

// The VAT one payment of an issued invoice makes exigible. `amount_ron` is the
// payment converted at the invoice's rate (amount_in_ron); `payment_id` and
// `paid_at` the payment's own (payments of an earlier day, or of the same day
// with a smaller id, count as paid before); `currency` and `rate` the
// invoice's. Two statements, one when the invoice has no standard-rated VAT.
std::vector<PaymentVatShare> payment_cash_vat_shares(db::Connection& conn, const Decimal& amount_ron,
                                                     std::string_view invoice_id, std::string_view payment_id,
                                                     std::string_view paid_at, std::string_view currency,
                                                     const std::optional<Decimal>& rate);
std::vector<PaymentVatShare> payment_cash_vat_shares(db::Pool& pool, const Decimal& amount_ron,
                                                     std::string_view invoice_id, std::string_view payment_id,
                                                     std::string_view paid_at, std::string_view currency,
                                                     const std::optional<Decimal>& rate);

// The same for a payment of a received invoice (its VAT lines, its earlier
// payments): the VAT the payment makes deductible.
std::vector<PaymentVatShare> cash_vat_deductible_on_payment(db::Connection& conn, const Decimal& amount_ron,
                                                            std::string_view received_invoice_id,
                                                            std::string_view payment_id, std::string_view paid_at,
                                                            std::string_view currency,
                                                            const std::optional<Decimal>& rate);
std::vector<PaymentVatShare> cash_vat_deductible_on_payment(db::Pool& pool, const Decimal& amount_ron,
                                                            std::string_view received_invoice_id,
                                                            std::string_view payment_id, std::string_view paid_at,
                                                            std::string_view currency,
                                                            const std::optional<Decimal>& rate);

// The split of a credit note's VAT against the invoice it cancels. Empty (the
// note is reversed in the ordinary way) when the invoice does not exist, when
// a credit note of the invoice's own month cancels it, when its own month did
// not defer its VAT (no cash VAT for the company or outside its window, a
// credit note, not a positive total), or when the note has no
// standard-rated VAT. The split depends only on the documents, never on the
// range of a run or on which journals are stored.
CashVatSplitMap credit_note_cash_vat_split(db::Connection& conn, std::string_view company_id,
                                           std::string_view credit_note_id, std::string_view credit_note_date,
                                           std::string_view credit_note_currency, std::string_view invoice_id,
                                           const std::optional<Decimal>& credit_note_rate);
CashVatSplitMap credit_note_cash_vat_split(db::Pool& pool, std::string_view company_id,
                                           std::string_view credit_note_id, std::string_view credit_note_date,
                                           std::string_view credit_note_currency, std::string_view invoice_id,
                                           const std::optional<Decimal>& credit_note_rate);

// ---- carrying rate of a foreign invoice -------------------------------------------

enum class FxInvoiceKind { Issued, Received };

// The rate of the latest month-end revaluation of the invoice for a month
// before `period` ("YYYY-MM"), else `fallback`. Never fails: no row, a text
// that is not a decimal and a failing read all give the fallback.
Decimal last_month_end_rate(db::Connection& conn, std::string_view company_id, std::string_view invoice_id,
                            FxInvoiceKind kind, std::string_view period, const Decimal& fallback);
Decimal last_month_end_rate(db::Pool& pool, std::string_view company_id, std::string_view invoice_id,
                            FxInvoiceKind kind, std::string_view period, const Decimal& fallback);

}  // namespace tavorin::ledger
