#pragma once
// The journals of the ledger generation, one pure builder per document kind:
// each takes the values read from a document's rows and answers its journal
// and ordered lines, or nothing when the document yields no journal. No
// database, no clock: the ids are fresh, everything else follows the values.
//
// Amounts handed in are exact decimals as stored (the foreign ones in the
// document's currency); a builder converts to lei where its document is
// foreign, at the rate handed in, rounding half away from zero once per
// amount it names. A document in another currency without a usable rate never
// reaches a builder: the engine skips and reports it.
#include <cstdint>
#include <map>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "ledger/cash_vat.h"
#include "ledger/fx_vat.h"
#include "ledger/posting.h"
#include "support/decimal.h"

namespace tavorin::ledger {

struct BuiltJournal {
  GlJournal journal;
  std::vector<GlEntry> entries;
};

// The text of a tax percentage, base or amount: two decimals, as amounts are stored.
std::string tax_text(const Decimal& d);

// ---- issued invoices -----------------------------------------------------------

struct SalesInvoiceValues {
  std::string id, full_number, issue_date, contact_id;
  std::optional<std::string> storno_of_invoice_id;
  std::string status;
  std::optional<std::string> contact_cui;
  std::string invoice_kind = "standard";
  std::string currency = "RON";
  std::optional<Decimal> rate;  // the usable rate
};

struct SalesLineValues {
  std::string vat_category, vat_rate, revenue_kind;
  Decimal subtotal, vat;
};

// 701 product, 704 service, 709 reduction, 707 anything else (trimmed, case kept).
std::string revenue_account(std::string_view revenue_kind);

// Nothing for an invoice without lines. `split` is the credit note's cash-VAT
// split (empty: none).
std::optional<BuiltJournal> build_sales_journal(std::string_view company_id, const SalesInvoiceValues& inv,
                                                const std::vector<SalesLineValues>& lines,
                                                const CashVatSettings& cash_vat, const CashVatSplitMap& split);

// ---- settlements of issued advances --------------------------------------------

struct AdvanceSettlementValues {
  std::string settlement_id, final_date, contact_id;
  std::optional<std::string> contact_cui;
  Decimal base, vat, vat_rate;
  // The advance invoice's currency and rate: those 419 was booked at.
  std::string currency = "RON";
  std::optional<Decimal> rate;
};
// Nothing when base and VAT are both zero.
std::optional<BuiltJournal> build_advance_storno_journal(std::string_view company_id,
                                                         const AdvanceSettlementValues& s);

// ---- received invoices ---------------------------------------------------------

struct ReceivedInvoiceValues {
  std::string id, doc_ref, issue_date, issuer_cui;
  bool is_advance = false;
  std::string currency = "RON";
  std::optional<Decimal> rate;
};
struct PurchaseLineValues {
  std::string category;
  Decimal rate, base, vat;  // base and VAT in the invoice's currency
};
// Whether the issuer's normalised code is in the set of cash-VAT partners.
bool is_cash_vat_supplier(const std::set<std::string>& partner_set, std::string_view issuer_cui);
// Nothing for an invoice without VAT lines (the engine reports it).
std::optional<BuiltJournal> build_purchase_journal(std::string_view company_id, const ReceivedInvoiceValues& inv,
                                                   const std::vector<PurchaseLineValues>& lines,
                                                   bool cash_vat_purchase);

// ---- settlements of received advances ------------------------------------------

struct ReceivedAdvanceSettlementValues {
  std::string settlement_id, final_date, issuer_cui;
  Decimal base, vat, vat_rate;
  std::string currency = "RON";  // the advance invoice's currency and rate
  std::optional<Decimal> rate;
};
std::optional<BuiltJournal> build_received_advance_storno_journal(std::string_view company_id,
                                                                  const ReceivedAdvanceSettlementValues& s);

// ---- payments ------------------------------------------------------------------

// What the money of one payment is worth on each side, in lei.
struct PaymentValues {
  Decimal settled;  // what leaves the partner account
  Decimal bank;     // what the bank or cash account moves
};
// `rate` is the invoice's usable rate when it is foreign (none for lei); `pay_rate`
// the rate of the payment day when usable; `prior` the earlier payments of the
// invoice in its currency; `carrying_rate` the rate the open balance is carried at.
PaymentValues payment_values(const Decimal& amount, const std::optional<Decimal>& rate,
                             const std::optional<Decimal>& pay_rate, const Decimal& inv_total, const Decimal& prior,
                             const Decimal& carrying_rate);

struct PaymentJournalValues {
  std::string id, invoice_id, paid_at, method, currency;
  bool foreign = false;
  Decimal amount;  // in the invoice's currency
  std::string partner_fallback;  // contact id (issued) or received invoice id (received)
  std::optional<std::string> partner_cui;
};
// "cash" and "numerar" (ASCII letters lower-cased, no trimming) are the cash desk.
bool is_cash_method(std::string_view method);
// The date part a payment's journal is dated with: its first ten characters.
std::string payment_date(std::string_view paid_at);

BuiltJournal build_payment_journal(std::string_view company_id, const PaymentJournalValues& p,
                                   const PaymentValues& v, const std::vector<PaymentVatShare>& shares);
BuiltJournal build_received_payment_journal(std::string_view company_id, const PaymentJournalValues& p,
                                            const PaymentValues& v, const std::vector<PaymentVatShare>& shares);

}  // namespace tavorin::ledger
