#pragma once
// The reads of the payment journals of a range of days (payments of issued
// and of received invoices), on the generation's snapshot, read leniently
// like the invoice ones.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"

namespace tavorin::payments::payment_journal_store {

// A payment as its journal is built: the payment's own columns here, the
// invoice's (currency, rate, total, partner) put in by payments/payment_journals.cpp
// from the invoices' and the partners' read functions.
struct PaymentRow {
  ledger::PaymentJournalValues values;  // partner_fallback: the contact id (issued) or the received invoice id
  std::optional<double> pay_rate, exchange_rate;
  support::Decimal inv_total;
  // inv_status: as it stood at the end of the invoice's month (a credit note
  // of a later month leaves it VALIDATED here).
  std::string inv_ref, inv_issue_date, inv_status, inv_kind;
  std::optional<std::string> inv_storno_ref;
  bool is_advance = false;  // received side
  bool held_for_review = false;  // received side: the invoice waits for review, not in the books
};
// The company's payments of issued invoices made in the range (their first
// ten characters), with the payment's own columns (id, invoice, day, amount,
// method, rate).
std::vector<PaymentRow> select_payments(db::Connection& read, std::string_view company_id, std::string_view from,
                                        std::string_view to);
// The same for the payments of received invoices.
std::vector<PaymentRow> select_received_payments(db::Connection& read, std::string_view company_id,
                                                 std::string_view from, std::string_view to);
// The sum of the earlier payments of the invoice in (paid_at, id) order, in its currency.
support::Decimal prior_payments(db::Connection& read, std::string_view invoice_id, std::string_view paid_at,
                                std::string_view payment_id);
support::Decimal prior_received_payments(db::Connection& read, std::string_view received_invoice_id,
                                         std::string_view paid_at, std::string_view payment_id);

// A payment as the journal register names its document.
struct PaymentDocument {
  std::string invoice_id, paid_at, method;
  std::string reference;  // the bank's or the receipt's reference ("" when none)
};
// The company's payment of an issued (or, with `received`, of a received)
// invoice; none when there is none.
std::optional<PaymentDocument> payment_document(db::Connection& read, std::string_view company_id,
                                                std::string_view payment_id, bool received);

}  // namespace tavorin::payments::payment_journal_store
