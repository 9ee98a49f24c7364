#pragma once
// The reads of the cash-VAT computations. Values that cannot be read take
// defaults and never fail a read: a text column of another storage class
// (NULL included) is empty, an exchange rate that is not a number is none,
// amounts and rates are read with the ledger's lenient reader
// (parse_gl_amount: trimmed, 0 with a warning when unreadable). A failing
// statement throws db::Error.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "db/sqlite.h"
#include "db/row.h"
#include "ledger/cash_vat.h"

namespace tavorin::ledger::cash_vat_store {

// ---- lenient column reads (shared by the VAT readers of the ledger) --------------

// The text of a TEXT column, else "" (or none).
using db::text_or_empty;
using db::text_or_none;
using db::real_or_none;
// The column's text read by parse_gl_amount ("" when not text).
Decimal amount_column(const db::Statement& st, int col);

// ---- the rows ------------------------------------------------------------------

// The lines of an issued invoice: category, rate, subtotal, VAT.
std::vector<CashVatLine> issued_lines(db::Connection& conn, std::string_view invoice_id);
// The VAT lines of a received invoice: category, rate, base, VAT.
std::vector<CashVatLine> received_lines(db::Connection& conn, std::string_view received_invoice_id);

// Amounts of the invoice's payments on an earlier day than `paid_at`, or on the
// same day with a smaller id (days are the first ten characters).
std::vector<Decimal> issued_amounts_paid_before(db::Connection& conn, std::string_view invoice_id,
                                                std::string_view paid_at, std::string_view payment_id);
std::vector<Decimal> received_amounts_paid_before(db::Connection& conn, std::string_view received_invoice_id,
                                                  std::string_view paid_at, std::string_view payment_id);

struct PaymentRow {
  std::string id;
  std::string paid_at;
  Decimal amount;
};
// The invoice's payments dated up to the day of `date`, by paid_at, then id.
std::vector<PaymentRow> issued_payments_up_to(db::Connection& conn, std::string_view invoice_id,
                                              std::string_view date);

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

// The company's cash-VAT flag and window; a company without a row has none.
CashVatSettings company_settings(db::Connection& conn, std::string_view company_id);

// The stored month-end rate text of the latest revaluation before `period`.
std::optional<std::string> month_end_rate_text(db::Connection& conn, std::string_view company_id,
                                               std::string_view invoice_id, std::string_view kind,
                                               std::string_view period);

}  // namespace tavorin::ledger::cash_vat_store
