#pragma once
// The payments' read functions for the cash-VAT figures and splits: the
// payments of one issued or received invoice, and the invoices paid in a
// period. Read leniently: a text column of another storage class (NULL
// included) is empty, amounts are read by ledger::gl_amount_column. A failing
// statement throws db::Error. Implemented in payment_reads_store.cpp.
#include <functional>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "support/decimal.h"

namespace tavorin::payments {

// Amounts of the invoice's payments on an earlier day than `paid_at`, or on the
// same day with a smaller id (days are the first ten characters).
std::vector<support::Decimal> issued_amounts_paid_before(db::Connection& conn, std::string_view invoice_id,
                                                         std::string_view paid_at, std::string_view payment_id);
std::vector<support::Decimal> received_amounts_paid_before(db::Connection& conn,
                                                           std::string_view received_invoice_id,
                                                           std::string_view paid_at, std::string_view payment_id);

struct DatedPayment {
  std::string id;
  std::string paid_at;
  support::Decimal amount;
};
// The invoice's payments dated up to the day of `date`, by paid_at, then id.
std::vector<DatedPayment> issued_payments_up_to(db::Connection& conn, std::string_view invoice_id,
                                              std::string_view date);

struct PaidAmount {
  support::Decimal amount;
  std::string paid_at;
};
// A document's payments dated up to the day `to`, by day, then id.
std::vector<PaidAmount> issued_payments_until(db::Connection& conn, std::string_view invoice_id, std::string_view to);
std::vector<PaidAmount> received_payments_until(db::Connection& conn, std::string_view received_invoice_id,
                                                std::string_view to);

// The invoices (issued; received) the company's payments dated in [from, to]
// (days) pay, each once, in the order of their first such payment.
std::vector<std::string> invoices_paid_in(db::Connection& conn, std::string_view company_id, std::string_view from,
                                          std::string_view to);
std::vector<std::string> received_invoices_paid_in(db::Connection& conn, std::string_view company_id,
                                                   std::string_view from, std::string_view to);

// The sum of the company's payments of each issued (received) invoice dated
// up to the day `through` (first ten characters of paid_at), by invoice id.
// Amounts count in the invoice's currency. Looked up by a view of the id as
// well, without a copy of it.
using PaidSums = std::map<std::string, support::Decimal, std::less<>>;
PaidSums issued_paid_sums_through(db::Connection& conn, std::string_view company_id, std::string_view through);
PaidSums received_paid_sums_through(db::Connection& conn, std::string_view company_id, std::string_view through);
// Each of the company's payments of issued invoices dated up to the day
// `through` (as issued_paid_sums_through counts them), handed over one by one
// as the invoice's id ("" when not a text) and the amount's stored text (none
// when it has none), both valid only during the call: the ageing sums ten
// years of them in whole bani, without a copy or a parse of each.
void each_issued_payment_through(db::Connection& conn, std::string_view company_id, std::string_view through,
                                 const std::function<void(std::string_view invoice_id,
                                                          std::optional<std::string_view> amount)>& each);
// The text a payment's paid_at is below exactly when it is dated up to the day
// `through` (a ten-character day with its last character raised by one, in
// byte order); none for any other text, whose payments are compared cut.
std::optional<std::string> paid_through_bound(std::string_view through);
// The amounts' stored texts (none when it has none) of the company's payments
// of one issued invoice dated up to the day `through`, as
// each_issued_payment_through counts them, valid only during the call.
void each_issued_payment_of_through(db::Connection& conn, std::string_view company_id, std::string_view invoice_id,
                                    std::string_view through,
                                    const std::function<void(std::optional<std::string_view> amount)>& each);
// The same of the payments of one received invoice.
void each_received_payment_of_through(db::Connection& conn, std::string_view company_id,
                                      std::string_view received_invoice_id, std::string_view through,
                                      const std::function<void(std::optional<std::string_view> amount)>& each);
// The same of the payments to suppliers, by received invoice.
void each_received_payment_through(db::Connection& conn, std::string_view company_id, std::string_view through,
                                   const std::function<void(std::string_view received_invoice_id,
                                                            std::optional<std::string_view> amount)>& each);

// The sum of the invoice's payments as SQLite adds their amounts in floating
// point, for the bank matching (which reads it to two decimals); none when the
// invoice has no payment.
std::optional<double> issued_paid_sum(db::Connection& conn, std::string_view invoice_id);
std::optional<double> received_paid_sum(db::Connection& conn, std::string_view received_invoice_id);

// The payments recorded against the company's issued invoice.
std::int64_t issued_payment_count(db::Connection& conn, std::string_view invoice_id, std::string_view company_id);

// The invoice a customer payment (a supplier payment) settles; none for an
// unknown payment.
std::optional<std::string> invoice_of_payment(db::Connection& conn, std::string_view payment_id);
std::optional<std::string> received_invoice_of_payment(db::Connection& conn, std::string_view payment_id);

// The lei in the cash box (5311) at the end of `through`: what the ledger holds
// there, plus the cash payments in lei dated up to then that no generation
// has booked yet (a customer's payment in, a refund on a credit note or a
// payment to a supplier out).
support::Decimal cash_in_hand(db::Connection& conn, std::string_view company_id, std::string_view through);

// Whether the issued invoice is a credit note (a payment on it is a refund).
bool is_credit_note(db::Connection& conn, std::string_view invoice_id);

// Refuses, with the balance, a payment of `amount` lei out of the cash box on
// `date` that would take it below zero: Validation "Casa (5311): plata de
// 1.500,00 lei din 05.03.2026 depășește soldul casei la acea dată (200,00
// lei)." (": la acea dată casa nu are numerar." when it held nothing), or
// "… ar lăsa casa fără acoperire la {day} (soldul casei la acea dată: …)."
// when a later day of the box would go below zero.
void ensure_cash_covers(db::Connection& conn, std::string_view company_id, std::string_view date,
                        const support::Decimal& amount);
// The same check for whatever else takes `amount` lei out of the box on
// `date` (an inflow undone: a customer's cash payment deleted, a Z report
// reversed), named by `what` in place of "plata de {amount} lei" (its amount
// written by support::ro_lei).
void ensure_cash_covers(db::Connection& conn, std::string_view company_id, std::string_view date,
                        const support::Decimal& amount, std::string_view what);

}  // namespace tavorin::payments
