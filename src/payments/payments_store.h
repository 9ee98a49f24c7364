#pragma once
// The statements of the payment tables: payments of issued invoices
// (`payments`) and of received invoices (`received_invoice_payments`). The two
// tables have the same columns but for the invoice column, so every statement
// takes the side it runs on. All run on the caller's connection; the writes
// on the caller's open transaction.
#include <cstdint>
#include <functional>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::payments {

enum class Side { Issued, Received };

// One payment row. `invoice_id` is the issued or the received invoice.
struct PaymentRow {
  std::string id;
  std::string invoice_id;
  std::string company_id;
  std::string amount;
  std::string currency;
  std::string paid_at;
  std::string method;
  std::optional<std::string> reference;
  std::optional<std::string> notes;
  std::int64_t created_at = 0;
};

// The invoice's currency without surrounding blanks ("RON" when null or
// blank); none when the company has no such invoice.
std::optional<std::string> invoice_currency(db::Connection& conn, Side side, std::string_view invoice_id,
                                            std::string_view company_id);

void insert_payment_row(db::Connection& conn, Side side, const PaymentRow& row, std::optional<double> exchange_rate);

// One payment of the company, read strictly (a column of the wrong type is db::Error).
std::optional<PaymentRow> find_payment(db::Connection& conn, Side side, std::string_view id,
                                       std::string_view company_id);

// Deletes the row; whether there was one.
bool delete_payment_row(db::Connection& conn, Side side, std::string_view id, std::string_view company_id);

// The invoice's payments scoped by the payment's own company, latest paid_at first.
std::vector<PaymentRow> load_invoice_payments(db::Connection& conn, Side side, std::string_view invoice_id,
                                              std::string_view company_id);

// The invoice's stored total as text (the received side as the database
// renders it, CAST AS TEXT); none when the company has no such invoice.
std::optional<std::string> invoice_total_text(db::Connection& conn, Side side, std::string_view invoice_id,
                                              std::string_view company_id);

// ---- all summaries of a company (issued side; the invoices come from
// db::company_invoice_totals, invoices/invoices.h) -----------------------------

// One payment as the long list reads it: views into the current row, valid
// only during the call that gets them.
struct PaymentView {
  std::string_view id, invoice_id, company_id, amount, currency, paid_at, method;
  std::optional<std::string_view> reference, notes;
  std::int64_t created_at = 0;
};
// Every payment of the issued invoices named (the company's, as
// db::company_invoice_totals reads them), by invoice id and then latest paid_at
// first, read leniently: an unreadable amount is "0", currency "RON", method
// "transfer", created_at 0, reference and notes absent. A payment whose ids or
// date cannot be read is db::Error.
// `few` (a page of a list rather than every invoice) looks each invoice up
// through the invoice index instead of one pass over the table.
void for_each_payment_of(db::Connection& conn, const std::vector<std::string_view>& invoice_ids, bool few,
                         const std::function<void(const PaymentView&)>& f);

// The company's lei payments of plain amounts, summed in whole bani: kept by
// triggers as each payment is written (see payment_plain_lei_totals).
std::int64_t plain_lei_payments_bani(db::Connection& conn, std::string_view company_id);

// Each other payment of the company's issued invoices (not in that sum), in no
// order, handed over as its invoice's id, the amount's stored text ("0" when
// not text) and its own currency ("RON" when blank or not text; a payment
// takes its invoice's); the views are valid only during the call. Read through
// an index of those payments alone: no invoice is looked up.
void for_each_company_payment_not_plain(
    db::Connection& conn, std::string_view company_id,
    const std::function<void(std::string_view invoice_id, std::string_view amount, std::string_view currency)>& f);

// The currency ("RON" when blank) and exchange rate (none when not a number)
// of the company's issued invoice; none when the company has no such invoice.
struct InvoiceRate {
  std::string currency;
  std::optional<double> rate;
};
std::optional<InvoiceRate> issued_invoice_rate(db::Connection& conn, std::string_view invoice_id,
                                               std::string_view company_id);

// ---- the payment order of a received payment ----------------------------------

struct OrderPayment {
  std::string amount;    // "" when unreadable
  std::string currency;  // "RON" when unreadable
  std::string paid_at;   // "" when unreadable
  std::optional<std::string> reference, notes;
  std::string issuer_cui, issuer_name, series, number;  // "" when unreadable
};
std::optional<OrderPayment> order_payment(db::Connection& conn, std::string_view payment_id,
                                          std::string_view company_id);

struct BankParty {
  std::string legal_name, cui, iban, bank_name;  // "" when unreadable
};
// The company when it is active.
std::optional<BankParty> active_company_party(db::Connection& conn, std::string_view company_id);
// The bank details of the company's first contact whose fiscal code equals
// `cui` once both are trimmed; empty texts when there is none.
BankParty contact_bank_by_cui(db::Connection& conn, std::string_view company_id, std::string_view cui);

}  // namespace tavorin::payments
