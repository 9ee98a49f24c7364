/*
 * Runs the SQL behind reception notes and the received invoices they are made from, turning rows
 * into plain structs and back. Reads look columns up by name through NamedRow or by position, and
 * the strict readers throw on a NULL that a note cannot do without. Writes are single statements
 * that check for an open transaction first, so a number taken, a header and its lines hold
 * together only through the caller's transaction. Amounts and quantities of notes travel as text,
 * which keeps their stored digits unchanged.
 */
#include "stock/nir_store.h"

#include "db/document_numbers.h"

#include "db/row.h"

namespace tavorin::stock::nir::store {

namespace {

// Turns a NULL into an error that names the column, so an incomplete row stops the read instead of
// passing on as an empty string.
std::string need_text(const db::NamedRow& r, std::string_view col) {
  auto v = r.opt_text(col);
  if (!v) throw db::Error("column " + std::string(col) + " is NULL where a value is required");
  return std::move(*v);
}
// The integer counterpart of need_text: a NULL throws and is never read as 0.
std::int64_t need_int(const db::NamedRow& r, std::string_view col) {
  auto v = r.opt_integer(col);
  if (!v) throw db::Error("column " + std::string(col) + " is NULL where a value is required");
  return *v;
}

// Shared by load_nir_document and list_nir, which append their own WHERE, hence the trailing
// space. A column that read_document asks for by name has to be in this list.
constexpr const char* kDocumentColumns =
    "SELECT id, company_id, gestiune_id, received_invoice_id, supplier_name, supplier_cui, nir_series, nir_number, "
    "nir_date, retail_mode, status, comisie_receptie, observatii, created_at, finalized_at, currency, exchange_rate "
    "FROM nir_documents ";

// The choice between need_ and opt_ records which columns may be NULL. A note may lack an invoice,
// supplier, series or currency, but not a number, date or status.
NirDocument read_document(const db::NamedRow& r) {
  NirDocument d;
  d.id = need_text(r, "id");
  d.company_id = need_text(r, "company_id");
  d.gestiune_id = need_text(r, "gestiune_id");
  d.received_invoice_id = r.opt_text("received_invoice_id");
  d.supplier_name = r.opt_text("supplier_name");
  d.supplier_cui = r.opt_text("supplier_cui");
  d.nir_series = r.opt_text("nir_series");
  d.nir_number = need_int(r, "nir_number");
  d.nir_date = need_text(r, "nir_date");
  // Any nonzero integer reads as true; insert_nir_document writes 1 or 0.
  d.retail_mode = need_int(r, "retail_mode") != 0;
  d.status = need_text(r, "status");
  d.comisie_receptie = r.opt_text("comisie_receptie");
  d.observatii = r.opt_text("observatii");
  d.created_at = need_int(r, "created_at");
  d.finalized_at = r.opt_integer("finalized_at");
  d.currency = r.opt_text("currency");
  d.exchange_rate = r.opt_text("exchange_rate");
  return d;
}

NirLine read_line(const db::NamedRow& r) {
  NirLine l;
  l.id = need_text(r, "id");
  l.nir_id = need_text(r, "nir_id");
  l.product_id = r.opt_text("product_id");
  l.denumire = need_text(r, "denumire");
  l.um = r.opt_text("um");
  l.qty = need_text(r, "qty");
  l.unit_cost = need_text(r, "unit_cost");
  l.vat_rate = need_text(r, "vat_rate");
  l.adaos_pct = r.opt_text("adaos_pct");
  l.value_cost = need_text(r, "value_cost");
  l.value_adaos = need_text(r, "value_adaos");
  l.value_tva_neex = need_text(r, "value_tva_neex");
  l.pret_amanunt = need_text(r, "pret_amanunt");
  l.line_no = need_int(r, "line_no");
  l.unit_cost_currency = r.opt_text("unit_cost_currency");
  return l;
}

}  // namespace

std::optional<NirDocument> load_nir_document(db::Connection& c, std::string_view company_id,
                                             std::string_view nir_id) {
  // Both conditions must hold, so the id of another company's note answers nullopt, just like an
  // id that does not exist.
  auto st = c.prepare(std::string(kDocumentColumns) + "WHERE id=?1 AND company_id=?2");
  st.bind(1, nir_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  return read_document(db::NamedRow(st));
}

std::vector<NirLine> load_nir_lines(db::Connection& c, std::string_view nir_id) {
  // rowid settles the order of lines that share a line_no, so repeated reads give the same
  // sequence.
  auto st = c.prepare(
      "SELECT id, nir_id, product_id, denumire, um, qty, unit_cost, vat_rate, adaos_pct, value_cost, value_adaos, "
      "value_tva_neex, pret_amanunt, line_no, unit_cost_currency FROM nir_lines WHERE nir_id=?1 ORDER BY line_no, rowid");
  st.bind(1, nir_id);
  std::vector<NirLine> out;
  // One NamedRow serves the whole loop: it reads whichever row the statement currently stands on.
  db::NamedRow row(st);
  while (st.step()) out.push_back(read_line(row));
  return out;
}

std::vector<NirDocument> list_nir(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare(std::string(kDocumentColumns) +
                      "WHERE company_id=?1 ORDER BY nir_date DESC, nir_number DESC, rowid DESC");
  st.bind(1, company_id);
  std::vector<NirDocument> out;
  db::NamedRow row(st);
  while (st.step()) out.push_back(read_document(row));
  return out;
}

// Adds in Decimal rather than with SQL SUM, which would turn the text amounts into floating point.
// Lines of "0.10" and "0.20" give exactly 0.30.
std::map<std::string, support::Decimal> nir_cost_values(db::Connection& c, std::string_view company_id) {
  auto st = c.prepare(
      "SELECT l.nir_id, l.value_cost FROM nir_lines l JOIN nir_documents d ON d.id = l.nir_id WHERE d.company_id=?1");
  st.bind(1, company_id);
  std::map<std::string, support::Decimal> out;
  while (st.step()) {
    // The entry is created at zero before the amount is parsed, so a note with lines is present in
    // the map even when no amount could be added.
    auto& sum = out[st.get_text(0)];
    if (auto v = support::Decimal::parse(st.column_type(1) == SQLITE_TEXT ? st.get_text(1) : std::string())) sum += *v;
  }
  return out;
}

bool gestiune_in_company(db::Connection& c, std::string_view gestiune_id, std::string_view company_id) {
  auto st = c.prepare("SELECT id FROM gestiune WHERE id=?1 AND company_id=?2");
  st.bind(1, gestiune_id).bind(2, company_id);
  return st.step();
}

// Has three results: nullopt without a company, exhausted set when no number is left, or a fresh
// number. Callers test exhausted before using number.
std::optional<TakenNumber> take_nir_number(db::Connection& c, std::string_view company_id) {
  db::require_transaction(c, "take_nir_number");
  const auto taken = db::take_document_number(c, company_id, db::DocumentCounter::ReceptionNote);
  if (taken.outcome == db::TakenDocumentNumber::Outcome::NoCompany) return std::nullopt;
  TakenNumber t;
  t.exhausted = taken.outcome == db::TakenDocumentNumber::Outcome::Exhausted;
  t.number = taken.number;
  // The series is read separately, after the counter step, and is filled in for the exhausted case
  // too. It stays empty when the company has none.
  auto st = c.prepare("SELECT nir_series FROM companies WHERE id=?1");
  st.bind(1, company_id);
  if (st.step()) t.series = st.opt_text(0);
  return t;
}

// finalized_at is written as a literal NULL whatever d holds, so the finalisation time can only
// come from mark_finalized. The status is taken from d as given.
void insert_nir_document(db::Connection& c, const NirDocument& d) {
  db::require_transaction(c, "insert_nir_document");
  auto st = c.prepare(
      "INSERT INTO nir_documents (id, company_id, gestiune_id, received_invoice_id, supplier_name, supplier_cui, "
      "nir_series, nir_number, nir_date, retail_mode, status, comisie_receptie, observatii, created_at, "
      "finalized_at, currency, exchange_rate) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, "
      "NULL, ?15, ?16)");
  // Since finalized_at takes no parameter, the numbers after it run one behind the column list:
  // currency is the 16th column but binds as ?15.
  st.bind(1, d.id)
      .bind(2, d.company_id)
      .bind(3, d.gestiune_id)
      .bind(4, d.received_invoice_id)
      .bind(5, d.supplier_name)
      .bind(6, d.supplier_cui)
      .bind(7, d.nir_series)
      .bind(8, d.nir_number)
      .bind(9, d.nir_date)
      .bind(10, d.retail_mode ? 1 : 0)
      .bind(11, d.status)
      .bind(12, d.comisie_receptie)
      .bind(13, d.observatii)
      .bind(14, d.created_at)
      .bind(15, d.currency)
      .bind(16, d.exchange_rate);
  st.run();
}

void insert_nir_line(db::Connection& c, const NirLine& l) {
  db::require_transaction(c, "insert_nir_line");
  // Runs once per line of a note, so the statement comes from the connection's cache, unlike the
  // header insert.
  auto st = c.cached(
      "INSERT INTO nir_lines (id, nir_id, product_id, denumire, um, qty, unit_cost, vat_rate, adaos_pct, value_cost, "
      "value_adaos, value_tva_neex, pret_amanunt, line_no, unit_cost_currency) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15)");
  st.bind(1, l.id)
      .bind(2, l.nir_id)
      .bind(3, l.product_id)
      .bind(4, l.denumire)
      .bind(5, l.um)
      .bind(6, l.qty)
      .bind(7, l.unit_cost)
      .bind(8, l.vat_rate)
      .bind(9, l.adaos_pct)
      .bind(10, l.value_cost)
      .bind(11, l.value_adaos)
      .bind(12, l.value_tva_neex)
      .bind(13, l.pret_amanunt)
      .bind(14, l.line_no)
      .bind(15, l.unit_cost_currency);
  st.run();
}

std::optional<ReceivedInvoiceHead> received_invoice_head(db::Connection& c, std::string_view company_id,
                                                         std::string_view received_invoice_id) {
  // The alias on COALESCE is needed because the value is fetched below by the name "currency".
  auto st = c.prepare(
      "SELECT id, issuer_name, issuer_cui, issue_date, COALESCE(currency, 'RON') AS currency, exchange_rate "
      "FROM received_invoices WHERE id=?1 AND company_id=?2");
  st.bind(1, received_invoice_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  db::NamedRow r(st);
  // Filled by position, so the order here must match the fields of ReceivedInvoiceHead. The rate
  // is a real number and may be absent, unlike the text rate kept on a note.
  return ReceivedInvoiceHead{need_text(r, "id"), need_text(r, "issuer_name"), need_text(r, "issuer_cui"),
                             need_text(r, "issue_date"), need_text(r, "currency"), r.opt_real("exchange_rate")};
}

std::vector<ReceivedHead> received_heads(db::Connection& c, std::string_view company_id) {
  // COALESCE on status keeps invoices whose status is NULL: NULL <> 'REJECTED' is itself NULL, and
  // WHERE would drop the row.
  auto st = c.prepare(
      "SELECT id, COALESCE(issuer_cui, '') FROM received_invoices WHERE company_id=?1 AND "
      "COALESCE(status, '') <> 'REJECTED' ORDER BY rowid");
  st.bind(1, company_id);
  std::vector<ReceivedHead> out;
  while (st.step()) out.push_back({st.get_text(0), st.get_text(1)});
  return out;
}

// Takes no company, so the caller first checks the invoice through received_invoice_head. Text
// order puts a rate of "19" before "5"; rows with the same rate stay separate, in rowid order.
std::vector<ReceivedVatLine> received_vat_lines(db::Connection& c, std::string_view received_invoice_id) {
  auto st = c.prepare(
      "SELECT vat_rate, base_amount FROM received_invoice_vat_lines WHERE received_invoice_id=?1 "
      "ORDER BY vat_rate, rowid");
  st.bind(1, received_invoice_id);
  std::vector<ReceivedVatLine> out;
  db::NamedRow r(st);
  while (st.step()) out.push_back({need_text(r, "vat_rate"), need_text(r, "base_amount")});
  return out;
}

// Answers a list because several notes may point to one invoice; it is empty when none does.
std::vector<std::string> notes_of_received_invoice(db::Connection& c, std::string_view company_id,
                                                   std::string_view received_invoice_id) {
  auto st = c.prepare(
      "SELECT id FROM nir_documents WHERE company_id=?1 AND received_invoice_id=?2 ORDER BY nir_date, rowid");
  st.bind(1, company_id).bind(2, received_invoice_id);
  std::vector<std::string> out;
  while (st.step()) out.push_back(st.get_text(0));
  return out;
}

// Currency and rate change in one statement, so a rate is never left beside the currency it
// replaced.
void set_note_rate(db::Connection& c, std::string_view nir_id, const OptText& currency, const OptText& rate) {
  db::require_transaction(c, "set_note_rate");
  auto st = c.prepare("UPDATE nir_documents SET currency=?2, exchange_rate=?3 WHERE id=?1");
  st.bind(1, nir_id).bind(2, currency).bind(3, rate);
  st.run();
}

// Quantity, VAT rate, markup percentage and the cost in foreign currency are not written. The new
// values must therefore be worked out from the ones already stored on the line.
void set_line_cost(db::Connection& c, const NirLine& l) {
  db::require_transaction(c, "set_line_cost");
  auto st = c.cached(
      "UPDATE nir_lines SET unit_cost=?2, value_cost=?3, value_adaos=?4, value_tva_neex=?5, pret_amanunt=?6 "
      "WHERE id=?1");
  st.bind(1, l.id).bind(2, l.unit_cost).bind(3, l.value_cost).bind(4, l.value_adaos).bind(5, l.value_tva_neex);
  st.bind(6, l.pret_amanunt);
  st.run();
}

// The draft test sits inside the UPDATE, so check and change are one step. A second call matches
// no row, answers 0 and leaves the first finalized_at in place.
int mark_finalized(db::Connection& c, std::string_view company_id, std::string_view nir_id, std::int64_t now) {
  db::require_transaction(c, "mark_finalized");
  auto st = c.prepare(
      "UPDATE nir_documents SET status='finalized', finalized_at=?1 WHERE id=?2 AND company_id=?3 "
      "AND status='draft'");
  st.bind(1, now).bind(2, nir_id).bind(3, company_id);
  return st.run();
}

std::optional<ProductStockData> product_stock_data(db::Connection& c, std::string_view product_id,
                                                   std::string_view company_id) {
  // The defaults cover NULL columns of an existing product; a product missing from the company
  // gives no row and so nullopt, never the defaults.
  auto st = c.cached(
      "SELECT COALESCE(product_type, 'marfa'), COALESCE(stock_account, '371') FROM products "
      "WHERE id=?1 AND company_id=?2");
  st.bind(1, product_id).bind(2, company_id);
  if (!st.step()) return std::nullopt;
  ProductStockData p;
  p.product_type = st.get_text(0);
  p.stock_account = st.get_text(1);
  return p;
}

}  // namespace tavorin::stock::nir::store
