#pragma once
// The reads behind the document-side VAT figures of a period (the totals the
// ledger is reconciled with and the cash-VAT aggregates of the VAT return).
// Column values that cannot be read take defaults (cash_vat_store.h); a
// failing statement throws db::Error.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "ledger/cash_vat.h"

namespace tavorin::ledger::vat_aggregates_store {

// ---- the two conditions the VAT figures share -----------------------------------

// An issued invoice `i` whose VAT cash VAT defers: VALIDATED, or STORNED by
// credit notes (VALIDATED or STORNED) all dated after the invoice's own month.
// An invoice cancelled within its month never deferred anything; one
// cancelled later deferred its VAT in its month, and the credit note adjusts
// it in the credit note's own period, so a later document never changes how
// an earlier month is counted.
std::string invoice_defers_condition();

// A received invoice `ri` whose VAT is deductible on payment: ?4 the company's
// flag (1 or 0) with ?5 / ?6 its window (NULL = open), or a contact of the
// company with cash_vat = 1 carrying the issuer's fiscal code (compared
// upper-cased, trimmed, without "RO").
std::string purchase_cash_vat_condition();

// ---- rows ------------------------------------------------------------------------

std::optional<CashVatSettings> company_cash_vat_settings(db::Connection& conn, std::string_view company_id);
bool any_cash_vat_contact(db::Connection& conn, std::string_view company_id);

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
  Decimal rate;
  Decimal vat;
};

struct PeriodVatRows {
  std::vector<VatDocument> documents;  // each once, in the order first met
  std::vector<VatLineRow> lines;
};

// Lines of the VALIDATED and STORNED invoices issued in [from, to]. With
// `leave_out_deferred`, the standard-rated lines whose VAT falls due on payment
// are left out (positive invoices issued inside the window, in force at `to`).
PeriodVatRows sales_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                             std::string_view to, bool leave_out_deferred, const CashVatSettings& s);

// VAT lines of the received invoices issued in [from, to] that are not
// REJECTED. With `leave_out_deferred`, the standard-rated lines of cash-VAT
// purchases are left out.
PeriodVatRows purchase_vat_rows(db::Connection& conn, std::string_view company_id, std::string_view from,
                                std::string_view to, bool leave_out_deferred, const CashVatSettings& s);

// Positive invoices issued inside the window, in force at `to`, with a payment
// dated in [from, to].
std::vector<VatDocument> cash_vat_sales_paid_in(db::Connection& conn, std::string_view company_id,
                                                std::string_view from, std::string_view to,
                                                const std::optional<std::string>& start,
                                                const std::optional<std::string>& end);
// Non-rejected cash-VAT purchases with a supplier payment dated in [from, to].
std::vector<VatDocument> cash_vat_purchases_paid_in(db::Connection& conn, std::string_view company_id,
                                                    std::string_view from, std::string_view to, bool company_cash_vat,
                                                    const std::optional<std::string>& start,
                                                    const std::optional<std::string>& end);

struct PaidAmount {
  Decimal amount;
  std::string paid_at;
};
// A document's payments dated up to the day `to`, by day, then id.
std::vector<PaidAmount> issued_payments_until(db::Connection& conn, std::string_view invoice_id, std::string_view to);
std::vector<PaidAmount> received_payments_until(db::Connection& conn, std::string_view received_invoice_id,
                                                std::string_view to);

// The credit notes (VALIDATED or STORNED, negative total) issued in [from, to].
std::vector<VatDocument> credit_notes_of(db::Connection& conn, std::string_view company_id, std::string_view from,
                                         std::string_view to);

}  // namespace tavorin::ledger::vat_aggregates_store
