/*
 * Reads invoices with their lines and events, and records the outcome ANAF gave for a submitted
 * invoice. The full view gathers its parts within one transaction so that they agree with each
 * other. The two outcome updates carry the required earlier status in their own condition, so an
 * answer that comes late or twice changes nothing and is logged. Pool overloads borrow a
 * connection for one call; the Connection overloads work within whatever transaction the caller
 * has open.
 */
#include "db/invoices.h"

#include "app/log.h"
#include "error/app_error.h"
#include "support/clock.h"

namespace tavorin::db {

namespace {
constexpr std::string_view kLogTarget = "rovendra_desktop_lib::db::invoices";
}

// Columns are found by name, so their order in the select does not matter, but each name read here
// has to be among the selected columns.
Invoice read_invoice_row(const NamedRow& r) {
  Invoice v;
  v.id = r.text("id");
  v.company_id = r.text("company_id");
  v.contact_id = r.text("contact_id");
  v.series = r.text("series");
  v.number = r.integer("number");
  v.full_number = r.text("full_number");
  v.issue_date = r.text("issue_date");
  v.due_date = r.text("due_date");
  v.currency = r.text("currency");
  // The rate is read as a floating-point number, unlike the amounts below, which stay text and so
  // keep their decimals exactly. It stays absent when the column is NULL, which is different from
  // a rate of 0.
  v.exchange_rate = r.opt_real("exchange_rate");
  v.subtotal_amount = r.text("subtotal_amount");
  v.vat_amount = r.text("vat_amount");
  v.total_amount = r.text("total_amount");
  v.status = r.text("status");
  v.anaf_upload_id = r.opt_text("anaf_upload_id");
  v.anaf_index = r.opt_text("anaf_index");
  v.anaf_submitted_at = r.opt_integer("anaf_submitted_at");
  v.anaf_validated_at = r.opt_integer("anaf_validated_at");
  v.anaf_rejected_at = r.opt_integer("anaf_rejected_at");
  v.xml_path = r.opt_text("xml_path");
  v.pdf_path = r.opt_text("pdf_path");
  v.signature_xml_path = r.opt_text("signature_xml_path");
  v.rejection_reason = r.opt_text("rejection_reason");
  v.rejection_code = r.opt_text("rejection_code");
  v.notes = r.opt_text("notes");
  v.payment_means_code = r.text("payment_means_code");
  v.invoice_kind = r.text("invoice_kind");
  v.storno_of_invoice_id = r.opt_text("storno_of_invoice_id");
  v.created_at = r.integer("created_at");
  v.updated_at = r.integer("updated_at");
  return v;
}

// Quantity, price, rate and amounts are handed on as the stored text; nothing is parsed or
// recomputed here, so a line shows what was saved with it.
InvoiceLineItem read_invoice_line_row(const NamedRow& r) {
  InvoiceLineItem l;
  l.id = r.text("id");
  l.invoice_id = r.text("invoice_id");
  l.position = r.integer("position");
  l.name = r.text("name");
  l.description = r.opt_text("description");
  l.quantity = r.text("quantity");
  l.unit = r.text("unit");
  l.unit_price = r.text("unit_price");
  l.vat_rate = r.text("vat_rate");
  l.vat_category = r.text("vat_category");
  l.subtotal_amount = r.text("subtotal_amount");
  l.vat_amount = r.text("vat_amount");
  l.total_amount = r.text("total_amount");
  l.cpv_code = r.opt_text("cpv_code");
  l.art331_code = r.opt_text("art331_code");
  l.revenue_kind = r.text("revenue_kind");
  return l;
}

InvoiceEvent read_invoice_event_row(const NamedRow& r) {
  InvoiceEvent e;
  e.id = r.text("id");
  e.invoice_id = r.text("invoice_id");
  e.event_type = r.text("event_type");
  e.message = r.text("message");
  e.metadata = r.opt_text("metadata");
  e.created_at = r.integer("created_at");
  return e;
}

// An invoice that exists under another company gives the same not-found error as an unknown id.
// The other loaders of this kind rely on this check for ownership.
Invoice load_invoice(Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  auto st = conn.prepare(std::string(kInvoiceSelect) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_invoice_row(NamedRow(st));
}

// Inside an open transaction use the Connection overload: the connection taken here is a different
// one and would not see changes the caller has yet to commit.
Invoice load_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice(*c, invoice_id, company_id);
}

// Filters by invoice alone, with no company check, so the caller must have established that the
// invoice belongs to the company. The id settles lines that share a position, which keeps the
// order stable. An unknown invoice gives an empty list, not an error.
std::vector<InvoiceLineItem> list_invoice_lines(Connection& conn, std::string_view invoice_id) {
  auto st = conn.prepare(std::string(kInvoiceLineSelect) + " WHERE invoice_id = ?1 ORDER BY position, id");
  st.bind(1, invoice_id);
  NamedRow row(st);
  std::vector<InvoiceLineItem> out;
  while (st.step()) out.push_back(read_invoice_line_row(row));
  return out;
}

std::vector<InvoiceLineItem> list_invoice_lines(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return list_invoice_lines(*c, invoice_id);
}

// Like the lines, the events are selected by invoice id alone, and an invoice without events gives
// an empty list.
std::vector<InvoiceEvent> list_invoice_events(Connection& conn, std::string_view invoice_id) {
  // created_at has a resolution of one second; the time-ordered id keeps the
  // events of one second in the order they were written.
  auto st = conn.prepare(std::string(kInvoiceEventSelect) + " WHERE invoice_id = ?1 ORDER BY created_at, id");
  st.bind(1, invoice_id);
  NamedRow row(st);
  std::vector<InvoiceEvent> out;
  while (st.step()) out.push_back(read_invoice_event_row(row));
  return out;
}

std::vector<InvoiceEvent> list_invoice_events(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return list_invoice_events(*c, invoice_id);
}

InvoiceWithLines load_invoice_with_lines(Connection& conn, std::string_view invoice_id,
                                         std::string_view company_id) {
  // Three reads that must describe the same invoice: without a shared snapshot
  // a concurrent edit between them would pair the old totals with new lines.
  // A deferred transaction is a read snapshot in WAL mode and blocks no writer.
  std::optional<Transaction> tx;
  // SQLite does not nest BEGIN, so a transaction is started only when the caller has none open.
  // Otherwise the three reads share the caller's transaction, which also lets them see its
  // uncommitted changes.
  if (!conn.in_transaction()) tx.emplace(conn, Transaction::Mode::Deferred);
  InvoiceWithLines out;
  // Comes first because it is the read that checks the company: when it throws, the lines and
  // events of a foreign invoice are never queried.
  out.invoice = load_invoice(conn, invoice_id, company_id);
  out.lines = list_invoice_lines(conn, invoice_id);
  out.events = list_invoice_events(conn, invoice_id);
  // Ends only a transaction begun here; one opened by the caller stays open for the caller to
  // finish.
  if (tx) tx->commit();
  return out;
}

InvoiceWithLines load_invoice_with_lines(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice_with_lines(*c, invoice_id, company_id);
}

// Answers true when this call moved the invoice to VALIDATED. A repeated call finds the status
// already changed, updates no row and answers false, so work that must happen once per validation
// can hang on the result.
bool mark_validated(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& anaf_index,
                    std::string_view company_id) {
  // Read once, so anaf_validated_at and updated_at hold the same moment.
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  // Checking the old status within the UPDATE makes the check and the change one step; a separate
  // read beforehand would leave room for another writer in between. The given index replaces the
  // stored one, and an absent index writes NULL.
  const int changed = c->prepare(
                           "UPDATE invoices SET status = 'VALIDATED', anaf_index = ?2, anaf_validated_at = ?3, "
                           "updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status IN ('SUBMITTED', 'QUEUED')")
                          .bind(1, invoice_id)
                          .bind(2, anaf_index)
                          .bind(3, now)
                          .bind(4, company_id)
                          .run();
  if (changed == 1) return true;
  // A miss is a warning, not an exception. The three possible causes are not told apart, as the
  // update reports no more than the number of rows changed.
  log::warn(kLogTarget,
            "mark_validated: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF "
            "callback or deleted row; status unchanged",
            {{"id", std::string(invoice_id)}});
  return false;
}

// The counterpart of mark_validated with the same starting statuses, so the first answer recorded
// wins: once an invoice is VALIDATED, a later rejection finds no row, answers false and leaves the
// validation as it was.
bool mark_rejected(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& reason,
                   const std::optional<std::string>& code, std::string_view company_id) {
  const std::int64_t now = now_unix();
  auto c = pool.acquire();
  // Reason and code are written as given, NULL when absent, in the same statement as the status,
  // so a reader never sees the rejection without them. The index stored for the invoice is not
  // touched.
  const int changed = c->prepare(
                           "UPDATE invoices SET status = 'REJECTED', rejection_reason = ?2, rejection_code = ?3, "
                           "anaf_rejected_at = ?4, updated_at = ?4 WHERE id = ?1 AND company_id = ?5 AND status IN "
                           "('SUBMITTED', 'QUEUED')")
                          .bind(1, invoice_id)
                          .bind(2, reason)
                          .bind(3, code)
                          .bind(4, now)
                          .bind(5, company_id)
                          .run();
  if (changed == 1) return true;
  log::warn(kLogTarget,
            "mark_rejected: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF "
            "callback or deleted row; status unchanged",
            {{"id", std::string(invoice_id)}});
  return false;
}

}  // namespace tavorin::db
