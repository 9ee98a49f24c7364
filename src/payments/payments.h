#pragma once
// Payments of issued and received invoices: storing and removing them (the
// routines the payment commands and the bank matching share), their JSON
// records, and how far an invoice is paid.
//
// Every write runs in one BEGIN IMMEDIATE transaction with the period-lock
// check inside it, before the first write, so a lock committed before the
// write always stops it and one committed after waits for it. Each write has
// a Connection& form for a caller that binds it into its own open transaction
// (the bank matching stores a payment and marks its statement line together).
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/pool.h"
#include "payments/payments_store.h"
#include "support/decimal.h"
#include "support/json_args.h"

namespace tavorin::payments {

using Json = nlohmann::ordered_json;
using support::Decimal;

// The payment to store. `invoice_id` is the issued invoice (AddPaymentArgs,
// key invoiceId) or the received one (AddReceivedPaymentArgs, key receivedInvoiceId).
struct AddPaymentArgs {
  std::string invoice_id;
  std::string company_id;
  std::string amount;
  std::string paid_at;
  std::optional<std::string> currency, method, reference, notes;
  std::optional<double> exchange_rate;
  static AddPaymentArgs decode(const Json& v);
};
struct AddReceivedPaymentArgs : AddPaymentArgs {
  static AddReceivedPaymentArgs decode(const Json& v);
};

// ---- the rules of a typed payment -------------------------------------------

// The amount as typed: trimmed, a plain decimal with at most two decimals,
// above zero. Answers its canonical text ("12.50" for " 12.50 ", "100" for
// "+100"). Refusals: "Sumă invalidă — folosiți formatul 1234.56" for a text
// that is no such number, "Suma plății trebuie să fie pozitivă." for 0 or less.
std::string canonical_payment_amount(std::string_view typed);

// The payment date as stored: a real calendar day "YYYY-MM-DD", trimmed; a
// time after it ("T10:00", " 10:00:00") is dropped. Refusal: "Data plății {}
// este invalidă (aștept formatul YYYY-MM-DD)." naming the text as received.
std::string payment_day(std::string_view typed);

// ---- the routines ---------------------------------------------------------------

// Stores one payment and answers it as stored. The checks, in this order:
// amount, date, the month's lock, the invoice of the company, the currency
// (trimmed, any case, must be the invoice's; none: the invoice's).
PaymentRow insert_payment(db::Pool& pool, const AddPaymentArgs& args);
PaymentRow insert_payment(db::Connection& conn, const AddPaymentArgs& args);

// The rate typed for a payment of an invoice in another currency, against the
// BNR rate of the payment's day with a payment's limits (fx::check_typed_rate:
// the bank's rate, with its spread), before the payment's transaction opens;
// the amount and the date are read first, with their own refusals. Nothing
// to check without a rate or for an invoice the company does not have (the
// insert refuses it).
void check_payment_rate(db::Pool& pool, Side side, const AddPaymentArgs& args, bool confirmed);
PaymentRow insert_received_payment(db::Pool& pool, const AddReceivedPaymentArgs& args);
PaymentRow insert_received_payment(db::Connection& conn, const AddReceivedPaymentArgs& args);

// Removes the payment and its ledger journal together. NotFound (and nothing
// else) when the id is not a payment of that company on that side; the lock
// of the payment's month, or of its journal's month, refuses and keeps both.
void delete_payment_with_journal(db::Pool& pool, std::string_view payment_id, std::string_view company_id);
void delete_payment_with_journal(db::Connection& conn, std::string_view payment_id, std::string_view company_id);
void delete_received_payment_with_journal(db::Pool& pool, std::string_view payment_id, std::string_view company_id);
void delete_received_payment_with_journal(db::Connection& conn, std::string_view payment_id,
                                          std::string_view company_id);

// ---- records and summaries -------------------------------------------------

Json payment_json(const PaymentRow& p, Side side);
Json payments_json(const std::vector<PaymentRow>& rows, Side side);

// "UNPAID" when paid ≤ 0, "PAID" when paid ≥ total, otherwise "PARTIAL"; on
// values already rounded to two decimals.
const char* payment_status_for(const Decimal& paid, const Decimal& total);

// The payment's list of one invoice; an empty list for an unknown invoice.
std::vector<PaymentRow> list_payments(db::Pool& pool, Side side, std::string_view invoice_id,
                                      std::string_view company_id);
// The same on the caller's connection (inside its transaction).
std::vector<PaymentRow> list_payments(db::Connection& conn, Side side, std::string_view invoice_id,
                                      std::string_view company_id);

// The summary of one invoice; NotFound when the company has no such invoice.
Json payment_summary(db::Pool& pool, Side side, std::string_view invoice_id, std::string_view company_id);

// An invoice's total and what its payments add up to (both in its currency,
// rounded to the ban), on the caller's connection; none when the invoice is
// not the company's on that side.
struct InvoiceBalance {
  Decimal total, paid;
  std::string currency;
  Decimal open() const { return total - paid; }
};
std::optional<InvoiceBalance> invoice_balance(db::Connection& conn, Side side, std::string_view invoice_id,
                                              std::string_view company_id);

// The summaries of every issued invoice of the company, as compact JSON text.
// With `invoice_ids`, only the summaries of the company's invoices among them
// (the rows a list shows), by id.
std::string payment_summaries_text(db::Pool& pool, std::string_view company_id,
                                   const std::optional<std::vector<std::string>>& invoice_ids = std::nullopt);

// What the payments of all the company's issued invoices add up to in lei, as
// the payments screen's "collected" card shows it beside the page of rows it
// reads: each invoice's paid sum rounded to the ban as its summary gives it; a
// lei invoice's as it is, a foreign one's at the invoice's rate rounded half
// away from zero to the ban. A foreign invoice paid without a rate above 0 is
// left out and named in `without_rate` (by id, in id order); an invoice whose
// payments add up to 0 counts nowhere.
struct CollectedTotal {
  Decimal lei;
  std::vector<std::string> without_rate;
};
CollectedTotal collected_total(db::Pool& pool, std::string_view company_id);

// The payment status ("UNPAID", "PARTIAL", "PAID") of each of the company's
// issued invoices among `invoice_ids`, by id, as their summaries give it: for
// a list that shows its rows' status without their payments.
std::map<std::string, std::string> payment_statuses(db::Pool& pool, std::string_view company_id,
                                                    const std::vector<std::string>& invoice_ids);

// The data of the payment order of one received payment.
Json ordin_plata_data(db::Pool& pool, std::string_view payment_id, std::string_view company_id);

}  // namespace tavorin::payments
