/*
 * Reads received invoices for the purchase journals, by a range of days or by a single id. Both
 * readers extend one base query and decode its rows with read_row, so a rebuilt range and a single
 * repost agree on which invoices are booked. The VAT lines are fetched separately, once an invoice
 * has been selected. Invoices without a net amount are listed by their references instead.
 */
#include "invoices/purchase_journal_store.h"

#include "db/row.h"
#include "ledger/journal_sources.h"

namespace tavorin::invoices::purchase_journal_store {

using db::text_or_none;

namespace {

// Ends inside its WHERE clause so that callers can append further AND conditions, numbered from
// ?2. read_row takes the columns by position, so the two must change together.
constexpr const char* kSelectBooked =
    "SELECT ri.id, ri.issuer_cui, ri.issuer_name, ri.issue_date, "
    "COALESCE(NULLIF(ri.document_number,''), COALESCE(ri.series,'') || COALESCE(ri.number,'')) as series, "
    "'' as number, COALESCE(ri.currency,'RON') as currency, ri.exchange_rate, "
    "COALESCE(ri.is_advance,0) as is_advance, COALESCE(ri.booked_on, ri.issue_date) FROM received_invoices ri "
    "WHERE ri.company_id = ?1 AND "
    "ri.status != 'REJECTED' AND ri.net_amount IS NOT NULL "
    // A total the intake found at odds with its lines waits for the user's review.
    "AND NOT (ri.total_check IS NOT NULL AND ri.status = 'NEW')";

ReceivedInvoiceRow read_row(const db::Statement& st) {
  ReceivedInvoiceRow r;
  auto& v = r.values;
  v.id = db::text_or_empty(st, 0);
  v.issuer_cui = db::text_or_empty(st, 1);
  // The journal is dated the day the invoice is booked on.
  r.issue_date = db::text_or_empty(st, 3);
  // An invoice issued on 30 January and booked on 5 February keeps the January day in
  // r.issue_date, which the cash VAT check uses, and has the February day here.
  v.issue_date = db::text_or_empty(st, 9);
  const std::string ref = db::text_or_empty(st, 4) + db::text_or_empty(st, 5);
  v.doc_ref = ref.empty() ? v.id : ref;
  r.currency = text_or_none(st, 6).value_or("RON");
  r.exchange_rate = db::real_or_none(st, 7);
  v.is_advance = db::int_or_zero(st, 8) != 0;
  return r;
}

}  // namespace

std::vector<ReceivedInvoiceRow> select_received_invoices(db::Connection& read, std::string_view company_id,
                                                         std::string_view from, std::string_view to) {
  auto st = read.cached(std::string(kSelectBooked) + " AND COALESCE(ri.booked_on, ri.issue_date) >= ?2 AND COALESCE(ri.booked_on, ri.issue_date) <= ?3");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<ReceivedInvoiceRow> out;
  while (st.step()) out.push_back(read_row(st));
  return out;
}

std::optional<ReceivedInvoiceRow> select_received_invoice(db::Connection& read, std::string_view company_id,
                                                          std::string_view id) {
  auto st = read.cached(std::string(kSelectBooked) + " AND ri.id = ?2");
  st.bind(1, company_id).bind(2, id);
  // An invoice held for review gives none as well; repost_received_invoice then deletes the
  // journal it may already have.
  if (!st.step()) return std::nullopt;
  return read_row(st);
}

std::vector<std::string> unrecorded_received_refs(db::Connection& read, std::string_view company_id,
                                                  std::string_view from, std::string_view to) {
  // The reference is put together as in read_row: without a document number, series AB and number
  // 12 give AB12, and the id stands in when those are missing too.
  auto st = read.cached(
      "SELECT COALESCE(NULLIF(COALESCE(NULLIF(document_number,''), COALESCE(series,'') || COALESCE(number,'')), ''), id) AS doc_ref FROM "
      "received_invoices WHERE company_id=?1 AND COALESCE(booked_on, issue_date) >= ?2 AND COALESCE(booked_on, issue_date) <= ?3 AND status != 'REJECTED' AND "
      "net_amount IS NULL ORDER BY issue_date");
  st.bind(1, company_id).bind(2, from).bind(3, to);
  std::vector<std::string> out;
  while (st.step())
    if (auto t = text_or_none(st, 0)) out.push_back(std::move(*t));
  return out;
}

// Takes no company, so the id must come from an invoice already selected for it.
std::vector<ledger::PurchaseLineValues> purchase_lines(db::Connection& read, std::string_view received_invoice_id) {
  auto st = read.cached(
      "SELECT vat_category, vat_rate, base_amount, vat_amount FROM received_invoice_vat_lines WHERE "
      "received_invoice_id = ?1");
  st.bind(1, received_invoice_id);
  std::vector<ledger::PurchaseLineValues> out;
  while (st.step()) {
    ledger::PurchaseLineValues l;
    // A missing category counts as S here and in add_expense_shares, which pairs these lines with
    // the invoice's lines by category.
    l.category = text_or_none(st, 0).value_or("S");
    l.rate = ledger::stored_amount(text_or_none(st, 1));
    l.base = ledger::stored_amount(text_or_none(st, 2));
    l.vat = ledger::stored_amount(text_or_none(st, 3));
    out.push_back(std::move(l));
  }
  return out;
}

}  // namespace tavorin::invoices::purchase_journal_store
