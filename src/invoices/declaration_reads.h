#pragma once
// The invoices' read functions for the informative statement D394 and the
// VAT journals of a period: issued invoices with their partner and lines,
// received invoices with their VAT lines, as stored and in the document's
// currency (the readers turn them into lei per document and (category, rate)
// group, ledger/fx_vat.h). Each list is one statement over the period's
// filter, so a caller holding one read transaction sees its documents and
// their lines at one moment, and no statement grows with the number of
// documents.
//
// Read leniently: a text column of another storage class (NULL included) is
// empty or none, an exchange rate that is not a number is none, amounts are
// read by ledger::gl_amount_column. A failing statement throws db::Error.
// Implemented in declaration_reads_store.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::invoicing {

// One line of a VALIDATED or STORNED invoice issued in [from, to], with the
// invoice and its client as stored.
struct DeclaredSalesLine {
  std::string invoice_id;
  std::string ref;  // the full number; the id when empty
  std::string partner_cui;   // the client's code, "" when NULL
  std::string partner_name;  // the client's legal name
  std::string currency;      // "RON" when NULL
  std::optional<double> exchange_rate;
  std::optional<std::string> category;  // as stored
  std::string rate_text;                // as stored, "" when not text
  support::Decimal rate;                // percent, as stored
  support::Decimal base;                // the line's subtotal
  support::Decimal vat;
  std::optional<std::string> art331_code;
  bool partner_vat_payer = false;  // the client's own flag of VAT registration
};
// In invoice order (issue date, id), then the lines' order.
std::vector<DeclaredSalesLine> declared_sales_lines(db::Connection& conn, std::string_view company_id,
                                                    std::string_view from, std::string_view to);

// One VAT line of a received invoice of [from, to] that is not REJECTED.
struct DeclaredPurchaseLine {
  std::string invoice_id;
  // The supplier's number; for a row taken in before it was kept, series and
  // number joined; the id when both are empty.
  std::string ref;
  std::string issuer_cui;
  std::string issuer_name;
  std::string currency;  // "RON" when NULL
  std::optional<double> exchange_rate;
  std::optional<std::string> category;  // as stored
  std::string rate_text;
  support::Decimal rate;
  support::Decimal base;
  support::Decimal vat;
};
std::vector<DeclaredPurchaseLine> declared_purchase_lines(db::Connection& conn, std::string_view company_id,
                                                          std::string_view from, std::string_view to);

// ---- the VAT journals ---------------------------------------------------------------

// An issued invoice (QUEUED, SUBMITTED, VALIDATED or STORNED) issued in [from, to] as the sales journal
// lists it, ordered by issue date, then full number (text).
struct SalesJournalInvoice {
  std::string id;
  std::string full_number;
  std::string issue_date;
  std::string client_name;  // "" without a matching contact
  std::string client_cui;
  std::string subtotal_amount, vat_amount, total_amount;  // stored texts
  std::string currency;                                   // "RON" when NULL
  std::optional<double> exchange_rate;
  std::string status;
};
std::vector<SalesJournalInvoice> sales_journal_invoices(db::Connection& conn, std::string_view company_id,
                                                        std::string_view from, std::string_view to);

// One line (issued) or VAT line (received) of a journal's document.
struct JournalVatLine {
  std::string document_id;
  std::optional<std::string> category;  // as stored
  std::string rate_text;                // as stored ("" when not text)
  std::string base_text, vat_text;      // as stored ("" when not text)
};
// The lines of the invoices `sales_journal_invoices` lists, by invoice.
std::vector<JournalVatLine> sales_journal_lines(db::Connection& conn, std::string_view company_id,
                                                std::string_view from, std::string_view to);

// A received invoice of [from, to] that is not REJECTED, ordered by issue
// date, then number (text; none first).
struct PurchaseJournalInvoice {
  std::string id, issuer_name, issuer_cui, series, number, issue_date, total_amount;
  std::optional<std::string> net_amount, vat_amount;
  std::string currency;  // "RON" when NULL
  std::optional<double> exchange_rate;
  std::string ref;  // series and number; the id when both are empty
};
std::vector<PurchaseJournalInvoice> purchase_journal_invoices(db::Connection& conn, std::string_view company_id,
                                                              std::string_view from, std::string_view to);
// The VAT lines of those invoices, by invoice id, each invoice's in stored order.
std::vector<JournalVatLine> purchase_journal_vat_lines(db::Connection& conn, std::string_view company_id,
                                                       std::string_view from, std::string_view to);

}  // namespace tavorin::invoicing
