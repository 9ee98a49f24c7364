/*
 * Runs the SQL behind stored invoices: reads of one invoice, whole documents and filtered pages,
 * and the writes from draft to ANAF's answer. Overloads on a Connection do the work, while those
 * on a Pool borrow a connection and, for writes, wrap the call in a transaction. An import gathers
 * drafts in temporary tables, copies them into the books in one transaction, and adds their search
 * rows in another. Between the two, the batch stands in invoice_search_pending, which
 * query_invoices checks before it relies on the search table and mend_invoice_search clears after
 * an interruption.
 */
#include "invoices/invoices_store.h"
#include "invoices/issued.h"
#include "invoices/aviz_links.h"
#include "stock/invoice_discharge.h"

#include "db/document_numbers.h"

#include <algorithm>

#include "support/log.h"
#include "error/app_error.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/json_text.h"

namespace tavorin::db {

namespace {

constexpr std::string_view kLogTarget = "rovendra_desktop_lib::db::invoices";

// Ends before any WHERE, so each caller appends its own clause with a leading space. The alias on
// COALESCE keeps the column name that read_invoice_row asks for; SQLite promises no particular
// name for an expression without one.
constexpr std::string_view kInvoiceSelect =
    "SELECT id, company_id, contact_id, series, number, full_number, issue_date, due_date, currency, "
    "exchange_rate, subtotal_amount, vat_amount, total_amount, status, anaf_upload_id, anaf_index, "
    "anaf_submitted_at, anaf_validated_at, anaf_rejected_at, xml_path, pdf_path, signature_xml_path, "
    "rejection_reason, rejection_code, notes, payment_means_code, COALESCE(invoice_kind,'standard') AS "
    "invoice_kind, storno_of_invoice_id, created_at, updated_at FROM invoices";
constexpr std::string_view kInvoiceLineSelect =
    "SELECT id, invoice_id, position, name, description, quantity, unit, unit_price, vat_rate, vat_category, "
    "subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, COALESCE(revenue_kind,'goods') AS "
    "revenue_kind, product_id FROM invoice_line_items";
constexpr std::string_view kInvoiceEventSelect =
    "SELECT id, invoice_id, event_type, message, metadata, created_at FROM invoice_events";


}  // namespace

// The company is part of the search, so an invoice of another company gives the same NotFound as
// an id that does not exist.
Invoice load_invoice(Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  auto st = conn.prepare(std::string(kInvoiceSelect) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) throw AppError::not_found();
  return read_invoice_row(NamedRow(st));
}

Invoice load_invoice(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice(*c, invoice_id, company_id);
}

// The id settles the order of lines that share a position, so repeated reads list them alike.
std::vector<InvoiceLineItem> list_invoice_lines(Connection& conn, std::string_view invoice_id) {
  auto st = conn.prepare(std::string(kInvoiceLineSelect) + " WHERE invoice_id = ?1 ORDER BY position, id");
  st.bind(1, invoice_id);
  // One NamedRow serves the whole loop: it is tied to the statement, and each step moves it to the
  // next row.
  NamedRow row(st);
  std::vector<InvoiceLineItem> out;
  while (st.step()) out.push_back(read_invoice_line_row(row));
  return out;
}

std::vector<InvoiceLineItem> list_invoice_lines(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return list_invoice_lines(*c, invoice_id);
}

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
  // SQLite does not nest BEGIN, so a transaction is opened only when the caller has none.
  // Otherwise tx stays empty, the reads belong to the caller's transaction, and the commit is left
  // to the caller as well.
  if (!conn.in_transaction()) tx.emplace(conn, Transaction::Mode::Deferred);
  InvoiceWithLines out;
  // This read goes first because it alone checks the company; the lines and events are then found
  // by the invoice id only.
  out.invoice = load_invoice(conn, invoice_id, company_id);
  out.lines = list_invoice_lines(conn, invoice_id);
  out.events = list_invoice_events(conn, invoice_id);
  if (tx) tx->commit();
  return out;
}

InvoiceWithLines load_invoice_with_lines(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice_with_lines(*c, invoice_id, company_id);
}

// True when the invoice exists under that company and now carries the link. Neither the status nor
// updated_at is touched.
bool set_invoice_aviz(Connection& conn, std::string_view invoice_id, std::string_view company_id,
                      std::string_view aviz_id) {
  require_transaction(conn, "set_invoice_aviz");
  auto st = conn.cached("UPDATE invoices SET aviz_id = ?3 WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id).bind(3, aviz_id);
  return st.run() > 0;
}

// Gives no result: an unknown invoice or one without a link simply leaves nothing to clear.
void clear_invoice_aviz(Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  require_transaction(conn, "clear_invoice_aviz");
  auto st = conn.cached("UPDATE invoices SET aviz_id = NULL WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  st.run();
}

// Looks the link up from the aviz side. When several invoices carry the same aviz, the one with
// the lowest rowid is named, so the answer does not vary between calls.
std::optional<std::string> invoice_of_aviz(Connection& conn, std::string_view company_id, std::string_view aviz_id) {
  auto st = conn.cached("SELECT full_number FROM invoices WHERE company_id = ?1 AND aviz_id = ?2 ORDER BY rowid LIMIT 1");
  st.bind(1, company_id).bind(2, aviz_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// None means either that the company has no such invoice or that the invoice has no aviz; the two
// are not told apart. The NOT NULL test makes sure a found row has a text to return.
std::optional<std::string> aviz_of_invoice(Connection& conn, std::string_view company_id, std::string_view invoice_id) {
  auto st = conn.cached("SELECT aviz_id FROM invoices WHERE company_id = ?1 AND id = ?2 AND aviz_id IS NOT NULL");
  st.bind(1, company_id).bind(2, invoice_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// EXISTS rather than a join keeps each invoice to one row: three lines with a product still give
// its id once. An empty `up_to` switches the date test off; otherwise the dates are compared as
// text, so both sides need a form that sorts by day.
std::vector<std::string> validated_invoices_selling_products(Connection& conn, std::string_view company_id,
                                                             std::string_view up_to) {
  auto st = conn.cached(
      "SELECT i.id FROM invoices i WHERE i.company_id = ?1 AND i.status = 'VALIDATED' AND "
      "i.storno_of_invoice_id IS NULL AND i.aviz_id IS NULL AND (?2 = '' OR i.issue_date <= ?2) AND EXISTS "
      "(SELECT 1 FROM invoice_line_items l WHERE l.invoice_id = i.id AND l.product_id IS NOT NULL) "
      "ORDER BY i.issue_date, i.number, i.id");
  st.bind(1, company_id).bind(2, up_to);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// The status test inside the UPDATE is the whole guard. The first answer moves SUBMITTED or QUEUED
// to VALIDATED, and a second one then matches no row and returns false. Only the status side is
// handled here; the stock is discharged by the overload on a pool.
bool mark_validated(Connection& c, std::string_view invoice_id, const std::optional<std::string>& anaf_index,
                    std::string_view company_id) {
  // Taken once and bound to one parameter used twice, so anaf_validated_at and updated_at are
  // equal.
  const std::int64_t now = now_unix();
  require_transaction(c, "mark_validated");
  const int changed = c.prepare(
                           "UPDATE invoices SET status = 'VALIDATED', anaf_index = ?2, anaf_validated_at = ?3, "
                           "updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status IN ('SUBMITTED', 'QUEUED')")
                          .bind(1, invoice_id)
                          .bind(2, anaf_index)
                          .bind(3, now)
                          .bind(4, company_id)
                          .run();
  if (changed == 1) return true;
  log::warn(kLogTarget,
            "mark_validated: 0 rows (invoice not SUBMITTED/QUEUED for this company) — stale/duplicate ANAF "
            "callback or deleted row; status unchanged",
            {{"id", std::string(invoice_id)}});
  return false;
}

// The new status and the stock discharge share one transaction, so a discharge that throws keeps
// the commit from being reached and the invoice is not left VALIDATED without it.
bool mark_validated(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& anaf_index,
                    std::string_view company_id) {
  auto c = pool.acquire_for_write();
  Transaction tx(*c);
  const bool moved = mark_validated(*c, invoice_id, anaf_index, company_id);
  // Only a real change of status discharges stock; a repeated answer for the same invoice would
  // otherwise take the goods out a second time.
  if (moved) stock::discharge_at_validation(*c, company_id, invoice_id);
  tx.commit();
  return moved;
}

// Works like mark_validated: the UPDATE itself tests the status, so whichever answer comes first
// wins. A reason or code that is absent is stored as NULL over what the row held.
bool mark_rejected(Connection& c, std::string_view invoice_id, const std::optional<std::string>& reason,
                   const std::optional<std::string>& code, std::string_view company_id) {
  const std::int64_t now = now_unix();
  require_transaction(c, "mark_rejected");
  const int changed = c.prepare(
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

// A rejection has no stock step, so the transaction holds the status change alone. It commits even
// when nothing moved, since false is an ordinary answer.
bool mark_rejected(Pool& pool, std::string_view invoice_id, const std::optional<std::string>& reason,
                   const std::optional<std::string>& code, std::string_view company_id) {
  auto c = pool.acquire_for_write();
  Transaction tx(*c);
  const bool moved = mark_rejected(*c, invoice_id, reason, code, company_id);
  tx.commit();
  return moved;
}

// Found without a company, so the returned company_id is what a caller has to compare before using
// the rest.
Invoice load_invoice_by_id(Connection& conn, std::string_view invoice_id) {
  auto st = conn.cached(std::string(kInvoiceSelect) + " WHERE id = ?1");
  st.bind(1, invoice_id);
  if (!st.step()) throw AppError::not_found();
  return read_invoice_row(NamedRow(st));
}

Invoice load_invoice_by_id(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  return load_invoice_by_id(*c, invoice_id);
}

// Opens its transaction without asking whether one is running, unlike load_invoice_with_lines,
// because the connection has just been taken from the pool here.
InvoiceWithLines load_invoice_with_lines_by_id(Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  Transaction tx(*c, Transaction::Mode::Deferred);
  InvoiceWithLines out;
  out.invoice = load_invoice_by_id(*c, invoice_id);
  out.lines = list_invoice_lines(*c, invoice_id);
  out.events = list_invoice_events(*c, invoice_id);
  tx.commit();
  return out;
}

// The invoice must be read first: it supplies the company and contact ids for the last two reads.
// The contact is looked up under the invoice's own company, and all four reads share one snapshot,
// the caller's if a transaction is already open.
InvoiceDocument load_invoice_document(Connection& conn, std::string_view invoice_id, std::string_view company_id) {
  std::optional<Transaction> tx;
  if (!conn.in_transaction()) tx.emplace(conn, Transaction::Mode::Deferred);
  InvoiceDocument out;
  out.invoice = load_invoice(conn, invoice_id, company_id);
  out.lines = list_invoice_lines(conn, invoice_id);
  out.company = load_company(conn, out.invoice.company_id);
  out.contact = load_contact(conn, out.invoice.contact_id, out.invoice.company_id);
  if (tx) tx->commit();
  return out;
}

InvoiceDocument load_invoice_document(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  return load_invoice_document(*c, invoice_id, company_id);
}

// Builds one WHERE text and uses it for both the count and the page, so the total always belongs
// to the items. Filter values keep fixed parameter numbers, ?1 to ?4, whichever of them are
// switched on.
InvoicePage query_invoices(Pool& pool, const InvoiceFilter& f) {
  auto given = [](const std::optional<std::string>& s) { return s && !s->empty(); };
  // Only the conditions that are switched on go into the statement: the
  // planner then picks an index for the company and the dates, which a
  // catch-all "?1 IS NULL OR ..." form would hide from it. The matches are
  // the same either way.
  //
  // A text of three characters or more is found through the search table's
  // trigrams, and the list starts from the invoices that hold it: the other
  // conditions (a unary + keeps them off their indexes) only sift those. A
  // shorter one has no trigram and is in most invoices: it is looked for in
  // each invoice as the list is read in its order. The matches are the same.
  std::size_t characters = 0;
  // Counts characters, not bytes: in UTF-8 a byte of the form 10xxxxxx continues the character
  // before it and is skipped. "șa" is three bytes but two characters, so it takes the short-text
  // path.
  if (given(f.query))
    for (unsigned char ch : *f.query) characters += (ch & 0xC0) != 0x80;
  const bool by_trigrams = characters >= 3;
  auto c = pool.acquire();
  // One snapshot for the statements below: an import's invoices and the mark
  // of their missing search rows are seen together, or neither.
  Transaction snapshot(*c, Transaction::Mode::Deferred);
  // A batch whose search rows are still to be written (an import between its
  // two transactions, or stopped there) is not in the search table: the text
  // is then looked for in every invoice, which finds the same invoices.
  bool search_rows_complete = true;
  // Asked only when the search table would be used, as the short-text path never reads it. One
  // pending batch, of whichever company, sends the search to the plain path.
  if (by_trigrams) {
    auto pending = c->cached("SELECT EXISTS (SELECT 1 FROM invoice_search_pending)");
    search_rows_complete = pending.step() && pending.get_int(0) == 0;
    // Ends this read now, so the cached statement is not left standing on a row while the rest of
    // the snapshot runs.
    pending.reset();
  }
  // Holds the "+" only when the list starts from the trigram matches. It goes in front of the
  // other filter columns and later also decides whether rowid joins the sort order.
  const std::string sift = by_trigrams && search_rows_complete ? "+" : "";
  // The constant condition lets each filter be added with a plain " AND". A company and a first
  // day without a text give " WHERE 1 AND company_id = ?1 AND issue_date >= ?2".
  std::string where = " WHERE 1";
  if (given(f.company_id)) where += " AND " + sift + "company_id = ?1";
  if (given(f.date_from)) where += " AND " + sift + "issue_date >= ?2";
  if (given(f.date_to)) where += " AND " + sift + "issue_date <= ?3";
  // Each column gets its own LIKE on the search table, and UNION merges a row found by both. The
  // search rowids are then turned into invoice ids through invoice_search_rows.
  if (by_trigrams && search_rows_complete)
    where +=
        " AND id IN (SELECT r.invoice_id FROM invoice_search_rows r WHERE r.search_rowid IN ("
        "SELECT rowid FROM invoice_search WHERE full_number LIKE '%' || ?4 || '%' UNION "
        "SELECT rowid FROM invoice_search WHERE notes LIKE '%' || ?4 || '%'))";
  else if (given(f.query))
    where += " AND (full_number LIKE '%' || ?4 || '%' OR notes LIKE '%' || ?4 || '%')";
  // Only the constants of kInvoiceStatuses are written into the SQL, never the caller's own text.
  // Going through them in their order also drops repeats: REJECTED, DRAFT, DRAFT becomes DRAFT,
  // REJECTED, so equal sets share one cached statement.
  std::vector<std::string_view> wanted;
  for (auto s : kInvoiceStatuses)
    if (std::find(f.statuses.begin(), f.statuses.end(), s) != f.statuses.end()) wanted.push_back(s);
  // The statuses are written as plain terms: with the company's they search
  // idx_invoices_company_status_date, so a rare status (the overview asks the
  // rejected ones) is counted and listed from its own rows, not sifted from
  // every invoice of the company.
  if (!f.statuses.empty()) {
    // Statuses were asked for but none is known, so nothing may match. Leaving the condition out
    // instead would list invoices of every status.
    if (wanted.empty()) {
      where += " AND 0";
    } else {
      where += " AND " + sift + "status IN (";
      // The comma comes before each item but the first: two statuses give 'DRAFT','REJECTED'
      // between the brackets.
      for (std::size_t i = 0; i < wanted.size(); ++i) where += (i ? ",'" : "'") + std::string(wanted[i]) + "'";
      where += ")";
    }
  }
  // Uses the same tests that built the text, so a value is bound only where its parameter occurs.
  // SQLite refuses an index above the highest one in the statement, which the count without a text
  // filter would otherwise meet.
  auto bind_all = [&](Statement& st) {
    if (given(f.company_id)) st.bind(1, *f.company_id);
    if (given(f.date_from)) st.bind(2, *f.date_from);
    if (given(f.date_to)) st.bind(3, *f.date_to);
    if (given(f.query)) st.bind(4, *f.query);
  };
  InvoicePage page;
  // Offset and limit count only as a pair: an offset of 40 without a limit gives offset 0 and
  // limit 500.
  page.offset = f.offset && f.limit ? *f.offset : 0;
  page.limit = f.offset && f.limit ? *f.limit : 500;
  {
    // COUNT gives one row even when nothing matches, so the result of the step needs no test.
    auto st = c->cached("SELECT COUNT(*) FROM invoices" + where);
    bind_all(st);
    st.step();
    page.total = st.get_int(0);
  }
  // Invoices of one day and number (two series) come newest written first:
  // the order the company's indexes, read backwards, always gave them. Said
  // here, it holds as well for several statuses, whose rows are sorted. The
  // trigram list keeps its own order for them.
  auto st = c->cached(std::string(kInvoiceSelect) + where + " ORDER BY issue_date DESC, number DESC" +
                      (sift.empty() ? ", rowid DESC" : "") + " LIMIT ?12 OFFSET ?13");
  bind_all(st);
  // Numbers 12 and 13 lie clear of the filter's parameters and occur only in the page statement,
  // which is why bind_all leaves them out.
  st.bind(12, page.limit).bind(13, page.offset);
  NamedRow row(st);
  while (st.step()) page.items.push_back(read_invoice_row(row));
  // The page's read is ended before the snapshot commits, so no open statement holds on to it.
  st.reset();
  snapshot.commit();
  return page;
}

// ---- the writes of an invoice's life ---------------------------------------

std::optional<std::int64_t> take_invoice_number(Connection& c, std::string_view company_id) {
  require_transaction(c, "take_invoice_number");
  const auto taken = take_document_number(c, company_id, DocumentCounter::Invoice);
  if (taken.outcome == TakenDocumentNumber::Outcome::NoCompany)
    throw Error("the company of the invoice does not exist");
  if (taken.outcome == TakenDocumentNumber::Outcome::Exhausted) return std::nullopt;
  return taken.number;
}

// A new invoice's columns that both its own row and the row an import
// prepares take in the same places (all but the partner, 3, and those from 17).
static Statement& bind_invoice_head(Statement& st, const NewInvoiceRow& r) {
  // Place 3 is left open because it holds contact_id in the books but contact_key in the import's
  // table. Place 17 differs too: the credited invoice in one, the event id in the other. The
  // statement is returned so that callers can go on binding.
  return st.bind(1, r.id)
      .bind(2, r.company_id)
      .bind(4, r.series)
      .bind(5, r.number)
      .bind(6, r.full_number)
      .bind(7, r.issue_date)
      .bind(8, r.due_date)
      .bind(9, r.currency)
      .bind(10, r.exchange_rate)
      .bind(11, r.subtotal_amount)
      .bind(12, r.vat_amount)
      .bind(13, r.total_amount)
      .bind(14, r.notes)
      .bind(15, r.payment_means_code)
      .bind(16, r.invoice_kind);
}

// The status is fixed in the SQL, so every row written here starts as DRAFT. The one time of ?18
// fills both created_at and updated_at.
void insert_invoice_row(Connection& c, const NewInvoiceRow& r) {
  require_transaction(c, "insert_invoice_row");
  auto st = c.cached(
       "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
       "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, payment_means_code, "
       "invoice_kind, storno_of_invoice_id, created_at, updated_at, imported_batch_id) VALUES (?1, ?2, ?3, ?4, ?5, "
       "?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 'DRAFT', ?14, ?15, ?16, ?17, ?18, ?18, ?19)");
  bind_invoice_head(st, r)
      .bind(3, r.contact_id)
      .bind(17, r.storno_of_invoice_id)
      .bind(18, r.created_at)
      .bind(19, r.imported_batch_id)
      .run();
}

// Returns 0 and changes nothing when the invoice is past its draft or under another company, so
// the caller should look at the count. The kind, the credited invoice, the creation time and the
// import batch are not in the SET list: the row keeps its own, whatever `r` holds.
int rewrite_draft_invoice_row(Connection& c, const NewInvoiceRow& r) {
  require_transaction(c, "rewrite_draft_invoice_row");
  // Parameters are matched by number, not by where they stand in the text, so ?15 may come before
  // ?14.
  return c.cached(
              "UPDATE invoices SET contact_id = ?2, series = ?3, number = ?4, full_number = ?5, issue_date = ?6, "
              "due_date = ?7, currency = ?8, notes = ?9, subtotal_amount = ?10, vat_amount = ?11, total_amount = ?12, "
              "payment_means_code = ?13, exchange_rate = ?15, updated_at = unixepoch() "
              "WHERE id = ?1 AND company_id = ?14 AND status = 'DRAFT'")
      .bind(1, r.id)
      .bind(2, r.contact_id)
      .bind(3, r.series)
      .bind(4, r.number)
      .bind(5, r.full_number)
      .bind(6, r.issue_date)
      .bind(7, r.due_date)
      .bind(8, r.currency)
      .bind(9, r.notes)
      .bind(10, r.subtotal_amount)
      .bind(11, r.vat_amount)
      .bind(12, r.total_amount)
      .bind(13, r.payment_means_code)
      .bind(14, r.company_id)
      .bind(15, r.exchange_rate)
      .run();
}

// Stores the three texts as given, without adding them up or checking them against the lines. The
// result is 0 when the invoice is no longer a draft of that company.
int set_draft_invoice_totals(Connection& c, std::string_view invoice_id, std::string_view company_id,
                             const std::string& subtotal, const std::string& vat, const std::string& total) {
  require_transaction(c, "set_draft_invoice_totals");
  return c.cached(
              // The totals follow the lines and the advances the draft deducts:
              // the draft's own content, and its edit time, stay as the user left them.
              "UPDATE invoices SET subtotal_amount = ?3, vat_amount = ?4, total_amount = ?5 "
              "WHERE id = ?1 AND company_id = ?2 AND status = 'DRAFT'")
      .bind(1, invoice_id)
      .bind(2, company_id)
      .bind(3, subtotal)
      .bind(4, vat)
      .bind(5, total)
      .run();
}

// The statement finds company and status through the invoices table, so the lines of an issued
// invoice stay. That case raises no error and reports nothing; the caller learns of it from the
// other draft writes, which return a count.
void delete_draft_invoice_lines(Connection& c, std::string_view invoice_id, std::string_view company_id) {
  require_transaction(c, "delete_draft_invoice_lines");
  c.cached(
       "DELETE FROM invoice_line_items WHERE invoice_id = ?1 AND invoice_id IN (SELECT id FROM invoices WHERE id = "
       "?1 AND company_id = ?2 AND status = 'DRAFT')")
      .bind(1, invoice_id)
      .bind(2, company_id)
      .run();
}

// A line's sixteen columns in the order both line tables take them, under
// the invoice it belongs to.
static Statement& bind_line(Statement& st, const InvoiceLineItem& l, std::string_view invoice_id) {
  // The invoice id is passed separately because an import binds the id of the draft it is keeping,
  // whatever the line itself carries. The product is not among the sixteen, and
  // insert_invoice_line adds it as the seventeenth.
  return st.bind(1, l.id)
      .bind(2, invoice_id)
      .bind(3, l.position)
      .bind(4, l.name)
      .bind(5, l.description)
      .bind(6, l.quantity)
      .bind(7, l.unit)
      .bind(8, l.unit_price)
      .bind(9, l.vat_rate)
      .bind(10, l.vat_category)
      .bind(11, l.subtotal_amount)
      .bind(12, l.vat_amount)
      .bind(13, l.total_amount)
      .bind(14, l.cpv_code)
      .bind(15, l.art331_code)
      .bind(16, l.revenue_kind);
}

// Unlike the deletion of lines, this does not look at the invoice's status, so the caller settles
// beforehand that the invoice may take the line.
void insert_invoice_line(Connection& c, const InvoiceLineItem& l) {
  require_transaction(c, "insert_invoice_line");
  auto st = c.cached(
       "INSERT INTO invoice_line_items (id, invoice_id, position, name, description, quantity, unit, unit_price, "
       "vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind, "
       "product_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17)");
  bind_line(st, l, l.invoice_id).bind(17, l.product_id).run();
}

// Prepares the three tables an import fills before it touches the books. Temporary tables belong
// to one connection, so all later steps must run on this same one. `seq` numbers the rows from 1
// in the order they are kept, and the later copies follow it.
void begin_given_number_drafts(Connection& c) {
  fresh_temp_table(c, "given_number_invoices",
      "(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, company_id TEXT NOT NULL, "
      "contact_key TEXT NOT NULL, series TEXT NOT NULL, number INTEGER NOT NULL, full_number TEXT NOT NULL, "
      "issue_date TEXT NOT NULL, due_date TEXT NOT NULL, currency TEXT NOT NULL, exchange_rate REAL, "
      "subtotal_amount TEXT NOT NULL, vat_amount TEXT NOT NULL, total_amount TEXT NOT NULL, notes TEXT, "
      "payment_means_code TEXT NOT NULL, invoice_kind TEXT NOT NULL, event_id TEXT NOT NULL)");
  fresh_temp_table(c, "given_number_lines",
      "(seq INTEGER PRIMARY KEY, id TEXT NOT NULL, invoice_id TEXT NOT NULL, "
      "position INTEGER NOT NULL, name TEXT, description TEXT, quantity TEXT, unit TEXT, unit_price TEXT, "
      "vat_rate TEXT, vat_category TEXT, subtotal_amount TEXT, vat_amount TEXT, total_amount TEXT, cpv_code TEXT, "
      "art331_code TEXT, revenue_kind TEXT)");
  // The key is unique here, so joining the drafts to their contacts cannot write a draft twice.
  fresh_temp_table(c, "given_number_contacts", "(contact_key TEXT PRIMARY KEY, contact_id TEXT NOT NULL)");
}

// Writes to the temporary tables alone, so the books are not changed yet and no open transaction
// is demanded. The draft is kept with a contact key in place of a contact id. The creation time
// and batch of `r` are not kept either: write_given_number_drafts receives both for the whole
// import.
void keep_given_number_draft(Connection& c, const NewInvoiceRow& r, const std::vector<InvoiceLineItem>& lines,
                             std::string_view contact_key, std::string_view event_id) {
  auto st = c.cached(
       "INSERT INTO temp.given_number_invoices (id, company_id, contact_key, series, number, full_number, "
       "issue_date, due_date, currency, exchange_rate, subtotal_amount, vat_amount, total_amount, notes, "
       "payment_means_code, invoice_kind, event_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
       "?13, ?14, ?15, ?16, ?17)");
  bind_invoice_head(st, r)
      .bind(3, contact_key)
      .bind(17, event_id)
      .run();
  for (const auto& l : lines) {
    // Asked for again on each turn, but the text is the same, so the cached statement is reused
    // instead of being prepared for every line.
    auto st = c.cached(
         "INSERT INTO temp.given_number_lines (id, invoice_id, position, name, description, quantity, unit, "
         "unit_price, vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, "
         "revenue_kind) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
    bind_line(st, l, r.id).run();
  }
}

// May be called again for a key: the later contact id replaces the earlier one, and drafts written
// afterwards use it.
void add_given_number_contact(Connection& c, std::string_view contact_key, std::string_view contact_id) {
  c.cached("INSERT OR REPLACE INTO temp.given_number_contacts (contact_key, contact_id) VALUES (?1, ?2)")
      .bind(1, contact_key)
      .bind(2, contact_id)
      .run();
}

// Copies the whole import with one statement per table instead of one per invoice. Each contact
// key must have its contact by now: the join passes over a draft without one, while the lines and
// events are copied without that join. The result counts invoices only.
std::int64_t write_given_number_drafts(Connection& c, std::int64_t at, std::string_view imported_batch_id) {
  require_transaction(c, "write_given_number_drafts");
  auto invoices = c.prepare(
      "INSERT INTO invoices (id, company_id, contact_id, series, number, full_number, issue_date, due_date, "
      "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, payment_means_code, "
      "invoice_kind, created_at, updated_at, imported_batch_id) SELECT d.id, d.company_id, k.contact_id, d.series, "
      "d.number, d.full_number, d.issue_date, d.due_date, d.currency, d.exchange_rate, d.subtotal_amount, "
      "d.vat_amount, d.total_amount, 'DRAFT', d.notes, d.payment_means_code, d.invoice_kind, ?1, ?1, ?2 FROM "
      "temp.given_number_invoices d JOIN temp.given_number_contacts k ON k.contact_key = d.contact_key "
      "ORDER BY d.seq");
  invoices.bind(1, at).bind(2, imported_batch_id).run();
  // Read at once, because changes() speaks of the latest statement and the next insert would
  // replace the count.
  const std::int64_t written = c.changes();
  // Their search rows are derived from the invoices and wait for a short
  // transaction of their own (write_given_number_search_rows): the batch is
  // named as still wanting them, in this transaction, so a stop between the
  // two leaves it named and the search rows are made when the books open.
  c.prepare("INSERT OR IGNORE INTO invoice_search_pending (batch_id) VALUES (?1)").bind(1, imported_batch_id).run();
  c.prepare(
       "INSERT INTO invoice_line_items (id, invoice_id, position, name, description, quantity, unit, unit_price, "
       "vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind) "
       "SELECT id, invoice_id, position, name, description, quantity, unit, unit_price, vat_rate, vat_category, "
       "subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind FROM "
       "temp.given_number_lines ORDER BY seq")
      .run();
  // The event ids were chosen when the drafts were kept, so the events can be copied in bulk
  // without making an id for each. They carry the same time as the invoices' created_at.
  c.prepare(
       "INSERT INTO invoice_events (id, invoice_id, event_type, message, created_at) SELECT event_id, id, "
       "'CREATED', 'Factură importată ca ciornă', ?1 FROM temp.given_number_invoices ORDER BY seq")
      .bind(1, at)
      .run();
  return written;
}

// Rows are only ever added between begin and end, so the highest seq is also the number of drafts
// kept; 0 when there are none. It is the last value worth passing as `upto` to
// write_given_number_search_rows.
std::int64_t given_number_drafts_kept(Connection& c) {
  auto st = c.prepare("SELECT COALESCE(MAX(seq), 0) FROM temp.given_number_invoices");
  st.step();
  return st.get_int(0);
}

namespace {
// The full-text rows of every search row numbered after `numbered`: the
// invoices' numbers and notes as they are now.
void insert_search_texts_after(Connection& c, std::int64_t numbered) {
  // The text row takes its rowid from search_rowid, which is how a match leads back to its
  // invoice. `numbered` must be the highest number from before the new search rows were added; a
  // lower one would write existing texts again, a higher one would leave some out.
  c.prepare(
       "INSERT INTO invoice_search (rowid, full_number, notes) SELECT r.search_rowid, i.full_number, i.notes FROM "
       "invoice_search_rows r JOIN invoices i ON i.id = r.invoice_id WHERE r.search_rowid > ?1 ORDER BY "
       "r.search_rowid")
      .bind(1, numbered)
      .run();
}
}  // namespace

// Handles the drafts with seq above `after` and up to `upto`, so a large import can be done in
// pieces: 0 to 500, then 500 to 1000, take no draft twice. The result may be smaller than the
// range, since deleted drafts and those that already have a search row are passed over.
std::int64_t write_given_number_search_rows(Connection& c, std::int64_t after, std::int64_t upto) {
  require_transaction(c, "write_given_number_search_rows");
  // Numbered on from the last search row in the drafts' order, as the table
  // would number them one by one, so neither statement looks a search row up
  // by its number for each invoice. Another writer may have come since the
  // drafts' commit: a draft it deleted gets none, and one whose number or
  // notes it changed has its search row already (the trigger of the change
  // wrote it); the texts are the invoices' own as they are now.
  auto last = c.prepare("SELECT COALESCE(MAX(search_rowid), 0) FROM invoice_search_rows");
  last.step();
  // Adding seq to this number keeps new rows above all existing ones. With 40 as the last row,
  // drafts 1 to 3 get 41 to 43; the next piece starts from 43 and gives drafts 4 to 6 the numbers
  // 47 to 49. The gap does no harm, as the numbers need only be unique and higher.
  const std::int64_t numbered = last.get_int(0);
  last.reset();
  c.prepare(
       "INSERT INTO invoice_search_rows (search_rowid, invoice_id) SELECT ?1 + d.seq, d.id FROM "
       "temp.given_number_invoices d WHERE d.seq > ?2 AND d.seq <= ?3 AND EXISTS (SELECT 1 FROM invoices i WHERE "
       "i.id = d.id) AND NOT EXISTS (SELECT 1 FROM invoice_search_rows r WHERE r.invoice_id = d.id) ORDER BY d.seq")
      .bind(1, numbered)
      .bind(2, after)
      .bind(3, upto)
      .run();
  // Taken before the texts are inserted, which would change what changes() reports.
  const std::int64_t written = c.changes();
  insert_search_texts_after(c, numbered);
  return written;
}

// To be called once the last piece is written. From then on query_invoices relies on the search
// table again, so removing the mark earlier would hide the invoices that still have no search row.
void given_number_search_rows_written(Connection& c, std::string_view imported_batch_id) {
  require_transaction(c, "given_number_search_rows_written");
  c.prepare("DELETE FROM invoice_search_pending WHERE batch_id = ?1").bind(1, imported_batch_id).run();
}

// Finishes what an interrupted import left, for all pending batches together. Search rows written
// before the interruption are kept, since only invoices without one are added. Returns how many
// were added, 0 when no batch was waiting.
std::int64_t mend_invoice_search(Connection& c) {
  require_transaction(c, "mend_invoice_search");
  auto any = c.prepare("SELECT EXISTS (SELECT 1 FROM invoice_search_pending)");
  if (!any.step() || any.get_int(0) == 0) return 0;
  any.reset();
  // The highest number has to be read before the insert below: that is how
  // insert_search_texts_after tells the new rows from the old.
  auto last = c.prepare("SELECT COALESCE(MAX(search_rowid), 0) FROM invoice_search_rows");
  last.step();
  const std::int64_t numbered = last.get_int(0);
  last.reset();
  // The invoices are not indexed by their batch (no other read wants it):
  // read through once, which only a stop between an import's two
  // transactions ever asks for.
  c.prepare(
       "INSERT INTO invoice_search_rows (invoice_id) SELECT i.id FROM invoices i WHERE i.imported_batch_id IN "
       "(SELECT batch_id FROM invoice_search_pending) AND NOT EXISTS (SELECT 1 FROM invoice_search_rows r WHERE "
       "r.invoice_id = i.id) ORDER BY i.rowid")
      .run();
  const std::int64_t written = c.changes();
  insert_search_texts_after(c, numbered);
  // The marks go in the same transaction as the rows they wait for, so a failure before the commit
  // leaves them for the next attempt.
  c.exec("DELETE FROM invoice_search_pending");
  return written;
}

std::int64_t mend_invoice_search(Pool& pool) {
  auto c = pool.acquire();
  {
    // Most openings find nothing to mend, and take no write lock for that.
    auto any = c->prepare("SELECT EXISTS (SELECT 1 FROM invoice_search_pending)");
    // The block ends the statement before the transaction starts.
    if (!any.step() || any.get_int(0) == 0) return 0;
  }
  Transaction tx(*c);
  // The overload on a connection asks again whether a batch is waiting. That second look counts,
  // because another connection may have finished the work between the first look and this
  // transaction.
  const std::int64_t written = mend_invoice_search(*c);
  tx.commit();
  return written;
}

// Removes the kept rows of all three tables, so the drafts do not stay behind on a connection that
// lives on after the import.
void end_given_number_drafts(Connection& c) {
  for (const char* t : {"given_number_invoices", "given_number_lines", "given_number_contacts"}) empty_temp_table(c, t);
}

// Gives a text that changes whenever one of the six columns changes in an invoice of the series,
// drafts included, so two calls can be compared. quote() is needed twice over: a NULL would turn
// the whole joined row into NULL, and quoted texts keep a "|" inside a value apart from the
// separators. A series without invoices gives an empty text.
std::string issued_series_state(Connection& c, std::string_view company_id, std::string_view series) {
  auto st = c.cached(
      "SELECT quote(number) || '|' || quote(id) || '|' || quote(issue_date) || '|' || quote(status) || '|' || "
      "quote(total_amount) || '|' || quote(full_number) FROM invoices WHERE company_id = ?1 AND series = ?2 "
      "ORDER BY number, id");
  st.bind(1, company_id).bind(2, series);
  std::string out;
  while (st.step()) out += st.get_text(0) + '\n';
  return out;
}

// The id from new_id() also settles the order of events within one second, as list_invoice_events
// sorts by time and then id. No metadata is written here.
void insert_invoice_event(Connection& c, std::string_view invoice_id, std::string_view type,
                          std::string_view message, std::int64_t at) {
  require_transaction(c, "insert_invoice_event");
  c.cached("INSERT INTO invoice_events (id, invoice_id, event_type, message, created_at) VALUES (?1, ?2, ?3, ?4, ?5)")
      .bind(1, new_id())
      .bind(2, invoice_id)
      .bind(3, type)
      .bind(4, message)
      .bind(5, at)
      .run();
}

// Takes the nearest number, not the adjoining one: with 3, 5 and 9 issued, the neighbour before 9
// is 5 and the one after 5 is 9. Drafts are passed over and the number itself is never returned.
// None means the end of the series.
std::optional<SeriesNeighbour> series_neighbour(Connection& c, std::string_view company_id,
                                                std::string_view series, std::int64_t number, bool before) {
  auto st = c.cached(before ? "SELECT full_number, issue_date FROM invoices WHERE company_id = ?1 AND series = ?2 AND "
                              "number < ?3 AND status != 'DRAFT' ORDER BY number DESC LIMIT 1"
                            : "SELECT full_number, issue_date FROM invoices WHERE company_id = ?1 AND series = ?2 AND "
                              "number > ?3 AND status != 'DRAFT' ORDER BY number ASC LIMIT 1");
  st.bind(1, company_id).bind(2, series).bind(3, number);
  if (!st.step()) return std::nullopt;
  return SeriesNeighbour{text_or_empty(st, 0), text_or_empty(st, 1)};
}

// The series is compared exactly as written, letter case and spaces included, unlike in
// highest_invoice_number.
bool invoice_number_in_use(Connection& c, std::string_view company_id, std::string_view series,
                           std::int64_t number) {
  auto st = c.cached("SELECT 1 FROM invoices WHERE company_id = ?1 AND series = ?2 AND number = ?3 LIMIT 1");
  st.bind(1, company_id).bind(2, series).bind(3, number);
  return st.step();
}

// Spaces around the series and its letter case are ignored, so " f" and "F" count as one series.
// SQLite's built-in upper() changes ASCII letters only. MAX without matches is NULL, which
// COALESCE turns into 0.
std::int64_t highest_invoice_number(Connection& c, std::string_view company_id, std::string_view series) {
  auto st = c.cached(
      "SELECT COALESCE(MAX(number), 0) FROM invoices WHERE company_id = ?1 AND upper(trim(series)) = upper(trim(?2))");
  st.bind(1, company_id).bind(2, series);
  st.step();
  return st.get_int(0);
}

std::optional<std::string> invoice_status(Connection& c, std::string_view invoice_id, std::string_view company_id) {
  auto st = c.cached("SELECT status FROM invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// Moves the invoice only if it still has the status the caller last saw. A result of 0 means that
// it changed meanwhile or is not under that company, and nothing was written. Whether the step
// from `expected` to `status` makes sense is for the caller to decide.
int update_invoice_status(Connection& c, std::string_view invoice_id, std::string_view company_id,
                          std::string_view expected, std::string_view status, std::int64_t at) {
  require_transaction(c, "update_invoice_status");
  return c.cached("UPDATE invoices SET status = ?2, updated_at = ?3 WHERE id = ?1 AND company_id = ?4 AND status = ?5")
      .bind(1, invoice_id)
      .bind(2, status)
      .bind(3, at)
      .bind(4, company_id)
      .bind(5, expected)
      .run();
}

// The status test sits in the DELETE itself, so an invoice issued after the caller looked is left
// in place and the result is 0.
int delete_draft_invoice(Connection& c, std::string_view invoice_id, std::string_view company_id) {
  require_transaction(c, "delete_draft_invoice");
  return c.cached("DELETE FROM invoices WHERE id = ?1 AND company_id = ?2 AND status = 'DRAFT'")
      .bind(1, invoice_id)
      .bind(2, company_id)
      .run();
}

namespace {

// Shared by the XML and the PDF, so both statements must give the six parameters the same meaning.
// Path, checksum and size are set by one UPDATE and always describe the same file. The status is
// not tested, as files are recorded for issued invoices too.
int record_file(Connection& c, std::string_view sql, std::string_view invoice_id, std::string_view company_id,
                const InvoiceFile& f, std::int64_t at) {
  auto st = c.prepare(sql);
  st.bind(1, invoice_id).bind(2, f.path).bind(3, f.sha256).bind(4, f.size).bind(5, at).bind(6, company_id);
  return st.run();
}

constexpr std::string_view kRecordXml =
    "UPDATE invoices SET xml_path = ?2, xml_sha256 = ?3, xml_size = ?4, updated_at = ?5 WHERE id = ?1 AND "
    "company_id = ?6";
constexpr std::string_view kRecordPdf =
    "UPDATE invoices SET pdf_path = ?2, pdf_sha256 = ?3, pdf_size = ?4, updated_at = ?5 "
    "WHERE id = ?1 AND company_id = ?6";

}  // namespace

int record_invoice_xml(Connection& c, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at) {
  require_transaction(c, "record_invoice_xml");
  return record_file(c, kRecordXml, invoice_id, company_id, file, at);
}

int record_invoice_pdf(Connection& c, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at) {
  require_transaction(c, "record_invoice_pdf");
  return record_file(c, kRecordPdf, invoice_id, company_id, file, at);
}

// For callers without a transaction of their own; the count comes back unchanged, 0 when the
// company has no such invoice.
int record_invoice_xml(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at) {
  auto c = pool.acquire_for_write();
  Transaction tx(*c);
  const int n = record_invoice_xml(*c, invoice_id, company_id, file, at);
  tx.commit();
  return n;
}

int record_invoice_pdf(Pool& pool, std::string_view invoice_id, std::string_view company_id,
                       const InvoiceFile& file, std::int64_t at) {
  auto c = pool.acquire_for_write();
  Transaction tx(*c);
  const int n = record_invoice_pdf(*c, invoice_id, company_id, file, at);
  tx.commit();
  return n;
}

// A missing invoice raises db::Error here, not the NotFound of load_invoice. A file that has not
// been recorded is no error: its path, checksum and size come back empty.
InvoiceFiles load_invoice_files(Pool& pool, std::string_view invoice_id, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(
      "SELECT xml_path, xml_sha256, xml_size, pdf_path, pdf_sha256, pdf_size FROM invoices "
      "WHERE id = ?1 AND company_id = ?2");
  st.bind(1, invoice_id).bind(2, company_id);
  if (!st.step()) throw Error("no fingerprint row for invoice " + std::string(invoice_id));
  const NamedRow r(st);
  InvoiceFiles out;
  out.xml = {r.opt_text("xml_path"), r.opt_text("xml_sha256"), r.opt_integer("xml_size")};
  out.pdf = {r.opt_text("pdf_path"), r.opt_text("pdf_sha256"), r.opt_integer("pdf_size")};
  return out;
}

std::vector<StoredInvoiceAmount> list_invoice_amounts(Pool& pool, TurnoverInvoices which,
                                                      std::string_view company_id, std::string_view first_day,
                                                      std::string_view last_day) {
  // The two choices differ in credit notes as well as in status: the first keeps them in the list,
  // the second leaves them out through storno_of_invoice_id.
  const char* where = which == TurnoverInvoices::ValidatedOrStorned
                          ? "status != 'DRAFT' AND status IN ('VALIDATED','STORNED')"
                          : "status != 'DRAFT' AND status = 'VALIDATED' AND storno_of_invoice_id IS NULL";
  auto c = pool.acquire();
  auto st = c->prepare(std::string("SELECT subtotal_amount, exchange_rate FROM invoices WHERE company_id = ?1 AND ") +
                       where + " AND issue_date >= ?2 AND issue_date <= ?3");
  st.bind(1, company_id).bind(2, first_day).bind(3, last_day);
  std::vector<StoredInvoiceAmount> out;
  while (st.step()) {
    StoredInvoiceAmount a;
    // SQLite lets a column hold values of different types, so the stored type is asked first. A
    // text is handed on untouched, leaving its decimals to the caller. A NULL or a blob leaves
    // both fields empty, yet the invoice still has its entry in the list.
    if (st.column_type(0) == SQLITE_TEXT) {
      a.subtotal_text = st.get_text(0);
    } else if (st.column_type(0) == SQLITE_INTEGER || st.column_type(0) == SQLITE_FLOAT) {
      a.subtotal_number = st.get_double(0);
    }
    if (!st.is_null(1)) a.exchange_rate = st.get_double(1);
    out.push_back(std::move(a));
  }
  return out;
}

std::vector<InvoiceTotal> company_invoice_totals(Connection& conn, std::string_view company_id) {
  auto st = conn.cached("SELECT id, total_amount FROM invoices WHERE company_id = ?1 ORDER BY id");
  st.bind(1, company_id);
  std::vector<InvoiceTotal> out;
  while (st.step()) out.push_back({st.get_text(0), text_or_none(st, 1).value_or("0")});
  return out;
}

// The ids travel as one JSON array in a single parameter, such as ["a","b"], so the statement text
// is the same for two ids or fifty and stays cached. Repeated ids give one row, ids of other
// companies give none, and an empty list gives an empty result.
std::vector<InvoiceTotal> company_invoice_totals(Connection& conn, std::string_view company_id,
                                                 const std::vector<std::string>& ids) {
  std::string list;
  support::JsonText w(list);
  w.begin_array();
  for (const auto& id : ids) w.string(id);
  w.end_array();
  auto st = conn.cached(
      // Found by their ids: the company's index would walk every invoice it has.
      "SELECT id, total_amount FROM invoices WHERE id IN (SELECT value FROM json_each(?2)) AND +company_id = ?1 "
      "ORDER BY id");
  st.bind(1, company_id).bind(2, list);
  std::vector<InvoiceTotal> out;
  while (st.step()) out.push_back({st.get_text(0), text_or_none(st, 1).value_or("0")});
  return out;
}

}  // namespace tavorin::db

namespace tavorin::invoicing {

// Puts the batch on an invoice that already exists, whatever its status. mend_invoice_search later
// finds a batch's invoices by this column, and invoice_imported_from_other_program tests it for a
// value.
void mark_invoice_imported(db::Connection& conn, std::string_view invoice_id, std::string_view batch_id) {
  db::require_transaction(conn, "mark_invoice_imported");
  auto st = conn.cached("UPDATE invoices SET imported_batch_id = ?2 WHERE id = ?1");
  st.bind(1, invoice_id).bind(2, batch_id);
  st.run();
}

// An unknown id also gives false, so the answer does not show that the invoice exists.
bool invoice_imported_from_other_program(db::Pool& pool, std::string_view invoice_id) {
  auto c = pool.acquire();
  auto st = c->prepare("SELECT 1 FROM invoices WHERE id = ?1 AND imported_batch_id IS NOT NULL");
  st.bind(1, invoice_id);
  return st.step();
}

}  // namespace tavorin::invoicing
