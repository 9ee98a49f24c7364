#pragma once
// The journals of the ledger generation, one pure builder per document kind:
// each takes the values read from a document's rows and answers its journal
// and ordered lines, or nothing when the document yields no journal. No
// database, no clock: the ids are fresh, everything else follows the values.
//
// Amounts handed in are exact decimals as stored, in the document's currency.
// A foreign invoice becomes lei by the one rule of fx_vat.h: per (category,
// rate) group, converted once; finer journal lines (revenue kinds, VAT lines)
// take parts of their group that add up to it exactly, so the VAT a journal
// posts equals what the cash-VAT shares and splits compute. Settlements are
// converted at their advance invoice's rate. A document in another currency
// without a usable rate never reaches a builder: the engine skips and reports it.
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
  // The status as it stood at the end of the invoice's month: an invoice
  // cancelled by a credit note of a later month is still VALIDATED here, so
  // its month is booked the same before and after the credit note.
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
  // The final invoice's VAT went to 4428 (cash VAT): the settled share of it
  // was paid with the advance, whose VAT is already exigible, so the storno
  // takes it off 4428 instead of 4427. Its payments release the rest.
  bool deferred_vat = false;
};
// Nothing when base and VAT are both zero.
std::optional<BuiltJournal> build_advance_storno_journal(std::string_view company_id,
                                                         const AdvanceSettlementValues& s);

// The storno undone on `cancelled_on`, the day a credit note annulled the final
// invoice (ADVANCE_STORNO_UNDO): every line of the storno on the other side,
// so the advance is again owed to the customer on 419 and its VAT stays as
// its collection made it due. Nothing when the storno is nothing.
std::optional<BuiltJournal> build_advance_storno_undo_journal(std::string_view company_id,
                                                              const AdvanceSettlementValues& s,
                                                              const std::string& cancelled_on);

// ---- received invoices ---------------------------------------------------------

struct ReceivedInvoiceValues {
  std::string id, doc_ref, issue_date, issuer_cui;
  bool is_advance = false;
  std::string currency = "RON";
  std::optional<Decimal> rate;
};
// The account one part of a VAT line's base is booked on, with its weight
// (the invoice lines' amounts on that account).
struct ExpenseShare {
  std::string account;
  Decimal weight;
};
struct PurchaseLineValues {
  std::string category;
  Decimal rate, base, vat;  // base and VAT in the invoice's currency
  // The expense accounts of the base; none: 607. Each share takes its part
  // r2(base × weight ÷ Σweights) of the base and of the VAT (the last share
  // what the others leave), so the parts add up to the line exactly.
  std::vector<ExpenseShare> expense;
};
// `total` in parts proportional to the weights, rounded to two decimals, the
// last taking what the others leave; all of it to the first part when the
// weights add up to zero.
std::vector<Decimal> split_by_weights(const Decimal& total, const std::vector<Decimal>& weights);
// Whether the issuer's normalised code is in the set of cash-VAT partners.
bool is_cash_vat_supplier(const std::set<std::string>& partner_set, std::string_view issuer_cui);
// Nothing for an invoice without VAT lines (the engine reports it). A buyer
// that is not registered for VAT deducts nothing: the VAT it owes itself on a
// reverse-charge line (an intra-Community acquisition, declared on D301) is
// part of the cost, booked on the base's accounts, and payable at once on 4423
// instead of collected on 4427 and deducted on 4426.
std::optional<BuiltJournal> build_purchase_journal(std::string_view company_id, const ReceivedInvoiceValues& inv,
                                                   const std::vector<PurchaseLineValues>& lines,
                                                   bool cash_vat_purchase, bool buyer_vat_payer = true);

// ---- settlements of received advances ------------------------------------------

struct ReceivedAdvanceSettlementValues {
  std::string settlement_id, final_date, issuer_cui;
  Decimal base, vat, vat_rate;
  std::string currency = "RON";  // the advance invoice's currency and rate
  std::optional<Decimal> rate;
  // The final invoice's VAT is deductible only on payment (4428): the storno
  // takes the settled share off 4428 instead of 4426.
  bool deferred_vat = false;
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
  // A payment of an issued credit note: the money goes back to the customer.
  bool refund = false;
};
// "cash" and "numerar" (ASCII letters lower-cased, no trimming) are the cash desk.
bool is_cash_method(std::string_view method);
// The date part a payment's journal is dated with: its first ten characters.
std::string payment_date(std::string_view paid_at);

// Money in: bank or cash desk debited, 4111 credited, the cash VAT it makes
// exigible moved from 4428 to 4427. A refund the other way round (4111
// debited, the money account credited), without VAT shares.
BuiltJournal build_payment_journal(std::string_view company_id, const PaymentJournalValues& p,
                                   const PaymentValues& v, const std::vector<PaymentVatShare>& shares);
BuiltJournal build_received_payment_journal(std::string_view company_id, const PaymentJournalValues& p,
                                            const PaymentValues& v, const std::vector<PaymentVatShare>& shares);

}  // namespace tavorin::ledger
