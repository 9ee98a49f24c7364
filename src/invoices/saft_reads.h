#pragma once
// The invoices as the D406 audit file reads them: each document joined with
// its lines in one ordered statement over the period, so the file is written
// while the rows stream by and no statement grows with the number of
// documents. Lenient reads: a text of another storage class (NULL included)
// is empty, amounts by ledger::gl_amount_column. db::Error on a failing
// statement; the required columns (id, number, date) of another class fail
// with db::Error too. Implemented in saft_reads_store.cpp.
#include <cstdint>
#include <functional>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::invoicing {

using support::Decimal;

// One row: the invoice with its client, and one of its lines (none for an
// invoice without lines). Valid during the callback only.
struct SaftSalesRow {
  std::string_view id, full_number, issue_date, contact_id, contact_cui, client_name, client_city, client_country,
      currency;
  Decimal net, vat, total;
  std::optional<double> exchange_rate;
  bool storno = false;
  bool has_line = false;
  std::int64_t position = 0;
  std::string_view line_description, vat_category, revenue_kind, vat_rate_text;
  Decimal quantity, unit_price, vat_rate, line_net, line_vat, line_total;
};
// Issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED: those the ledger
// books) issued in [from, to], by issue date and id, each with its lines by
// position. The number is "series-number" with at
// least four digits.
void for_each_saft_sales_row(db::Connection& c, std::string_view company_id, std::string_view from,
                             std::string_view to, const std::function<void(const SaftSalesRow&)>& f);

// The distinct (VAT category, rate text) of the lines of those invoices.
std::set<std::pair<std::string, std::string>> saft_sales_tax_pairs(db::Connection& c, std::string_view company_id,
                                                                   std::string_view from, std::string_view to);

// One row: a received invoice and one of its VAT lines (none without).
struct SaftPurchaseRow {
  std::string_view id, issuer_cui, issue_date, currency;
  std::optional<std::string_view> series, number;
  Decimal net, vat, total;
  std::optional<double> exchange_rate;
  bool has_line = false;
  std::string_view vat_category;  // "S" when not text
  Decimal vat_rate, base, line_vat;
};
// Received invoices booked in [from, to] (their issue date, or the first open
// month's first day for one whose month was declared before it came) that
// were not REJECTED, by issue date and id, each with its VAT lines in the order they were stored.
void for_each_saft_purchase_row(db::Connection& c, std::string_view company_id, std::string_view from,
                                std::string_view to, const std::function<void(const SaftPurchaseRow&)>& f);

// The period's issued invoices (by issue date) and received invoices (by the
// day they are booked) as one short text, cheap to read again: per status,
// how many and the highest row. An invoice added, removed or changing status
// in [from, to] gives another text; a partner or product saved does not.
std::string saft_documents_mark(db::Connection& c, std::string_view company_id, std::string_view from,
                                std::string_view to);

// What a payment of an issued invoice needs of it: its currency ("RON" when
// NULL) and rate, and its client's id and fiscal code ("" without).
struct SaftInvoiceParty {
  std::string currency, contact_id, contact_cui;
  std::optional<double> exchange_rate;
  // The invoice's number as it was issued (as the sales section names it).
  std::string number;
};
// None when the invoice is gone. One cached statement, for a stream of payments.
std::optional<SaftInvoiceParty> saft_invoice_party(db::Connection& c, std::string_view invoice_id);

// What a payment of a received invoice needs of it: its currency ("RON" when
// NULL) and rate, its issuer's fiscal code ("" without) and the supplier's
// number of the document (its own number whole, else series and number).
struct SaftReceivedParty {
  std::string currency, issuer_cui, number;
  std::optional<double> exchange_rate;
};
// None when the received invoice is gone or is another company's.
std::optional<SaftReceivedParty> saft_received_party(db::Connection& c, std::string_view company_id,
                                                     std::string_view received_invoice_id);

// Issuers of the company's received invoices that carry a fiscal code: the
// code, the name and the smallest id of their invoices, by name.
struct SaftIssuer {
  std::string cui, name, first_id;
};
std::vector<SaftIssuer> saft_received_issuers(db::Connection& c, std::string_view company_id);

}  // namespace tavorin::invoicing
