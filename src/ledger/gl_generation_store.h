#pragma once
// The statements of the ledger generation. The selections and the reads take
// the run's read connection (a snapshot of the books as committed before the
// run); the deletes and the inserts take the run's write transaction.
//
// Columns are read leniently: a value of another storage class than the one
// expected counts as its default (empty text, absent rate, 0), never as an
// error, so one odd row does not stop the books of a whole month.
#include <cstdint>
#include <optional>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"
#include "ledger/gl_journals.h"

namespace tavorin::ledger::glstore {

// The company's cash-VAT flag and window, read on the run's snapshot.
CashVatSettings load_cash_vat_settings(db::Connection& read, std::string_view company_id);
std::set<std::string> load_cash_vat_partners(db::Connection& read, std::string_view company_id);

struct SalesInvoiceRow {
  SalesInvoiceValues values;
  std::string currency;
  std::optional<double> exchange_rate;
};
std::vector<SalesInvoiceRow> select_sales_invoices(db::Connection& read, std::string_view company_id,
                                                   std::string_view from, std::string_view to);
std::vector<SalesLineValues> sales_lines(db::Connection& read, std::string_view invoice_id);

struct AdvanceSettlementRow {
  AdvanceSettlementValues values;
  std::string advance_invoice_id, advance_ref, advance_currency, final_currency;
  std::optional<double> advance_rate, final_rate;
};
std::vector<AdvanceSettlementRow> select_advance_settlements(db::Connection& read, std::string_view company_id,
                                                             std::string_view from, std::string_view to);

struct ReceivedInvoiceRow {
  ReceivedInvoiceValues values;
  std::string currency;
  std::optional<double> exchange_rate;
};
std::vector<ReceivedInvoiceRow> select_received_invoices(db::Connection& read, std::string_view company_id,
                                                         std::string_view from, std::string_view to);
// The references of the received invoices of the range whose net amount is not recorded.
std::vector<std::string> unrecorded_received_refs(db::Connection& read, std::string_view company_id,
                                                  std::string_view from, std::string_view to);
std::vector<PurchaseLineValues> purchase_lines(db::Connection& read, std::string_view received_invoice_id);

struct ReceivedSettlementRow {
  ReceivedAdvanceSettlementValues values;
  std::string advance_received_id, advance_ref, advance_currency, final_currency;
  std::optional<double> advance_rate, final_rate;
  bool advance_is_reverse_charge = false;
};
std::vector<ReceivedSettlementRow> select_received_settlements(db::Connection& read, std::string_view company_id,
                                                               std::string_view from, std::string_view to);

struct PaymentRow {
  PaymentJournalValues values;  // partner_fallback: the contact id (issued) or the received invoice id
  std::optional<double> pay_rate, exchange_rate;
  Decimal inv_total;
  std::string inv_ref, inv_issue_date, inv_status, inv_kind;
  std::optional<std::string> inv_storno_ref;
  bool is_advance = false;  // received side
};
std::vector<PaymentRow> select_payments(db::Connection& read, std::string_view company_id, std::string_view from,
                                        std::string_view to);
std::vector<PaymentRow> select_received_payments(db::Connection& read, std::string_view company_id,
                                                 std::string_view from, std::string_view to);
// The sum of the earlier payments of the invoice in (paid_at, id) order, in its currency.
Decimal prior_payments(db::Connection& read, std::string_view invoice_id, std::string_view paid_at,
                       std::string_view payment_id);
Decimal prior_received_payments(db::Connection& read, std::string_view received_invoice_id,
                                std::string_view paid_at, std::string_view payment_id);

std::vector<std::string> posted_fiscal_receipts(db::Connection& read, std::string_view company_id,
                                                std::string_view from, std::string_view to);

// ---- on the run's transaction --------------------------------------------------

// The company's locked months, all of them.
std::set<std::string> locked_months(db::Connection& tx, std::string_view company_id);
// Deletes the source's journal (its lines by cascade); answers the date it had.
std::optional<std::string> delete_journal(db::Connection& tx, std::string_view company_id,
                                          std::string_view source_type, std::string_view source_id);
// The source ids of the journals of one source type dated (first ten characters) in the range.
std::vector<std::string> journals_in_range(db::Connection& tx, std::string_view company_id,
                                           std::string_view source_type, std::string_view from, std::string_view to);

}  // namespace tavorin::ledger::glstore
