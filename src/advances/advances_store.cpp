/*
 * Reads and writes the two settlement tables and gathers the invoice facts a settlement depends
 * on. A Side picks one of two parallel sets of statements, so the functions that take one bind the
 * same positions whichever table is meant. Amounts leave the store functions as stored text, while
 * the two functions at the end, which serve the issued side alone, parse them into decimals.
 * Inserting and deleting demand a transaction already open on the connection; the reads do not
 * check for one.
 */
#include "advances/advances_store.h"

#include "db/row.h"

namespace tavorin::advances::store {

namespace {

// One full set of statements for one side. A member must use the same placeholder numbers in both
// sets, because the calling function binds without looking at the side; the insert's ninth
// parameter is the one exception.
struct Sql {
  const char* pair;
  const char* bases;
  const char* insert;
  const char* load;
  const char* list;
  const char* remove;
  // Both lookups of ids take the company as ?1 and the invoice as ?2, so settlement_ids_of_invoice
  // can swap one for the other without changing its binds.
  const char* of_final;
  const char* of_either;
};

const Sql kIssued = {
    "SELECT id FROM advance_invoice_settlements WHERE company_id = ?1 AND final_invoice_id = ?2 AND "
    "advance_invoice_id = ?3",
    // A settlement whose final invoice a credit note annulled is undone: the
    // advance is owed to the customer again and may be deducted anew.
    "SELECT s.advance_base FROM advance_invoice_settlements s WHERE s.company_id = ?1 AND s.advance_invoice_id = ?2 "
    "AND NOT EXISTS (SELECT 1 FROM invoices f WHERE f.id = s.final_invoice_id AND f.status = 'STORNED')",
    "INSERT INTO advance_invoice_settlements (id, company_id, final_invoice_id, advance_invoice_id, advance_base, "
    "advance_vat, advance_vat_rate, created_at, on_invoice) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)",
    "SELECT id, company_id, final_invoice_id, advance_invoice_id, advance_base, advance_vat, advance_vat_rate, "
    "created_at, on_invoice FROM advance_invoice_settlements WHERE id = ?1 AND company_id = ?2",
    "SELECT id, company_id, final_invoice_id, advance_invoice_id, advance_base, advance_vat, advance_vat_rate, "
    "created_at, on_invoice FROM advance_invoice_settlements WHERE company_id = ?1 AND final_invoice_id = ?2 "
    "ORDER BY created_at",
    "DELETE FROM advance_invoice_settlements WHERE id = ?1 AND company_id = ?2",
    "SELECT id FROM advance_invoice_settlements WHERE company_id = ?1 AND final_invoice_id = ?2",
    "SELECT id FROM advance_invoice_settlements WHERE company_id = ?1 AND (final_invoice_id = ?2 OR "
    "advance_invoice_id = ?2)",
};

// The received table is read without an on_invoice column: load and list select a constant 0 in
// its place, which keeps nine columns for read_row and makes the flag false. The bases here count
// whatever the status of the final invoice, unlike the issued ones.
const Sql kReceived = {
    "SELECT id FROM advance_received_settlements WHERE company_id = ?1 AND final_received_id = ?2 AND "
    "advance_received_id = ?3",
    "SELECT advance_base FROM advance_received_settlements WHERE company_id = ?1 AND advance_received_id = ?2",
    "INSERT INTO advance_received_settlements (id, company_id, final_received_id, advance_received_id, advance_base, "
    "advance_vat, advance_vat_rate, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)",
    "SELECT id, company_id, final_received_id, advance_received_id, advance_base, advance_vat, advance_vat_rate, "
    "created_at, 0 FROM advance_received_settlements WHERE id = ?1 AND company_id = ?2",
    "SELECT id, company_id, final_received_id, advance_received_id, advance_base, advance_vat, advance_vat_rate, "
    "created_at, 0 FROM advance_received_settlements WHERE company_id = ?1 AND final_received_id = ?2 "
    "ORDER BY created_at",
    "DELETE FROM advance_received_settlements WHERE id = ?1 AND company_id = ?2",
    "SELECT id FROM advance_received_settlements WHERE company_id = ?1 AND final_received_id = ?2",
    "SELECT id FROM advance_received_settlements WHERE company_id = ?1 AND (final_received_id = ?2 OR "
    "advance_received_id = ?2)",
};

const Sql& sql(Side s) { return s == Side::Issued ? kIssued : kReceived; }

// Every column is text but the creation time; a value of another storage
// class is a decoding error of the row.
SettlementRow read_row(const db::Statement& st) {
  // Columns are taken by position, so the load and list statements of both sides must keep this
  // order.
  SettlementRow r;
  r.id = st.get_text(0);
  r.company_id = st.get_text(1);
  r.final_id = st.get_text(2);
  r.advance_id = st.get_text(3);
  r.advance_base = st.get_text(4);
  r.advance_vat = st.get_text(5);
  r.advance_vat_rate = st.get_text(6);
  r.created_at = st.get_int(7);
  // A NULL or a value that is not an integer counts as false here instead of failing the row.
  r.on_invoice = st.column_type(8) == SQLITE_INTEGER && st.get_int(8) != 0;
  return r;
}

// Reads the first column alone and drops NULLs, so the result can be shorter than the number of
// rows.
std::vector<std::string> texts(db::Statement& st) {
  std::vector<std::string> out;
  while (st.step())
    if (auto t = st.opt_text(0)) out.push_back(*t);
  return out;
}

}  // namespace

std::optional<IssuedInvoiceFacts> issued_invoice(db::Connection& c, std::string_view id,
                                                 std::string_view company_id) {
  auto st = c.cached(
      "SELECT invoice_kind, contact_id, subtotal_amount, currency, status FROM invoices WHERE id = ?1 AND "
      "company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  // An invoice of another company gives the same empty answer as one that does not exist.
  if (!st.step()) return std::nullopt;
  db::NamedRow r(st);
  // The values follow the field order of IssuedInvoiceFacts, where status comes before currency,
  // not the order of the SELECT. Currency stays optional so that a missing one can still be told
  // from a stored text.
  IssuedInvoiceFacts f{r.text("invoice_kind"), r.text("contact_id"), r.opt_text("subtotal_amount").value_or(""),
                       r.opt_text("status").value_or(""), r.opt_text("currency")};
  return f;
}

std::optional<ReceivedInvoiceFacts> received_invoice(db::Connection& c, std::string_view id,
                                                     std::string_view company_id) {
  auto st = c.cached(
      "SELECT COALESCE(is_advance, 0) AS is_advance, issuer_cui, net_amount, vat_amount, total_amount, currency, "
      "status FROM received_invoices WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  db::NamedRow r(st);
  ReceivedInvoiceFacts f;
  // COALESCE in the statement turns a NULL flag into 0, so an unmarked invoice reads as no
  // advance.
  f.is_advance = r.integer("is_advance");
  f.issuer_cui = r.text("issuer_cui");
  // Net and VAT may be absent and stay so for the caller to handle, whereas the total is read as
  // required text.
  f.net_amount = r.opt_text("net_amount");
  f.vat_amount = r.opt_text("vat_amount");
  f.total_amount = r.text("total_amount");
  f.currency = r.opt_text("currency");
  f.status = r.opt_text("status").value_or("");
  return f;
}

bool received_has_reverse_charge(db::Connection& c, std::string_view received_id) {
  auto st = c.cached(
      "SELECT vat_category FROM received_invoice_vat_lines WHERE received_invoice_id = ?1 AND vat_category IN "
      "('AE','K')");
  st.bind(1, received_id);
  // One matching line is enough, so a document mixing such a line with ordinary ones also answers
  // true.
  return st.step();
}

std::vector<std::string> received_vat_line_bases(db::Connection& c, std::string_view received_id) {
  auto st = c.cached("SELECT base_amount FROM received_invoice_vat_lines WHERE received_invoice_id = ?1");
  st.bind(1, received_id);
  return texts(st);
}

namespace {

// Both callers must alias their columns to rate, base and vat, as they are read by name. A NULL
// becomes an empty text and the line is kept, one entry per stored line with no grouping by rate.
std::vector<AdvanceLineTexts> line_texts(db::Statement& st) {
  std::vector<AdvanceLineTexts> out;
  while (st.step()) {
    db::NamedRow r(st);
    out.push_back({r.opt_text("rate").value_or(""), r.opt_text("base").value_or(""), r.opt_text("vat").value_or("")});
  }
  return out;
}

}  // namespace

std::vector<AdvanceLineTexts> issued_advance_lines(db::Connection& c, std::string_view invoice_id) {
  auto st = c.cached(
      "SELECT vat_rate AS rate, subtotal_amount AS base, vat_amount AS vat FROM invoice_line_items WHERE "
      "invoice_id = ?1");
  st.bind(1, invoice_id);
  return line_texts(st);
}

std::vector<AdvanceLineTexts> received_advance_lines(db::Connection& c, std::string_view received_id) {
  auto st = c.cached(
      "SELECT vat_rate AS rate, base_amount AS base, vat_amount AS vat FROM received_invoice_vat_lines WHERE "
      "received_invoice_id = ?1");
  st.bind(1, received_id);
  return line_texts(st);
}

// Answers the id of a settlement that already links this final invoice to this advance, or none
// when the pair is free.
std::optional<std::string> find_pair(db::Connection& c, Side side, std::string_view company_id,
                                     std::string_view final_id, std::string_view advance_id) {
  auto st = c.cached(sql(side).pair);
  st.bind(1, company_id).bind(2, final_id).bind(3, advance_id);
  if (!st.step()) return std::nullopt;
  return st.get_text(0);
}

// On the issued side, an advance with 400 settled on a STORNED final invoice and 300 on a
// validated one yields just "300". A settlement whose final invoice row is not found still counts,
// since the exclusion needs a matching STORNED row.
std::vector<std::string> settled_bases(db::Connection& c, Side side, std::string_view company_id,
                                       std::string_view advance_id) {
  auto st = c.cached(sql(side).bases);
  st.bind(1, company_id).bind(2, advance_id);
  return texts(st);
}

void insert_settlement(db::Connection& c, Side side, const SettlementRow& r) {
  db::require_transaction(c, "insert_settlement");
  auto st = c.cached(sql(side).insert);
  st.bind(1, r.id)
      .bind(2, r.company_id)
      .bind(3, r.final_id)
      .bind(4, r.advance_id)
      .bind(5, r.advance_base)
      .bind(6, r.advance_vat)
      .bind(7, r.advance_vat_rate)
      .bind(8, r.created_at);
  // The received insert has eight placeholders, so a ninth bind would be out of range there.
  if (side == Side::Issued) st.bind(9, static_cast<std::int64_t>(r.on_invoice ? 1 : 0));
  st.run();
}

std::optional<SettlementRow> load_settlement(db::Connection& c, Side side, std::string_view id,
                                             std::string_view company_id) {
  auto st = c.cached(sql(side).load);
  st.bind(1, id).bind(2, company_id);
  return db::first_row(st, read_row);
}

std::vector<SettlementRow> list_settlements(db::Connection& c, Side side, std::string_view company_id,
                                            std::string_view final_id) {
  auto st = c.cached(sql(side).list);
  st.bind(1, company_id).bind(2, final_id);
  return db::all_rows(st, read_row);
}

// Answers 0 when the id is unknown or belongs to another company; neither raises an error here.
int delete_settlement(db::Connection& c, Side side, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_settlement");
  return c.cached(sql(side).remove).bind(1, id).bind(2, company_id).run();
}

// A settlement matching on either column appears once, because the wider statement tests both with
// OR over a single table.
std::vector<std::string> settlement_ids_of_invoice(db::Connection& c, Side side, std::string_view company_id,
                                                   std::string_view invoice_id, bool or_advance) {
  auto st = c.cached(or_advance ? sql(side).of_either : sql(side).of_final);
  st.bind(1, company_id).bind(2, invoice_id);
  return texts(st);
}

// Looks in the issued table alone; a settlement that is not found answers false, like one whose
// flag is unset.
bool on_invoice(db::Connection& c, std::string_view id, std::string_view company_id) {
  auto st = c.cached("SELECT on_invoice FROM advance_invoice_settlements WHERE id = ?1 AND company_id = ?2");
  st.bind(1, id).bind(2, company_id);
  return st.step() && st.column_type(0) == SQLITE_INTEGER && st.get_int(0) != 0;
}

}  // namespace tavorin::advances::store

namespace tavorin::advances {

std::vector<StatedAdvance> settlements_of_final(db::Connection& c, std::string_view company_id,
                                                std::string_view final_id) {
  // The join leaves out a settlement whose advance invoice is gone. An advance with a NULL or
  // empty full_number is shown by its id, and rowid settles the order of rows created at the same
  // time.
  auto st = c.cached(
      "SELECT s.id, s.advance_invoice_id, COALESCE(NULLIF(i.full_number, ''), i.id), i.issue_date, s.advance_base, "
      "s.advance_vat, s.advance_vat_rate, s.on_invoice FROM advance_invoice_settlements s JOIN invoices i ON i.id = "
      "s.advance_invoice_id WHERE s.company_id = ?1 AND s.final_invoice_id = ?2 ORDER BY s.created_at, s.rowid");
  st.bind(1, company_id).bind(2, final_id);
  std::vector<StatedAdvance> out;
  while (st.step()) {
    StatedAdvance a;
    a.settlement_id = db::text_or_empty(st, 0);
    a.advance_invoice_id = db::text_or_empty(st, 1);
    a.advance_number = db::text_or_empty(st, 2);
    a.advance_issue_date = db::text_or_empty(st, 3);
    // An amount that cannot be parsed becomes zero and the row stays in the list, so the
    // settlement is still visible to the caller.
    a.base = support::Decimal::parse(db::text_or_empty(st, 4)).value_or(support::Decimal{});
    a.vat = support::Decimal::parse(db::text_or_empty(st, 5)).value_or(support::Decimal{});
    a.rate = support::Decimal::parse(db::text_or_empty(st, 6)).value_or(support::Decimal{});
    a.on_invoice = st.column_type(7) == SQLITE_INTEGER && st.get_int(7) != 0;
    out.push_back(std::move(a));
  }
  return out;
}

// Narrows settlements_of_final to those flagged as stated on the invoice, keeping its order.
std::vector<StatedAdvance> stated_advances(db::Connection& c, std::string_view company_id,
                                           std::string_view final_id) {
  std::vector<StatedAdvance> out;
  for (auto& a : settlements_of_final(c, company_id, final_id))
    if (a.on_invoice) out.push_back(std::move(a));
  return out;
}

}  // namespace tavorin::advances

