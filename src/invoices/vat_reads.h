#pragma once
// The invoices' read functions for the VAT figures of a period (the totals the
// ledger is reconciled with, the cash-VAT aggregates of the VAT return) and for
// the cash-VAT split of the journals: issued and received invoices with their
// lines and VAT lines as stored, in the document's currency (the readers turn
// them into lei per (category, rate) group, ledger/fx_vat.h).
//
// Values that cannot be read take defaults and never fail a read: a text
// column of another storage class (NULL included) is empty or none, an exchange
// rate that is not a number is none, amounts and rates are read by
// ledger::gl_amount_column. A failing statement throws db::Error. Implemented
// in vat_reads_store.cpp.
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/cash_vat.h"

namespace tavorin::invoicing {

// The lines of an issued invoice: category, rate, subtotal, VAT.
std::vector<ledger::CashVatLine> issued_vat_lines(db::Connection& conn, std::string_view invoice_id);
// The VAT lines of a received invoice: category, rate, base, VAT.
std::vector<ledger::CashVatLine> received_vat_lines(db::Connection& conn, std::string_view received_invoice_id);

// An issued invoice as a credit note cancelling it is split by.
struct CancelledInvoice {
  std::string issue_date;
  std::string status;
  std::string currency;
  std::optional<double> exchange_rate;
  std::string invoice_kind;             // "standard" when unset
  bool credit_note = false;             // it cancels another invoice itself
  bool positive = false;                // its total is above zero
  bool cancelled_in_its_month = false;  // a credit note of its own month cancels it
};
std::optional<CancelledInvoice> cancelled_invoice(db::Connection& conn, std::string_view invoice_id);

// A document as the VAT figures read it.
struct VatDocument {
  std::string id;
  std::string ref;  // issued: full number; received: series and number; the id when empty
  std::string currency;
  std::optional<double> exchange_rate;
  std::string issue_date;
  std::string storno_of;  // credit notes: the cancelled invoice (empty: none)
};

// One VAT line of a document of the period.
struct VatLineRow {
  std::string document_id;
  std::optional<std::string> category;  // as stored
  support::Decimal rate;
  support::Decimal vat;
  support::Decimal base;  // issued: the line's subtotal; received: the VAT line's base
  // Issued: the line's revenue kind ("goods" when unset); received: the
  // invoice's intra-EU kind as stored (empty when unset).
  std::string kind;
  // Received: the supplier's fiscal code as stored ("" when NULL); issued: "".
  std::string partner_code = {};
};

struct PeriodVatRows {
  std::vector<VatDocument> documents;  // each once, in the order first met
  std::vector<VatLineRow> lines;
};

// `cash_vat_partners` below: the company's cash-VAT partners as
// contacts::cash_vat_partner_keys answers them. A received invoice's VAT is
// deductible on payment when the company's flag is on and the invoice is
// issued inside its window, or when its issuer's fiscal code (upper-cased,
// trimmed, without "RO") is one of them.

// Lines of the issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in [from, to]. With
// `leave_out_deferred`, the standard-rated lines whose VAT falls due on payment
// are left out (positive invoices issued inside the window, in force at `to`:
// not cancelled, or STORNED while the earliest credit note cancelling it is dated
// after `to`).
PeriodVatRows sales_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                             std::string_view to, bool leave_out_deferred, const ledger::CashVatSettings& s);

// Lines of the VALIDATED invoices issued in [from, to] that are no credit
// note (the sales a micro-enterprise's turnover counts when its ledger has none).
PeriodVatRows validated_sales_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                                   std::string_view to);

// VAT lines of the received invoices issued in [from, to] that are not
// REJECTED. With `leave_out_deferred`, the standard-rated lines of cash-VAT
// purchases are left out.
PeriodVatRows purchase_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                                std::string_view to, bool leave_out_deferred, const ledger::CashVatSettings& s,
                                const std::set<std::string>& cash_vat_partners);

// Of the issued invoices `ids`, in their order, those positive, issued inside
// the window [start, end] (none: open) and in force at `to`.
std::vector<VatDocument> cash_vat_sales_among(db::Connection& conn, const std::vector<std::string>& ids,
                                              std::string_view to, const std::optional<std::string>& start,
                                              const std::optional<std::string>& end);
// Of the received invoices `ids`, in their order, the cash-VAT purchases that
// are not REJECTED nor held back for review (their payments deduct nothing
// until the invoice is in the books; `company_cash_vat` the company's flag,
// [start, end] its window).
std::vector<VatDocument> cash_vat_purchases_among(db::Connection& conn, const std::vector<std::string>& ids,
                                                  bool company_cash_vat, const std::optional<std::string>& start,
                                                  const std::optional<std::string>& end,
                                                  const std::set<std::string>& cash_vat_partners);

// The credit notes (issued: QUEUED, SUBMITTED, VALIDATED or STORNED; negative total) issued in [from, to].
std::vector<VatDocument> credit_notes_of(db::Connection& conn, std::string_view company_id, std::string_view from,
                                         std::string_view to);

// ---- counts and checks of a period's documents (the VAT return) ------------------

// The issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in [from, to].
std::int64_t count_declared_invoices(db::Connection& conn, std::string_view company_id, std::string_view from,
                                     std::string_view to);
// The received invoices issued in [from, to] that are not REJECTED; with
// `unparsed_only`, those whose VAT breakdown was never read (no net amount).
std::int64_t count_declared_received(db::Connection& conn, std::string_view company_id, std::string_view from,
                                     std::string_view to, bool unparsed_only);

// Received invoices of [from, to] (not REJECTED, with a stated VAT) whose VAT
// lines miss their stated VAT by more than 1 leu (no lines: the whole VAT);
// the self-assessed VAT of reverse-charge lines is left out of the lines.
struct BreakdownGaps {
  std::int64_t count = 0;
  support::Decimal difference;  // the sum of the gaps
};
BreakdownGaps received_breakdown_gaps(db::Connection& conn, std::string_view company_id, std::string_view from,
                                      std::string_view to);

// Received invoices of [from, to] (not REJECTED) the books hold back: their
// payable was found at odds with their lines when they came and they still
// wait for the user's review (status NEW), so no purchase journal books them
// and no return may deduct their VAT. By issue date, then id.
struct HeldBackReceived {
  std::string id;
  std::string ref;  // the supplier's number, else series and number, else the id
  std::string issuer_name, issuer_cui, issue_date;
  std::string reason;  // why the intake held it back, as it said it
  std::string vat;     // the VAT it states, as stored ("" when none)
  std::string currency;
};
std::vector<HeldBackReceived> received_held_for_review(db::Connection& conn, std::string_view company_id,
                                                       std::string_view from, std::string_view to);

// STORNED invoices issued in [from, to] whose credit note is still a DRAFT
// and none VALIDATED or STORNED.
std::int64_t count_storno_with_draft_note(db::Connection& conn, std::string_view company_id, std::string_view from,
                                          std::string_view to);
// Invoices issued in [from, to] still on their way to ANAF (QUEUED, SUBMITTED).
std::int64_t count_invoices_at_anaf(db::Connection& conn, std::string_view company_id, std::string_view from,
                                    std::string_view to);
// REJECTED invoices issued in [from, to] with the time ANAF rejected them (0
// when it was not recorded).
struct RejectedAt {
  std::string issue_date;
  std::int64_t rejected_at = 0;
};
std::vector<RejectedAt> rejected_times(db::Connection& conn, std::string_view company_id, std::string_view from,
                                       std::string_view to);

// The documents the VAT return of [from, to] counts that are in a currency
// other than lei (as stored, trimmed; blank counts as lei is left to the
// caller's rule): the issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) and the received
// invoices that are not REJECTED, issued ones first, each by issue date.
struct CurrencyDocument {
  bool received = false;
  std::string id;
  std::string ref;  // issued: full number; received: series and number; the id when empty
  std::string issue_date;
  std::string currency;
  std::optional<double> exchange_rate;
};
std::vector<CurrencyDocument> foreign_currency_documents(db::Connection& conn, std::string_view company_id,
                                                         std::string_view from, std::string_view to);

// The fiscal codes of the Romanian clients (country exactly RO, a code not
// blank) of the issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in [from, to], each once.
std::vector<std::string> declared_client_codes(db::Connection& conn, std::string_view company_id,
                                               std::string_view from, std::string_view to);
// The issuers' fiscal codes (not blank) of the received invoices of [from, to]
// that are not REJECTED, each once.
std::vector<std::string> declared_supplier_codes(db::Connection& conn, std::string_view company_id,
                                                 std::string_view from, std::string_view to);
// Invoices of [from, to] with standard-rated (category exactly S) lines at the
// former rates: issued ones at 19 or 5 %, received ones at 19, 9 or 5 %.
struct FormerRateCounts {
  std::int64_t sales = 0;
  std::int64_t purchases = 0;
};
FormerRateCounts former_rate_counts(db::Connection& conn, std::string_view company_id, std::string_view from,
                                    std::string_view to);

// Intra-Community goods of [from, to]: the K lines of the VALIDATED and
// STORNED invoices whose revenue kind is goods or product (unset: goods), and
// the K VAT lines of the received invoices (not REJECTED) of kind goods
// (unset: goods). Lines as VatLineRow (base set), documents with their rate.
PeriodVatRows intra_eu_goods_sold(db::Connection& conn, std::string_view company_id, std::string_view from,
                                  std::string_view to);
PeriodVatRows intra_eu_goods_bought(db::Connection& conn, std::string_view company_id, std::string_view from,
                                    std::string_view to);

// Issue dates of documents by id, for readers holding journal sources.
std::optional<std::string> issued_issue_date(db::Connection& conn, std::string_view invoice_id);
std::optional<std::string> received_issue_date(db::Connection& conn, std::string_view received_invoice_id);

// ---- open foreign-currency documents (the month-end revaluation) -----------------

// A foreign-currency document as the month-end revaluation weighs it.
struct ForeignDocument {
  std::string id;
  std::string ref;       // issued: full number; received: series and number; the id when empty
  std::string currency;  // trimmed, upper-cased
  std::optional<support::Decimal> exchange_rate;  // the booking rate (ledger::usable_rate)
  support::Decimal total;                         // total in the document's currency
  std::optional<std::string> partner_cui;         // customer's (issued) or issuer's (received) code, as stored
  std::string storno_of;                          // issued credit notes: the credited invoice (empty: none)
};

// The issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) and credit notes of the company in
// a currency other than RON (trimmed, any letter case; a blank one counts as
// RON), issued on or before `through` (text comparison).
std::vector<ForeignDocument> foreign_issued_through(db::Connection& conn, std::string_view company_id,
                                                    std::string_view through);
// The received invoices the purchase journal books (not REJECTED, with their
// amounts recorded), in a currency other than RON, issued on or before `through`.
std::vector<ForeignDocument> foreign_received_through(db::Connection& conn, std::string_view company_id,
                                                      std::string_view through);

}  // namespace tavorin::invoicing
