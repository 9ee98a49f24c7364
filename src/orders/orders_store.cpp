/*
 * Holds the SQL for orders and quotes: typed reads of documents and their lines, guarded writes,
 * the latch that a conversion into an invoice takes, and the lists built straight as JSON text.
 * Single records go through NamedRow by column name, while the lists read by position from field
 * tables that also generate their SELECT. Writes ask for an open transaction before touching a
 * table, and their WHERE clauses repeat the status they rely on, so a document that has moved on
 * matches no row. A conversion runs claim_conversion, then mark_invoiced on success or
 * release_conversion on giving up, with the claim's updated_at value tying the steps together.
 */
#include "orders/orders_store.h"


#include <map>

#include "contacts/partner_reads.h"
#include "db/row.h"
#include "support/json_text.h"

namespace tavorin::orders::store {

namespace {

// Table and column names cannot be bound as parameters, so statements shared by both kinds glue in
// these fixed literals. The test is for Order alone: a further DocKind value would fall through to
// the quote tables in all three helpers.
const char* doc_table(DocKind k) { return k == DocKind::Order ? "orders" : "quotes"; }
const char* line_table(DocKind k) { return k == DocKind::Order ? "order_lines" : "quote_lines"; }
const char* parent_column(DocKind k) { return k == DocKind::Order ? "order_id" : "quote_id"; }

// A required column read strictly: NULL there is a broken row, not an empty value.
std::string need_text(const db::NamedRow& r, std::string_view col) {
  auto v = r.opt_text(col);
  if (!v) throw db::Error("column " + std::string(col) + " is NULL where a value is required");
  return std::move(*v);
}
// Follows the rule of need_text for integers, so a NULL number or timestamp raises an error naming
// the column instead of turning into 0.
std::int64_t need_int(const db::NamedRow& r, std::string_view col) {
  auto v = r.opt_integer(col);
  if (!v) throw db::Error("column " + std::string(col) + " is NULL where a value is required");
  return *v;
}

// The split between need_* and opt_* mirrors the record: a field that is std::optional in Order
// accepts NULL, the others throw on it. Columns are looked up by name, which lets the queries use
// SELECT * without depending on the table's column order.
Order read_order(const db::NamedRow& r) {
  Order o;
  o.id = need_text(r, "id");
  o.company_id = need_text(r, "company_id");
  o.contact_id = r.opt_text("contact_id");
  o.series = r.opt_text("series");
  o.number = need_int(r, "number");
  o.full_number = r.opt_text("full_number");
  o.order_date = need_text(r, "order_date");
  o.expected_delivery = r.opt_text("expected_delivery");
  o.currency = need_text(r, "currency");
  o.exchange_rate = r.opt_text("exchange_rate");
  o.subtotal_amount = need_text(r, "subtotal_amount");
  o.vat_amount = need_text(r, "vat_amount");
  o.total_amount = need_text(r, "total_amount");
  o.status = need_text(r, "status");
  o.notes = r.opt_text("notes");
  o.converted_invoice_id = r.opt_text("converted_invoice_id");
  o.created_at = need_int(r, "created_at");
  o.updated_at = need_int(r, "updated_at");
  return o;
}

// Same strictness as read_order. accepted_at stays optional because insert_quote writes NULL there
// and set_status_if fills it on acceptance.
Quote read_quote(const db::NamedRow& r) {
  Quote q;
  q.id = need_text(r, "id");
  q.company_id = need_text(r, "company_id");
  q.contact_id = r.opt_text("contact_id");
  q.kind = need_text(r, "kind");
  q.series = r.opt_text("series");
  q.number = need_int(r, "number");
  q.full_number = r.opt_text("full_number");
  q.issue_date = need_text(r, "issue_date");
  q.valid_until = r.opt_text("valid_until");
  q.currency = need_text(r, "currency");
  q.exchange_rate = r.opt_text("exchange_rate");
  q.subtotal_amount = need_text(r, "subtotal_amount");
  q.vat_amount = need_text(r, "vat_amount");
  q.total_amount = need_text(r, "total_amount");
  q.status = need_text(r, "status");
  q.notes = r.opt_text("notes");
  q.accepted_at = r.opt_integer("accepted_at");
  q.converted_invoice_id = r.opt_text("converted_invoice_id");
  q.created_at = need_int(r, "created_at");
  q.updated_at = need_int(r, "updated_at");
  return q;
}

// Works for both line records because their shared members have the same names. The parent id and
// the one column particular to each kind are left to the caller's lambda. Quantities, prices and
// amounts remain text exactly as stored, so no rounding through a double happens here.
template <class L>
void read_common_line(const db::NamedRow& r, L& l) {
  l.id = need_text(r, "id");
  l.position = need_int(r, "position");
  l.name = need_text(r, "name");
  l.description = r.opt_text("description");
  l.quantity = need_text(r, "quantity");
  l.unit = r.opt_text("unit");
  l.unit_price = need_text(r, "unit_price");
  l.vat_rate = need_text(r, "vat_rate");
  l.vat_category = r.opt_text("vat_category");
  l.subtotal_amount = need_text(r, "subtotal_amount");
  l.vat_amount = need_text(r, "vat_amount");
  l.total_amount = need_text(r, "total_amount");
  l.revenue_kind = r.opt_text("revenue_kind");
}

// Binds the fields order and quote lines share, at ?3 (position) to ?14
// (revenue kind), as read_common_line reads them back.
template <class L>
db::Statement& bind_common_line(db::Statement& st, const L& l) {
  // Returns the statement so that the caller can chain its own ?15. Slots ?1, ?2 and ?15 belong to
  // the caller, and both line INSERTs must keep their columns in this order, or values land in the
  // wrong columns without a type error.
  return st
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
      .bind(14, l.revenue_kind);
}

// For queries by key: no row gives nullopt, and rows after the first are not looked at. The
// NamedRow is built once step() has delivered a row.
template <class T, class Read>
std::optional<T> one(db::Statement& st, Read read) {
  if (!st.step()) return std::nullopt;
  db::NamedRow r(st);
  return read(r);
}

// Reads every row in the order of the query; no rows give an empty vector.
template <class T, class Read>
std::vector<T> all(db::Statement& st, Read read) {
  std::vector<T> out;
  if (!st.step()) return out;
  db::NamedRow r(st);
  // The first row was already fetched by the step() above, so the loop reads before it steps; a
  // plain while loop would lose that row. One NamedRow serves all rows, so read has to return a
  // record that owns its values.
  do out.push_back(read(r));
  while (st.step());
  return out;
}

}  // namespace

// ---- reads -------------------------------------------------------------------------

std::optional<Order> find_order(db::Connection& c, std::string_view id) {
  auto st = c.cached("SELECT * FROM orders WHERE id = ?1");
  st.bind(1, id);
  return one<Order>(st, read_order);
}

// Scoped to the company: an order of another company gives the same nullopt as an id that does not
// exist, while the overload without company_id finds it.
std::optional<Order> find_order(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM orders WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return one<Order>(st, read_order);
}

// Takes no company id, so the caller must have established that the order belongs to the company.
// An unknown order and an order without lines both give an empty vector.
std::vector<OrderLine> order_lines(db::Connection& c, std::string_view order_id) {
  auto st = c.cached("SELECT * FROM order_lines WHERE order_id = ?1 ORDER BY position ASC");
  st.bind(1, order_id);
  return all<OrderLine>(st, [](const db::NamedRow& r) {
    OrderLine l;
    read_common_line(r, l);
    l.order_id = need_text(r, "order_id");
    l.qty_reserved = need_text(r, "qty_reserved");
    return l;
  });
}

std::optional<Quote> find_quote(db::Connection& c, std::string_view id) {
  auto st = c.cached("SELECT * FROM quotes WHERE id = ?1");
  st.bind(1, id);
  return one<Quote>(st, read_quote);
}

std::optional<Quote> find_quote(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT * FROM quotes WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return one<Quote>(st, read_quote);
}

// The counterpart of order_lines, with the same lack of a company check. cost_section may be NULL,
// unlike qty_reserved on an order line.
std::vector<QuoteLine> quote_lines(db::Connection& c, std::string_view quote_id) {
  auto st = c.cached("SELECT * FROM quote_lines WHERE quote_id = ?1 ORDER BY position ASC");
  st.bind(1, quote_id);
  return all<QuoteLine>(st, [](const db::NamedRow& r) {
    QuoteLine l;
    read_common_line(r, l);
    l.quote_id = need_text(r, "quote_id");
    l.cost_section = r.opt_text("cost_section");
    return l;
  });
}

// Reads just the status, without building the record. nullopt covers both a missing document and
// one of another company.
std::optional<std::string> document_status(db::Connection& c, DocKind k, std::string_view id,
                                           std::string_view company_id) {
  auto st = c.cached(std::string("SELECT status FROM ") + doc_table(k) + " WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// ---- numbering and references --------------------------------------------------------

db::TakenDocumentNumber take_number(db::Connection& c, DocKind k, std::string_view company_id) {
  // The number is taken inside the caller's transaction, so that taking it and inserting the
  // document that carries it can stand or fall together. Orders and quotes draw from separate
  // counters.
  db::require_transaction(c, "take_number");
  return db::take_document_number(c, company_id,
                                  k == DocKind::Order ? db::DocumentCounter::Order : db::DocumentCounter::Quote);
}

// Tells whether another document of the same kind and company holds this series and number.
// except_id leaves out the document being checked, which would otherwise collide with itself.
bool number_taken(db::Connection& c, DocKind k, std::string_view company_id, std::string_view series,
                  std::int64_t number, std::string_view except_id) {
  // COALESCE is needed because a NULL series never equals anything in SQL, so documents without a
  // series would escape the check. Rows whose legacy_duplicate_number is not 0 are passed over and
  // do not block a number.
  auto st = c.cached(std::string("SELECT 1 FROM ") + doc_table(k) +
                     " WHERE company_id = ?1 AND COALESCE(series, '') = ?2 AND number = ?3 AND id <> ?4"
                     " AND legacy_duplicate_number = 0 LIMIT 1");
  st.bind(1, company_id).bind(2, series).bind(3, number).bind(4, except_id);
  return st.step();
}

// A contact that exists under a different company counts as absent, which keeps a document from
// being tied to a partner of another company.
bool contact_in_company(db::Connection& c, std::string_view contact_id, std::string_view company_id) {
  auto st = c.cached("SELECT 1 FROM contacts WHERE id = ?1 AND company_id = ?2");
  st.bind(1, contact_id).bind(2, company_id);
  return st.step();
}

// The fallback stands in two places: COALESCE handles a company row whose series is NULL, and the
// C++ branch handles a company with no row at all. Both must name the same series.
std::string invoice_series(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      "SELECT COALESCE(NULLIF(TRIM(invoice_series), ''), 'FACT') FROM companies WHERE id = ?1");
  st.bind(1, company_id);
  return st.step() ? st.get_text(0) : std::string("FACT");
}

// ---- writes ------------------------------------------------------------------------

void insert_order(db::Connection& c, const Order& o) {
  // The statement fixes the starting state itself: status is 'draft' and converted_invoice_id is
  // NULL whatever the record holds. ?15 fills both timestamps from created_at, so o.updated_at is
  // not read. A caller that returns its own record must set those fields to match.
  db::require_transaction(c, "insert_order");
  c.cached(
       "INSERT INTO orders (id, company_id, contact_id, series, number, full_number, order_date, expected_delivery, "
       "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, converted_invoice_id, "
       "created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, 'draft', ?14, NULL, "
       "?15, ?15)")
      .bind(1, o.id)
      .bind(2, o.company_id)
      .bind(3, o.contact_id)
      .bind(4, o.series)
      .bind(5, o.number)
      .bind(6, o.full_number)
      .bind(7, o.order_date)
      .bind(8, o.expected_delivery)
      .bind(9, o.currency)
      .bind(10, o.exchange_rate)
      .bind(11, o.subtotal_amount)
      .bind(12, o.vat_amount)
      .bind(13, o.total_amount)
      .bind(14, o.notes)
      .bind(15, o.created_at)
      .run();
}

// The line goes in as given: position, amounts and order_id come from the caller, and nothing here
// compares the line amounts with the totals of the order.
void insert_order_line(db::Connection& c, const OrderLine& l) {
  db::require_transaction(c, "insert_order_line");
  auto st = c.cached(
      "INSERT INTO order_lines (id, order_id, position, name, description, quantity, unit, unit_price, vat_rate, "
      "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind, qty_reserved) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
  // ?1 and ?2 are bound here, bind_common_line fills ?3 to ?14, and the reserved quantity takes
  // the last slot.
  st.bind(1, l.id).bind(2, l.order_id);
  bind_common_line(st, l).bind(15, l.qty_reserved).run();
}

// Like insert_order, ignores the record's status, converted_invoice_id and updated_at. accepted_at
// is also written as NULL, so a new quote starts unaccepted even if the record carries a time.
void insert_quote(db::Connection& c, const Quote& q) {
  db::require_transaction(c, "insert_quote");
  c.cached(
       "INSERT INTO quotes (id, company_id, contact_id, kind, series, number, full_number, issue_date, valid_until, "
       "currency, exchange_rate, subtotal_amount, vat_amount, total_amount, status, notes, accepted_at, "
       "converted_invoice_id, created_at, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, "
       "?13, ?14, 'draft', ?15, NULL, NULL, ?16, ?16)")
      .bind(1, q.id)
      .bind(2, q.company_id)
      .bind(3, q.contact_id)
      .bind(4, q.kind)
      .bind(5, q.series)
      .bind(6, q.number)
      .bind(7, q.full_number)
      .bind(8, q.issue_date)
      .bind(9, q.valid_until)
      .bind(10, q.currency)
      .bind(11, q.exchange_rate)
      .bind(12, q.subtotal_amount)
      .bind(13, q.vat_amount)
      .bind(14, q.total_amount)
      .bind(15, q.notes)
      .bind(16, q.created_at)
      .run();
}

// Shares slots ?1 to ?14 with insert_order_line; here ?15 is the cost section, which may be NULL.
void insert_quote_line(db::Connection& c, const QuoteLine& l) {
  db::require_transaction(c, "insert_quote_line");
  auto st = c.cached(
      "INSERT INTO quote_lines (id, quote_id, position, name, description, quantity, unit, unit_price, vat_rate, "
      "vat_category, subtotal_amount, vat_amount, total_amount, revenue_kind, cost_section) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
  st.bind(1, l.id).bind(2, l.quote_id);
  bind_common_line(st, l).bind(15, l.cost_section).run();
}

// The draft test sits in the UPDATE itself, so an order that left draft after the caller read it
// is not overwritten. The result of run() goes back to the caller, who needs it to notice that
// case. Status and created_at are not touched, and the lines are separate statements.
int rewrite_draft_order(db::Connection& c, const Order& o) {
  db::require_transaction(c, "rewrite_draft_order");
  return c
      .cached(
          "UPDATE orders SET contact_id = ?3, series = ?4, order_date = ?5, expected_delivery = ?6, currency = ?7, "
          "exchange_rate = ?8, subtotal_amount = ?9, vat_amount = ?10, total_amount = ?11, notes = ?12, "
          "updated_at = ?13 WHERE id = ?1 AND company_id = ?2 AND status = 'draft'")
      .bind(1, o.id)
      .bind(2, o.company_id)
      .bind(3, o.contact_id)
      .bind(4, o.series)
      .bind(5, o.order_date)
      .bind(6, o.expected_delivery)
      .bind(7, o.currency)
      .bind(8, o.exchange_rate)
      .bind(9, o.subtotal_amount)
      .bind(10, o.vat_amount)
      .bind(11, o.total_amount)
      .bind(12, o.notes)
      .bind(13, o.updated_at)
      .run();
}

// Carries the same draft guard as rewrite_draft_order and additionally replaces the quote's kind.
int rewrite_draft_quote(db::Connection& c, const Quote& q) {
  db::require_transaction(c, "rewrite_draft_quote");
  return c
      .cached(
          "UPDATE quotes SET contact_id = ?3, kind = ?4, series = ?5, issue_date = ?6, valid_until = ?7, "
          "currency = ?8, exchange_rate = ?9, subtotal_amount = ?10, vat_amount = ?11, total_amount = ?12, "
          "notes = ?13, updated_at = ?14 WHERE id = ?1 AND company_id = ?2 AND status = 'draft'")
      .bind(1, q.id)
      .bind(2, q.company_id)
      .bind(3, q.contact_id)
      .bind(4, q.kind)
      .bind(5, q.series)
      .bind(6, q.issue_date)
      .bind(7, q.valid_until)
      .bind(8, q.currency)
      .bind(9, q.exchange_rate)
      .bind(10, q.subtotal_amount)
      .bind(11, q.vat_amount)
      .bind(12, q.total_amount)
      .bind(13, q.notes)
      .bind(14, q.updated_at)
      .run();
}

// Removes the lines whatever the status of the document, and without a company check. Call it in
// the same transaction as a guarded statement on the document, so that a refused change can roll
// the lines back too.
void delete_lines(db::Connection& c, DocKind k, std::string_view doc_id) {
  db::require_transaction(c, "delete_lines");
  c.cached(std::string("DELETE FROM ") + line_table(k) + " WHERE " + parent_column(k) + " = ?1")
      .bind(1, doc_id)
      .run();
}

// A compare-and-set: the row changes only while its status still equals `from`, so of two callers
// who both read the same status, the second one finds nothing to update. Whether the step from one
// status to the other is permitted is not checked here; that is the job of transition_allowed.
int set_status_if(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                  std::string_view from, std::string_view to, std::int64_t now) {
  db::require_transaction(c, "set_status_if");
  // Orders have no accepted_at in their record or field table, so the extra assignment is limited
  // to quotes. A quote accepted at now = 1000 gets 1000 in both updated_at and accepted_at; a
  // later change of status leaves accepted_at as it was.
  const bool stamp_acceptance = k == DocKind::Quote && to == "accepted";
  const std::string sql = std::string("UPDATE ") + doc_table(k) + " SET status = ?4, updated_at = ?5" +
                          (stamp_acceptance ? ", accepted_at = ?5" : "") +
                          " WHERE id = ?1 AND company_id = ?2 AND status = ?3";
  return c.cached(sql).bind(1, id).bind(2, company_id).bind(3, from).bind(4, to).bind(5, now).run();
}

int delete_if_deletable(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_if_deletable");
  // The deletable statuses differ by kind: 'expired' is accepted for quotes alone. An accepted or
  // invoiced document matches neither list and stays. The statement names just the document table;
  // delete_lines is the one that names the lines.
  const char* sql = k == DocKind::Order
                        ? "DELETE FROM orders WHERE id = ?1 AND company_id = ?2 AND status IN ('draft', 'cancelled')"
                        : "DELETE FROM quotes WHERE id = ?1 AND company_id = ?2 "
                          "AND status IN ('draft', 'cancelled', 'expired')";
  return c.cached(sql).bind(1, id).bind(2, company_id).run();
}

// ---- the conversion latch ------------------------------------------------------------

int claim_conversion(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                     std::int64_t now) {
  // Taking the latch needs an accepted document with no invoice yet. Test and write are one
  // UPDATE, so two converters cannot both find the latch free. The value of now becomes the token
  // of the claim: the caller must keep it and pass it as claimed_at to release_conversion or
  // mark_invoiced.
  db::require_transaction(c, "claim_conversion");
  // A latch left behind by a crash can be taken over once its stamp is more than 300 old, in the
  // unit of now. For a claim stamped 1000, an attempt at 1300 compares 1000 < 1000 and fails,
  // while one at 1301 compares 1000 < 1001 and succeeds. The new stamp then makes the old holder's
  // token useless.
  return c
      .cached(std::string("UPDATE ") + doc_table(k) +
              " SET converting = 1, updated_at = ?3 WHERE id = ?1 AND company_id = ?2 AND status = 'accepted' "
              "AND converted_invoice_id IS NULL AND (converting = 0 OR updated_at < ?4)")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, now)
      .bind(4, now - 300)
      .run();
}

void release_conversion(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                        std::int64_t claimed_at) {
  // Matching updated_at against claimed_at lets a converter free its own claim but not one that
  // has since taken over. If the stamp differs, nothing changes and no error is raised. updated_at
  // keeps the time of the claim.
  db::require_transaction(c, "release_conversion");
  c.cached(std::string("UPDATE ") + doc_table(k) +
           " SET converting = 0 WHERE id = ?1 AND company_id = ?2 AND converting = 1 AND updated_at = ?3 "
           "AND converted_invoice_id IS NULL")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, claimed_at)
      .run();
}

// Returns the stamp of a pending claim, the same value that release_conversion and mark_invoiced
// expect as claimed_at. nullopt means no pending claim: the document is missing, not latched, or
// already has its invoice.
std::optional<std::int64_t> conversion_latch(db::Connection& c, DocKind k, std::string_view id,
                                             std::string_view company_id) {
  auto st = c.cached(std::string("SELECT updated_at FROM ") + doc_table(k) +
                     " WHERE id = ?1 AND company_id = ?2 AND converting = 1 AND converted_invoice_id IS NULL");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return st.get_int(0);
}

// Frees the pending latches of the whole company without looking at their age or token. A
// conversion still running loses its claim by this, since mark_invoiced requires converting = 1,
// so call it when none can be in progress.
int clear_conversion_latches(db::Connection& c, DocKind k, std::string_view company_id) {
  db::require_transaction(c, "clear_conversion_latches");
  return c
      .cached(std::string("UPDATE ") + doc_table(k) +
              " SET converting = 0 WHERE company_id = ?1 AND converting = 1 AND converted_invoice_id IS NULL")
      .bind(1, company_id)
      .run();
}

int mark_invoiced(db::Connection& c, DocKind k, std::string_view id, std::string_view company_id,
                  std::string_view invoice_id, std::int64_t claimed_at) {
  // The last step of a conversion: status, invoice id and latch change in one UPDATE, so a
  // document is never seen as invoiced without its invoice id. The caller must check the result,
  // because a claim that was lost or taken over matches no row and the document then does not
  // point to this invoice.
  db::require_transaction(c, "mark_invoiced");
  // ?2 serves as both the condition and the new value, so updated_at keeps the time of the claim
  // rather than the time of completion.
  return c
      .cached(std::string("UPDATE ") + doc_table(k) +
              " SET status = 'invoiced', converted_invoice_id = ?1, converting = 0, updated_at = ?2 "
              "WHERE id = ?3 AND company_id = ?4 AND status = 'accepted' AND converted_invoice_id IS NULL "
              "AND converting = 1 AND updated_at = ?2")
      .bind(1, invoice_id)
      .bind(2, claimed_at)
      .bind(3, id)
      .bind(4, company_id)
      .run();
}

// ---- lists as JSON text ----------------------------------------------------------------

namespace {

// Chooses both the JSON type and the treatment of NULL: the Opt variants write null, the plain
// ones make rows_json throw.
enum class Col { Text, OptText, Int, OptInt };
// One column of a list: its SQL name, its JSON key and how to read it.
struct Field {
  const char* column;
  const char* key;
  Col type;
};

// The order of entries is at once the SELECT order, the index rows_json reads by, and the order of
// keys in the JSON. contact_id must remain third, as PartnerOfRow reads it by position. A member
// added to Order needs an entry here as well as in read_order to show up in both paths.
constexpr Field kOrderFields[] = {
    {"id", "id", Col::Text},
    {"company_id", "companyId", Col::Text},
    {"contact_id", "contactId", Col::OptText},
    {"series", "series", Col::OptText},
    {"number", "number", Col::Int},
    {"full_number", "fullNumber", Col::OptText},
    {"order_date", "orderDate", Col::Text},
    {"expected_delivery", "expectedDelivery", Col::OptText},
    {"currency", "currency", Col::Text},
    {"exchange_rate", "exchangeRate", Col::OptText},
    {"subtotal_amount", "subtotalAmount", Col::Text},
    {"vat_amount", "vatAmount", Col::Text},
    {"total_amount", "totalAmount", Col::Text},
    {"status", "status", Col::Text},
    {"notes", "notes", Col::OptText},
    {"converted_invoice_id", "convertedInvoiceId", Col::OptText},
    {"created_at", "createdAt", Col::Int},
    {"updated_at", "updatedAt", Col::Int},
};

// Adds kind after contact_id, which keeps contact_id at index 2 as in the order list, and has the
// one OptInt column, accepted_at.
constexpr Field kQuoteFields[] = {
    {"id", "id", Col::Text},
    {"company_id", "companyId", Col::Text},
    {"contact_id", "contactId", Col::OptText},
    {"kind", "kind", Col::Text},
    {"series", "series", Col::OptText},
    {"number", "number", Col::Int},
    {"full_number", "fullNumber", Col::OptText},
    {"issue_date", "issueDate", Col::Text},
    {"valid_until", "validUntil", Col::OptText},
    {"currency", "currency", Col::Text},
    {"exchange_rate", "exchangeRate", Col::OptText},
    {"subtotal_amount", "subtotalAmount", Col::Text},
    {"vat_amount", "vatAmount", Col::Text},
    {"total_amount", "totalAmount", Col::Text},
    {"status", "status", Col::Text},
    {"notes", "notes", Col::OptText},
    {"accepted_at", "acceptedAt", Col::OptInt},
    {"converted_invoice_id", "convertedInvoiceId", Col::OptText},
    {"created_at", "createdAt", Col::Int},
    {"updated_at", "updatedAt", Col::Int},
};

// Lists the columns in array order, so result column i is fields[i]. The same array must be given
// to rows_json, or values appear under the wrong keys. The tail has to begin with a space, since
// nothing is put between it and the last column.
template <std::size_t N>
std::string select_of(const Field (&fields)[N], const char* tail) {
  std::string sql = "SELECT ";
  for (std::size_t i = 0; i < N; ++i) {
    if (i) sql += ", ";
    sql += fields[i].column;
  }
  return sql + tail;
}

// Each row as its record's JSON object, columns in the record's order, then
// what `tail` adds of its own; a NULL where the record has no room for one
// fails the whole list.
template <std::size_t N, class Tail>
std::string rows_json(db::Statement& st, const Field (&fields)[N], Tail& tail) {
  // The text is written row by row without building records first. A throw partway drops the
  // unfinished string, so the caller never gets half an array; no rows give an empty array.
  std::string out;
  support::JsonText w(out);
  w.begin_array();
  while (st.step()) {
    w.begin_object();
    for (std::size_t i = 0; i < N; ++i) {
      const int col = static_cast<int>(i);
      const Field& f = fields[i];
      w.key(f.key);
      const bool null = st.is_null(col);
      // Required columns throw before any value is written, so the null branch below is reached by
      // optional columns alone, and the later dereference of opt_text_view always has a value.
      if (null && (f.type == Col::Text || f.type == Col::Int))
        throw db::Error(std::string("column ") + f.column + " is NULL where a value is required");
      if (null)
        w.null();
      else if (f.type == Col::Int || f.type == Col::OptInt)
        w.integer(st.get_int(col));
      else
        w.string(*st.opt_text_view(col));
    }
    // Runs after the columns but before the object is closed, so the keys it adds belong to the
    // same row. It is passed as a non-const reference because PartnerOfRow fills its cache as it
    // goes.
    tail(w, st);
    w.end_object();
  }
  w.end_array();
  return out;
}

// The client of a row (contact_id, the third column of both lists) as the
// partner is named now, with its fiscal code: both null for a document
// without a client, "" when the partner has none or is gone. Each partner is
// read once, however many rows name it.
class PartnerOfRow {
 public:
  explicit PartnerOfRow(db::Connection& c) : c_(c) {}
  void operator()(support::JsonText& w, const db::Statement& st) {
    // Ties the literal index 2 below to both field tables: reordering either one stops the build
    // instead of looking up partners by some other column.
    static_assert(std::string_view(kOrderFields[2].column) == "contact_id" &&
                  std::string_view(kQuoteFields[2].column) == "contact_id");
    const auto id = st.opt_text_view(2);
    if (!id) {
      w.key("contactName");
      w.null();
      w.key("contactCui");
      w.null();
      return;
    }
    // The id is a view into the current row, so it is copied into a std::string only when a new
    // entry is stored. A list of 200 orders naming 3 partners calls partner_name_code 3 times.
    auto at = partners_.find(*id);
    if (at == partners_.end()) at = partners_.emplace(std::string(*id), contacts::partner_name_code(c_, *id)).first;
    w.key("contactName");
    w.string(at->second.legal_name);
    w.key("contactCui");
    w.string(at->second.cui);
  }

 private:
  db::Connection& c_;
  // std::less<> allows find with a string_view, without building a string for each row. The map
  // lives as long as one list call, so the next list reads the partner names afresh.
  std::map<std::string, contacts::PartnerNameCode, std::less<>> partners_;
};

}  // namespace

// Latest order date first, with the higher number first among orders of the same date.
std::string list_orders_json(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      select_of(kOrderFields, " FROM orders WHERE company_id = ?1 ORDER BY order_date DESC, number DESC"));
  st.bind(1, company_id);
  PartnerOfRow partner(c);
  return rows_json(st, kOrderFields, partner);
}

std::string list_quotes_json(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(
      select_of(kQuoteFields, " FROM quotes WHERE company_id = ?1 ORDER BY issue_date DESC, number DESC"));
  st.bind(1, company_id);
  PartnerOfRow partner(c);
  return rows_json(st, kQuoteFields, partner);
}

}  // namespace tavorin::orders::store

namespace tavorin::orders {

// Counts documents in every status, drafts and cancelled ones included. It is defined outside the
// store namespace because orders.h declares it in tavorin::orders.
std::int64_t partner_document_count(db::Connection& c, DocKind k, std::string_view contact_id,
                                    std::string_view company_id) {
  auto st = c.prepare(std::string("SELECT COUNT(*) FROM ") + store::doc_table(k) +
                      " WHERE contact_id = ?1 AND company_id = ?2");
  // The condition runs the query before get_int reads its result. COUNT(*) yields a row even when
  // nothing matches, so a partner without documents gives 0 through the first branch.
  return st.bind(1, contact_id).bind(2, company_id).step() ? st.get_int(0) : 0;
}

}  // namespace tavorin::orders
