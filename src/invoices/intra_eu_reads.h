#pragma once
// The invoices' read functions for the intra-EU statements (D390, D301) and
// the cash-VAT ceiling: document lines as stored, in the document's currency,
// with what each statement needs of the partner. The declarations turn them
// into lei by the posting rule (ledger/fx_vat.h). Values that cannot be read
// take defaults (texts empty, rates none, amounts by ledger::gl_amount_column);
// a failing statement throws db::Error. Implemented in intra_eu_reads_store.cpp.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::invoicing {

// One line of category K of a document of the period.
struct IntraEuLine {
  std::string document_id;
  std::string ref;  // issued: full number; received: series and number; the id when empty
  // Issued: the client contact's fiscal code, none without a contact or code;
  // received: the issuer's code as stored ("" when NULL).
  std::optional<std::string> partner_code;
  std::string partner_name;  // "" when NULL
  // Issued: the line's revenue kind ("goods" when unset); received: the
  // invoice's intra-EU kind ("goods" when unset). As stored otherwise.
  std::string kind;
  support::Decimal vat_rate;
  support::Decimal amount;  // issued: the line's subtotal; received: the VAT line's base
  std::string currency;     // "RON" when unset
  std::optional<double> exchange_rate;
  // Issued credit notes: the month ("YYYY-MM") of the invoice they credit.
  std::optional<std::string> credited_month;
  // Received: the VAT line's category as stored ("K" or "AE"); issued: "K".
  std::string category = "K";
};

// The K and AE VAT lines of the received invoices issued in [from, to] that
// are not REJECTED, by issue date, document and line (which of them are
// intra-Community acquisitions is purchase_vat_treatment's to say).
std::vector<IntraEuLine> intra_eu_received_lines(db::Connection& conn, std::string_view company_id,
                                                 std::string_view from, std::string_view to);
// The K lines of the issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in [from, to], by
// issue date, document and position.
std::vector<IntraEuLine> intra_eu_issued_lines(db::Connection& conn, std::string_view company_id,
                                               std::string_view from, std::string_view to);

// The K lines of the issued credit notes dated after `to` that credit an
// invoice issued in [from, to]: what a rectifying statement of that period
// adds to it.
std::vector<IntraEuLine> intra_eu_later_credit_lines(db::Connection& conn, std::string_view company_id,
                                                     std::string_view from, std::string_view to);

// One K or AE VAT line of a received invoice, as the special VAT return
// proposes its rows.
struct ReverseChargeLine {
  std::string document_id;
  std::string ref;          // series and number; the id when empty
  std::string number;       // the supplier's document number as written ("DE-1"), else series and number
  std::string issue_date;   // as stored
  std::string vat_category; // as stored
  std::string intra_eu_kind;  // "goods" when unset
  support::Decimal vat_rate;
  support::Decimal base;
  support::Decimal vat;
  std::string currency;  // "RON" when unset
  std::optional<double> exchange_rate;
};

// The K and AE VAT lines of the received invoices issued in [from, to] that
// are not REJECTED, by issue date, number, document and line.
std::vector<ReverseChargeLine> reverse_charge_received_lines(db::Connection& conn, std::string_view company_id,
                                                             std::string_view from, std::string_view to);

// An issued invoice as the turnover of the cash-VAT ceiling counts it.
struct TurnoverInvoice {
  std::string ref;         // full number; the id when empty
  std::string month;       // the first seven characters of the issue date
  support::Decimal subtotal;
  std::string currency;    // "RON" when unset
  std::optional<double> exchange_rate;
};
// The issued invoices (QUEUED, SUBMITTED, VALIDATED, STORNED) issued in [from, to].
std::vector<TurnoverInvoice> turnover_invoices(db::Connection& conn, std::string_view company_id,
                                               std::string_view from, std::string_view to);

}  // namespace tavorin::invoicing
