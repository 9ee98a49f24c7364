/*
 * Holds the SQL for the receipts table, plus the ownership lookups in contacts and invoices that a
 * new receipt needs. Reads that return receipts share one column list and one row decoder, while
 * the other reads answer a number or whether a row exists. Each write first demands an open
 * transaction, so that numbering, insertion and payment linking can succeed or fail as one unit. A
 * row starts without a PDF path or payment id, and separate updates fill these in later.
 */
#include "receipts/receipts_store.h"

#include "db/row.h"

namespace tavorin::receipts::store {

namespace {

// Shared by find_receipt and list_receipts. A column that read_receipt asks for by name must be
// listed here, though its position is free.
constexpr const char* kColumns =
    "id, company_id, series, number, contact_id, invoice_id, amount, currency, issue_date, payer_name, notes, "
    "pdf_path, created_at, payment_id";

// Read by column name with the storage classes checked: a row that does not
// decode is a database fault, not a receipt with blanks.
Receipt read_receipt(const db::Statement& st) {
  const db::NamedRow row(st);
  Receipt r;
  r.id = row.text("id");
  r.company_id = row.text("company_id");
  r.series = row.text("series");
  r.number = row.integer("number");
  r.contact_id = row.opt_text("contact_id");
  r.invoice_id = row.opt_text("invoice_id");
  r.amount = row.text("amount");
  r.currency = row.text("currency");
  r.issue_date = row.text("issue_date");
  r.payer_name = row.opt_text("payer_name");
  r.notes = row.opt_text("notes");
  r.pdf_path = row.opt_text("pdf_path");
  r.created_at = row.integer("created_at");
  r.payment_id = row.opt_text("payment_id");
  return r;
}

}  // namespace

std::optional<Receipt> find_receipt(db::Connection& c, std::string_view id) {
  auto st = c.cached(std::string("SELECT ") + kColumns + " FROM receipts WHERE id = ?1");
  st.bind(1, id);
  return db::first_row(st, read_receipt);
}

// COALESCE starts an empty series at 1. With numbers 1, 2 and 5 stored the answer is 6: gaps are
// not filled. The number is only computed, not reserved, so the caller must insert in the same
// write transaction.
std::int64_t next_number(db::Connection& c, std::string_view company_id, std::string_view series) {
  // The marked duplicates of old data share their number with an earlier row,
  // so leaving them out changes nothing and lets the unique index answer.
  auto st = c.cached(
      "SELECT COALESCE(MAX(number), 0) + 1 FROM receipts WHERE company_id = ?1 AND series = ?2 "
      "AND legacy_duplicate_number = 0");
  st.bind(1, company_id).bind(2, series);
  // An aggregate without GROUP BY yields exactly one row, even when no receipt matches, so the
  // result of step needs no test.
  st.step();
  return st.get_int(0);
}

// Leaves out pdf_path and payment_id even when r carries them; set_pdf_path and set_payment_id
// write those columns.
void insert_receipt(db::Connection& c, const Receipt& r) {
  db::require_transaction(c, "receipts::store::insert_receipt");
  auto st = c.cached(
      "INSERT INTO receipts (id, company_id, series, number, contact_id, invoice_id, amount, currency, issue_date, "
      "payer_name, notes, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12)");
  // The bind positions follow the column list of the INSERT, so a new column has to be added in
  // the list, the placeholders and here.
  st.bind(1, r.id)
      .bind(2, r.company_id)
      .bind(3, r.series)
      .bind(4, r.number)
      .bind(5, r.contact_id)
      .bind(6, r.invoice_id)
      .bind(7, r.amount)
      .bind(8, r.currency)
      .bind(9, r.issue_date)
      .bind(10, r.payer_name)
      .bind(11, r.notes)
      .bind(12, r.created_at);
  st.run();
}

// The company is part of the condition, so an id of another company deletes nothing and answers 0,
// which the caller reports as not found.
std::int64_t delete_receipt(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_receipt");
  auto st = c.cached("DELETE FROM receipts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return st.run();
}

void set_pdf_path(db::Connection& c, std::string_view id, std::string_view path) {
  db::require_transaction(c, "set_pdf_path");
  auto st = c.cached("UPDATE receipts SET pdf_path = ?2 WHERE id = ?1");
  // The id is ?1 although it comes last in the statement; the placeholders are numbered, not
  // positional.
  st.bind(1, id).bind(2, path);
  st.run();
}

// Second half of creating a receipt for an invoice: the row must already be inserted, as an UPDATE
// that finds no row changes nothing.
void set_payment_id(db::Connection& c, std::string_view id, std::string_view payment_id) {
  db::require_transaction(c, "set_payment_id");
  auto st = c.cached("UPDATE receipts SET payment_id = ?2 WHERE id = ?1");
  st.bind(1, id).bind(2, payment_id);
  st.run();
}

bool payment_recorded_by_receipt(db::Connection& c, std::string_view company_id, std::string_view payment_id) {
  auto st = c.cached("SELECT 1 FROM receipts WHERE company_id = ?1 AND payment_id = ?2");
  st.bind(1, company_id).bind(2, payment_id);
  // step answers true when a row came back, so the selected constant 1 is never read.
  return st.step();
}

bool company_has_contact(db::Connection& c, std::string_view company_id, std::string_view contact_id) {
  auto st = c.cached("SELECT 1 FROM contacts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, contact_id).bind(2, company_id);
  return st.step();
}

bool company_has_invoice(db::Connection& c, std::string_view company_id, std::string_view invoice_id) {
  auto st = c.cached("SELECT 1 FROM invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  return st.step();
}

std::vector<Receipt> list_receipts(db::Connection& c, std::string_view company_id) {
  // The number decides between receipts created in the same second, so the higher one comes first.
  auto st = c.cached(std::string("SELECT ") + kColumns +
                     " FROM receipts WHERE company_id = ?1 ORDER BY created_at DESC, number DESC");
  st.bind(1, company_id);
  return db::all_rows(st, read_receipt);
}

}  // namespace tavorin::receipts::store

namespace tavorin::receipts {

// Receipts that carry only a typed payer name have a NULL contact_id, which never equals the bound
// id, so they are not counted.
std::int64_t partner_receipt_count(db::Connection& c, std::string_view contact_id, std::string_view company_id) {
  auto st = c.prepare("SELECT COUNT(*) FROM receipts WHERE contact_id = ?1 AND company_id = ?2");
  return st.bind(1, contact_id).bind(2, company_id).step() ? st.get_int(0) : 0;
}

}  // namespace tavorin::receipts
