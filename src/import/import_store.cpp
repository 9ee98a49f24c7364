/*
 * Holds the SQL of an import batch, from its staging to the record of its committed parts. Staged
 * rows go in as 'NEW', are read back for resolving, get a resolution, and are read again for the
 * commit, either whole or in spans cut by rowid. During a commit the rows' outcomes can be
 * gathered in temporary tables and then written with a few set-wide updates; those tables must be
 * begun before anything is kept in them, and written before they are ended. Rows of a batch are
 * told apart by their table and resolution text, so the same resolution names recur throughout the
 * statements.
 */
#include "import/import_store.h"

#include <algorithm>

#include "db/row.h"

namespace tavorin::db {

namespace {

// Keeps three states apart: true is 1, false is 0, and a flag the source did not give is NULL,
// which opt_integer later reads back as none.
void bind_flag(Statement& st, int i, const std::optional<bool>& v) {
  if (v) st.bind(i, static_cast<std::int64_t>(*v ? 1 : 0));
  else st.bind_null(i);
}

// Looks at the stored type first, because SQLite would turn a NULL or a text without digits into
// 0, and a missing flag would then read as false.
std::optional<std::int64_t> opt_integer(const Statement& st, int col) {
  if (st.column_type(col) != SQLITE_INTEGER) return std::nullopt;
  return st.get_int(col);
}

// The rows of `table` in the part's span, as a condition on ?2 and ?3 (none for the whole batch).
std::string span_sql(const StagedSpan& span, std::string_view table, std::string_view rowid = "rowid") {
  // The statement then has no ?2 or ?3, which is why bind_span must skip them for a whole batch.
  if (span.whole) return {};
  const std::string t(table), r(rowid);
  // The lower bound is exclusive and the upper inclusive: with `after` at rowid 6 and `through` at
  // 8, rows 7 and 8 are read. An unset `after` becomes -1 and starts at the first row; an unset
  // `through` becomes -1 too and lets no row in, which is how a part says it takes nothing from a
  // table.
  return " AND " + r + " > COALESCE((SELECT s.rowid FROM " + t + " s WHERE s.id = ?2), -1) AND " + r +
         " <= COALESCE((SELECT s.rowid FROM " + t + " s WHERE s.id = ?3), -1)";
}

// Leaves ?1 to the caller, which chains the batch id onto the returned statement.
Statement& bind_span(Statement& st, const StagedSpan& span) {
  if (!span.whole) st.bind(2, span.after).bind(3, span.through);
  return st;
}

}  // namespace

const char* staging_table_name(StagingTable t) {
  switch (t) {
    case StagingTable::Contact: return "import_staging_contact";
    case StagingTable::Product: return "import_staging_product";
    case StagingTable::Account: return "import_staging_account";
    case StagingTable::Invoice: return "import_staging_invoice";
  }
  // Reached only by a value outside the enumerators above, as each case returns.
  return "import_staging_contact";
}

void insert_import_batch(Connection& c, std::string_view id, std::string_view company_id, std::string_view source,
                         std::string_view label, std::int64_t created_at, std::string_view status) {
  require_transaction(c, "insert_import_batch");
  auto st = c.prepare(
      "INSERT INTO import_batch (id, company_id, source, source_label, status, created_at) VALUES (?1, ?2, ?3, ?4, "
      "?6, ?5)");
  // Parameters go by number, not by place in the text: status is ?6 and the creation time ?5,
  // although the status column comes first.
  st.bind(1, id).bind(2, company_id).bind(3, source).bind(4, label).bind(5, created_at).bind(6, status);
  st.run();
}

// Sets the status whatever it was before, and an unknown id changes nothing without a sign. The
// step to 'COMMITTED' that must happen once goes through mark_import_batch_committed, which checks
// the earlier status.
void set_import_batch_status(Connection& c, std::string_view id, std::string_view status) {
  require_transaction(c, "set_import_batch_status");
  auto st = c.prepare("UPDATE import_batch SET status = ?2 WHERE id = ?1");
  st.bind(1, id).bind(2, status);
  st.run();
}

void remove_import_batch(Connection& c, std::string_view id) {
  require_transaction(c, "remove_import_batch");
  // Its staged rows go with it (ON DELETE CASCADE).
  auto st = c.prepare("DELETE FROM import_batch WHERE id = ?1");
  // SQLite follows the cascade only on a connection with foreign keys switched on; without that
  // the staged rows would stay behind.
  st.bind(1, id);
  st.run();
}

// Clears batches whose staging never reached another status. The time bound is strict, so a batch
// created exactly at `before` stays, as do younger ones that may still be filling. Batches of
// other companies and those already parsed or committed are not touched.
void remove_unfinished_import_batches(Connection& c, std::string_view company_id, std::int64_t before) {
  require_transaction(c, "remove_unfinished_import_batches");
  auto st = c.prepare("DELETE FROM import_batch WHERE company_id = ?1 AND status = 'STAGING' AND created_at < ?2");
  st.bind(1, company_id).bind(2, before);
  st.run();
}

void set_import_column_map(Connection& c, std::string_view id, std::string_view json) {
  // Here the JSON is ?1 and the id ?2, the reverse of the status update; the binds below follow
  // that.
  auto st = c.prepare("UPDATE import_batch SET column_map = ?1 WHERE id = ?2");
  st.bind(1, json).bind(2, id);
  st.run();
}

// Every row starts as 'NEW' and without a match; the resolution step decides later. The order of
// these calls gives the rows their rowids, and the commit's parts are cut along them, so rows
// should be inserted in the order of the file.
void insert_staged_contact(Connection& c, std::string_view batch_id, const imports::StagedContact& r) {
  auto st = c.cached(
      "INSERT INTO import_staging_contact (id, batch_id, source, raw_json, source_code, contact_type, cui_raw, "
      "cui_canonical, legal_name, vat_payer, is_individual, address, city, county, country, email, phone, dedup_key, "
      "resolution) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, 'NEW')");
  st.bind(1, r.id).bind(2, batch_id).bind(3, r.source).bind(4, r.raw_json).bind(5, r.source_code);
  st.bind(6, r.contact_type).bind(7, r.cui_raw).bind(8, r.cui_canonical).bind(9, r.legal_name);
  bind_flag(st, 10, r.vat_payer);
  bind_flag(st, 11, r.is_individual);
  st.bind(12, r.address).bind(13, r.city).bind(14, r.county).bind(15, r.country).bind(16, r.email);
  st.bind(17, r.phone).bind(18, r.dedup_key);
  st.run();
}

// The stock quantity is stored as staged, without being checked here: the commit's report is where
// quantities that do not read are named.
void insert_staged_product(Connection& c, std::string_view batch_id, const imports::StagedProduct& r) {
  auto st = c.cached(
      "INSERT INTO import_staging_product (id, batch_id, source, raw_json, source_code, name, unit, unit_price, "
      "vat_rate, vat_category, code, barcode, stock_qty, is_service, dedup_key, resolution) VALUES (?1, ?2, ?3, ?4, "
      "?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, 'NEW')");
  st.bind(1, r.id).bind(2, batch_id).bind(3, r.source).bind(4, r.raw_json).bind(5, r.source_code);
  st.bind(6, r.name).bind(7, r.unit).bind(8, r.unit_price).bind(9, r.vat_rate).bind(10, r.vat_category);
  st.bind(11, r.code).bind(12, r.barcode).bind(13, r.stock_qty);
  bind_flag(st, 14, r.is_service);
  st.bind(15, r.dedup_key);
  st.run();
}

void insert_staged_account(Connection& c, std::string_view batch_id, const imports::StagedAccount& r) {
  auto st = c.cached(
      "INSERT INTO import_staging_account (id, batch_id, source, raw_json, account_code, synthetic_code, "
      "analytic_suffix, account_name, account_class, dedup_key, resolution) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, "
      "?9, ?10, 'NEW')");
  st.bind(1, r.id).bind(2, batch_id).bind(3, r.source).bind(4, r.raw_json).bind(5, r.account_code);
  st.bind(6, r.synthetic_code).bind(7, r.analytic_suffix).bind(8, r.account_name);
  // Widened to the integer type the statement binds; a missing class becomes NULL and comes back
  // from commit_accounts as none.
  if (r.account_class) st.bind(9, static_cast<std::int64_t>(*r.account_class));
  else st.bind_null(9);
  st.bind(10, r.dedup_key);
  st.run();
}

// Writes the invoice first and then its lines, which refer to it by invoice_staging_id. No
// transaction is opened here, so it is the caller's that keeps an invoice and its lines together
// if one of the inserts fails.
void insert_staged_invoice(Connection& c, std::string_view batch_id, const imports::StagedInvoice& r) {
  auto st = c.cached(
      "INSERT INTO import_staging_invoice (id, batch_id, source, raw_json, direction, external_id, "
      "partner_cui_canonical, partner_name, series, number, full_number, issue_date, due_date, currency, "
      "exchange_rate, reverse_charge, cash_vat, subtotal_amount, vat_amount, total_amount, dedup_key, resolution) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16, ?17, ?18, ?19, ?20, ?21, 'NEW')");
  st.bind(1, r.id).bind(2, batch_id).bind(3, r.source).bind(4, r.raw_json).bind(5, r.direction);
  st.bind(6, r.external_id).bind(7, r.partner_cui_canonical).bind(8, r.partner_name).bind(9, r.series);
  st.bind(10, r.number).bind(11, r.full_number).bind(12, r.issue_date).bind(13, r.due_date).bind(14, r.currency);
  st.bind(15, r.exchange_rate);
  bind_flag(st, 16, r.reverse_charge);
  bind_flag(st, 17, r.cash_vat);
  st.bind(18, r.subtotal_amount).bind(19, r.vat_amount).bind(20, r.total_amount).bind(21, r.dedup_key);
  st.run();
  auto ln = c.cached(
      "INSERT INTO import_staging_invoice_line (id, invoice_staging_id, position, name, description, product_code, "
      "quantity, unit, unit_price, vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, account_code, "
      "warehouse) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9, ?10, ?11, ?12, ?13, ?14, ?15, ?16)");
  for (const auto& l : r.lines) {
    // SQLite refuses new values on a statement that has run and was not reset. A reset keeps the
    // old values, so every parameter is bound again for each line; one left out would carry over
    // the previous line's value.
    ln.reset();
    ln.bind(1, l.id).bind(2, r.id).bind(3, static_cast<std::int64_t>(l.position)).bind(4, l.name);
    ln.bind(5, l.description).bind(6, l.product_code).bind(7, l.quantity).bind(8, l.unit).bind(9, l.unit_price);
    ln.bind(10, l.vat_rate).bind(11, l.vat_category).bind(12, l.subtotal_amount).bind(13, l.vat_amount);
    ln.bind(14, l.total_amount).bind(15, l.account_code).bind(16, l.warehouse);
    ln.run();
  }
}

// Answers none for an unknown id only. The company is returned and not compared, so a caller
// working for one company has to check that the batch belongs to it.
std::optional<ImportBatchRow> load_import_batch(Connection& c, std::string_view batch_id) {
  auto st = c.prepare("SELECT company_id, status, source FROM import_batch WHERE id = ?1");
  st.bind(1, batch_id);
  if (!st.step()) return std::nullopt;
  return ImportBatchRow{text_or_empty(st, 0), text_or_empty(st, 1), text_or_empty(st, 2)};
}

// The status test and the change are one statement, so of two commits of the same batch only one
// can find it 'PARSED'. The other updates no row and gets false, as does an unknown id or a batch
// still being staged.
bool mark_import_batch_committed(Connection& c, std::string_view batch_id, std::int64_t at, std::string_view counts) {
  auto st = c.prepare(
      "UPDATE import_batch SET status = 'COMMITTED', committed_at = ?2, counts_json = ?3 WHERE id = ?1 AND status = "
      "'PARSED'");
  st.bind(1, batch_id).bind(2, at).bind(3, counts);
  return st.run() == 1;
}

// Each EXISTS stops at the first row found, so the answer does not need a count of the whole
// batch.
bool has_staged_rows(Connection& c, std::string_view batch_id) {
  auto st = c.prepare(
      "SELECT EXISTS (SELECT 1 FROM import_staging_contact WHERE batch_id = ?1) OR EXISTS (SELECT 1 FROM "
      "import_staging_product WHERE batch_id = ?1) OR EXISTS (SELECT 1 FROM import_staging_account WHERE batch_id = "
      "?1) OR EXISTS (SELECT 1 FROM import_staging_invoice WHERE batch_id = ?1)");
  st.bind(1, batch_id);
  return st.step() && st.get_int(0) != 0;
}

std::vector<ResolveContact> resolve_contacts(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare("SELECT id, cui_canonical FROM import_staging_contact WHERE batch_id = ?1" +
                      span_sql(part.contacts, "import_staging_contact"));
  // The batch id is ?1 with or without a span, so this one line serves the whole batch and a part
  // alike.
  bind_span(st, part.contacts).bind(1, batch_id);
  std::vector<ResolveContact> out;
  while (st.step()) out.push_back({text_or_empty(st, 0), text_or_none(st, 1)});
  return out;
}

// Reads barcode, code, name and unit with NULL kept apart from an empty text, so the resolution
// can tell a field the source lacks from one it left blank.
std::vector<ResolveProduct> resolve_products(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare("SELECT id, barcode, code, name, unit FROM import_staging_product WHERE batch_id = ?1" +
                      span_sql(part.products, "import_staging_product"));
  bind_span(st, part.products).bind(1, batch_id);
  std::vector<ResolveProduct> out;
  // The row is built by position: the selected columns must stay in the order of the struct's
  // members, since swapping two texts would still compile.
  while (st.step())
    out.push_back({text_or_empty(st, 0), text_or_none(st, 1), text_or_none(st, 2), text_or_none(st, 3),
                   text_or_none(st, 4)});
  return out;
}

// The same reading for accounts, limited by the part's account span; the analytic suffix is none
// when the staged column is NULL.
std::vector<ResolveAccount> resolve_accounts(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare("SELECT id, account_code, analytic_suffix FROM import_staging_account WHERE batch_id = ?1" +
                      span_sql(part.accounts, "import_staging_account"));
  bind_span(st, part.accounts).bind(1, batch_id);
  std::vector<ResolveAccount> out;
  while (st.step()) out.push_back({text_or_empty(st, 0), text_or_none(st, 1), text_or_none(st, 2)});
  return out;
}

// Id, direction and raw JSON come back as plain strings, NULL as empty, while the other fields can
// be none. The raw JSON must be returned exactly as staged, because import_download_id hashes it
// and a changed byte gives another id.
std::vector<ResolveInvoice> resolve_invoices(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare(
      "SELECT id, direction, raw_json, external_id, partner_cui_canonical, series, number, issue_date, total_amount "
      "FROM import_staging_invoice WHERE batch_id = ?1" +
                      span_sql(part.invoices, "import_staging_invoice"));
  bind_span(st, part.invoices).bind(1, batch_id);
  std::vector<ResolveInvoice> out;
  while (st.step())
    out.push_back({text_or_empty(st, 0), text_or_empty(st, 1), text_or_empty(st, 2), text_or_none(st, 3),
                   text_or_none(st, 4), text_or_none(st, 5), text_or_none(st, 6), text_or_none(st, 7),
                   text_or_none(st, 8)});
  return out;
}

// The statement is picked by the enumerator's number from a list in the order contact, product,
// account, invoice; a change of order on either side has to be made on both.
void update_staged_resolution(Connection& c, StagingTable t, std::string_view id, std::string_view key,
                              const std::optional<std::string>& matched, std::string_view resolution,
                              const std::optional<std::string>& error) {
  static const std::string sql[] = {
      "UPDATE import_staging_contact SET dedup_key = ?2, matched_id = ?3, resolution = ?4, error = ?5 WHERE id = ?1",
      "UPDATE import_staging_product SET dedup_key = ?2, matched_id = ?3, resolution = ?4, error = ?5 WHERE id = ?1",
      "UPDATE import_staging_account SET dedup_key = ?2, matched_id = ?3, resolution = ?4, error = ?5 WHERE id = ?1",
      "UPDATE import_staging_invoice SET dedup_key = ?2, matched_id = ?3, resolution = ?4, error = ?5 WHERE id = ?1"};
  auto st = c.cached(sql[static_cast<int>(t)]);
  // All four values are replaced together, so resolving a row again with no match and no error
  // clears those left by an earlier pass.
  st.bind(1, id).bind(2, key).bind(3, matched).bind(4, resolution).bind(5, error);
  st.run();
}

// Adds up one group per resolution: groups of 7 'NEW' and 2 'ERROR' give new_ 7 and error 2, the
// rest 0. A name not in the chain is left out of the counts. CommitPlan::invoice_counts sorts by
// the same names in memory and must change along with this.
ResolutionCountsRow count_staged_resolutions(Connection& c, StagingTable t, std::string_view batch_id) {
  static const std::string sql[] = {
      "SELECT resolution, COUNT(*) FROM import_staging_contact WHERE batch_id = ?1 GROUP BY resolution",
      "SELECT resolution, COUNT(*) FROM import_staging_product WHERE batch_id = ?1 GROUP BY resolution",
      "SELECT resolution, COUNT(*) FROM import_staging_account WHERE batch_id = ?1 GROUP BY resolution",
      "SELECT resolution, COUNT(*) FROM import_staging_invoice WHERE batch_id = ?1 GROUP BY resolution"};
  auto st = c.prepare(sql[static_cast<int>(t)]);
  st.bind(1, batch_id);
  ResolutionCountsRow r;
  while (st.step()) {
    const std::string res = text_or_empty(st, 0);
    const auto n = static_cast<std::uint32_t>(st.get_int(1));
    if (res == "NEW") r.new_ += n;
    else if (res == "MATCH") r.matched += n;
    else if (res == "DUP_IN_BATCH") r.dup += n;
    else if (res == "REVIEW") r.review += n;
    else if (res == "ERROR") r.error += n;
  }
  return r;
}

// At most ten rows of one table, for a look at the batch. The column names become the JSON keys,
// so renaming a column or adding one to a SELECT changes what the reader of the samples receives.
Json staged_samples(Connection& c, StagingTable t, std::string_view batch_id) {
  // Columns in ascending order of their names: the members of each sample.
  static const std::string sql[] = {
      "SELECT cui_canonical, error, id, legal_name, resolution FROM import_staging_contact WHERE batch_id = ?1 "
      "LIMIT 10",
      "SELECT barcode, code, error, id, name, resolution FROM import_staging_product WHERE batch_id = ?1 LIMIT 10",
      "SELECT account_code, account_name, error, id, resolution FROM import_staging_account WHERE batch_id = ?1 "
      "LIMIT 10",
      "SELECT direction, error, id, issue_date, resolution, series, total_amount FROM import_staging_invoice WHERE "
      "batch_id = ?1 LIMIT 10"};
  auto st = c.prepare(sql[static_cast<int>(t)]);
  st.bind(1, batch_id);
  Json out = Json::array();
  while (st.step()) {
    Json o = Json::object();
    for (int i = 0; i < st.column_count(); ++i) {
      const auto v = text_or_none(st, i);
      // Values are passed on as text, and a NULL stays a JSON null instead of becoming an empty
      // string.
      o[st.column_name(i)] = v ? Json(*v) : Json(nullptr);
    }
    out.push_back(std::move(o));
  }
  return out;
}

// Returns the part's accounts with whatever resolution they have, not only the 'NEW' ones; telling
// them apart is left to the caller.
std::vector<CommitAccount> commit_accounts(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare(
      "SELECT id, resolution, account_code, account_name, account_class FROM import_staging_account WHERE batch_id = "
      "?1" +
                      span_sql(part.accounts, "import_staging_account"));
  bind_span(st, part.accounts).bind(1, batch_id);
  std::vector<CommitAccount> out;
  while (st.step())
    out.push_back({text_or_empty(st, 0), text_or_empty(st, 1), text_or_none(st, 2), text_or_none(st, 3),
                   opt_integer(st, 4)});
  return out;
}

// The numbers below are the places in this SELECT, so a column added in the middle shifts every
// read after it.
std::vector<CommitContact> commit_contacts(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare(
      "SELECT id, resolution, contact_type, cui_canonical, legal_name, country, vat_payer, is_individual, address, "
      "city, county, email, phone FROM import_staging_contact WHERE batch_id = ?1" +
                      span_sql(part.contacts, "import_staging_contact"));
  bind_span(st, part.contacts).bind(1, batch_id);
  std::vector<CommitContact> out;
  while (st.step()) {
    CommitContact r;
    r.id = text_or_empty(st, 0);
    r.resolution = text_or_empty(st, 1);
    r.contact_type = text_or_none(st, 2);
    r.cui_canonical = text_or_none(st, 3);
    r.legal_name = text_or_none(st, 4);
    r.country = text_or_none(st, 5);
    // Read as an optional integer and not as a bool, so that a flag the source never gave is not
    // taken for "no".
    r.vat_payer = opt_integer(st, 6);
    r.is_individual = opt_integer(st, 7);
    r.address = text_or_none(st, 8);
    r.city = text_or_none(st, 9);
    r.county = text_or_none(st, 10);
    r.email = text_or_none(st, 11);
    r.phone = text_or_none(st, 12);
    out.push_back(std::move(r));
  }
  return out;
}

// Price, VAT rate and stock quantity are returned as text, without passing through a
// floating-point value that could alter their digits.
std::vector<CommitProduct> commit_products(Connection& c, std::string_view batch_id, const CommitPart& part) {
  auto st = c.prepare(
      "SELECT id, resolution, name, unit, unit_price, vat_rate, vat_category, code, barcode, stock_qty, is_service "
      "FROM import_staging_product WHERE batch_id = ?1" +
                      span_sql(part.products, "import_staging_product"));
  bind_span(st, part.products).bind(1, batch_id);
  std::vector<CommitProduct> out;
  while (st.step()) {
    CommitProduct r;
    r.id = text_or_empty(st, 0);
    r.resolution = text_or_empty(st, 1);
    r.name = text_or_none(st, 2);
    r.unit = text_or_none(st, 3);
    r.unit_price = text_or_none(st, 4);
    r.vat_rate = text_or_none(st, 5);
    r.vat_category = text_or_none(st, 6);
    r.code = text_or_none(st, 7);
    r.barcode = text_or_none(st, 8);
    r.stock_qty = text_or_none(st, 9);
    r.is_service = opt_integer(st, 10);
    out.push_back(std::move(r));
  }
  return out;
}

std::vector<CommitInvoice> commit_invoices(Connection& c, std::string_view batch_id, const CommitPart& part) {
  // The ordinal is the invoice's place in the whole file, whichever part reads
  // it: a part's first invoice follows those staged before it.
  const std::string before =
      part.invoices.whole ? std::string("0")
                          : std::string("(SELECT COUNT(*) FROM import_staging_invoice b WHERE b.batch_id = ?1 AND "
                                        "b.rowid <= COALESCE((SELECT s.rowid FROM import_staging_invoice s WHERE "
                                        "s.id = ?2), -1))");
  // ROW_NUMBER counts from 1 within the rows this statement selects, and `before` adds the batch's
  // invoices up to the end of the previous part: with 500 of them, the part's first invoice gets
  // 501. For a first part `after` is unset, the count is 0 and numbering starts at 1, as it does
  // for a whole batch.
  auto st = c.prepare(
      "SELECT id, resolution, direction, raw_json, partner_matched_id, partner_staging_id, partner_name, series, "
      "issue_date, currency, total_amount, vat_amount, subtotal_amount, due_date, number, full_number, exchange_rate, "
      "error, " + before + " + ROW_NUMBER() OVER (ORDER BY rowid), dedup_key, matched_id FROM import_staging_invoice "
      "WHERE batch_id = ?1" + span_sql(part.invoices, "import_staging_invoice") + " ORDER BY rowid");
  // With a span, ?2 stands both in the count of earlier invoices and in the lower bound; binding
  // it once fills both, so the two cannot disagree on where the part begins.
  bind_span(st, part.invoices).bind(1, batch_id);
  std::vector<CommitInvoice> out;
  while (st.step()) {
    CommitInvoice r;
    r.id = text_or_empty(st, 0);
    r.resolution = text_or_empty(st, 1);
    r.direction = text_or_empty(st, 2);
    r.raw_json = text_or_empty(st, 3);
    r.partner_matched_id = text_or_none(st, 4);
    r.partner_staging_id = text_or_none(st, 5);
    r.partner_name = text_or_none(st, 6);
    r.series = text_or_none(st, 7);
    r.issue_date = text_or_none(st, 8);
    r.currency = text_or_none(st, 9);
    r.total_amount = text_or_none(st, 10);
    r.vat_amount = text_or_none(st, 11);
    r.subtotal_amount = text_or_none(st, 12);
    r.due_date = text_or_none(st, 13);
    r.number = text_or_none(st, 14);
    r.full_number = text_or_none(st, 15);
    // The rate is the one figure here read as a real number; the amounts stay text so that their
    // decimals are kept as staged.
    r.exchange_rate = real_or_none(st, 16);
    r.error = text_or_none(st, 17);
    r.ordinal = st.get_int(18);
    r.dedup_key = text_or_none(st, 19);
    r.matched_id = text_or_none(st, 20);
    out.push_back(std::move(r));
  }
  return out;
}

// Lines come in the order of their position, which callers can rely on when they pair a staged
// line with the one made from it. An unknown id gives an empty list, the same as an invoice
// without lines.
std::vector<CommitLine> commit_invoice_lines(Connection& c, std::string_view invoice_staging_id) {
  auto st = c.cached(
      "SELECT name, quantity, unit, unit_price, vat_rate, vat_category, product_code, subtotal_amount, vat_amount, "
      "position FROM import_staging_invoice_line WHERE invoice_staging_id = ?1 ORDER BY position");
  st.bind(1, invoice_staging_id);
  std::vector<CommitLine> out;
  while (st.step())
    out.push_back({text_or_none(st, 0), text_or_none(st, 1), text_or_none(st, 2), text_or_none(st, 3),
                   text_or_none(st, 4), text_or_none(st, 5), text_or_none(st, 6), text_or_none(st, 7),
                   text_or_none(st, 8), st.get_int(9)});
  return out;
}

// Fetches the lines of the whole batch in one query, in place of one query for each invoice. The
// join is needed because a line knows only its invoice, not the batch. An invoice without lines
// has no entry in the map, so a lookup must allow for finding none.
std::unordered_map<std::string, std::vector<CommitLine>> commit_batch_invoice_lines(Connection& c,
                                                                                   std::string_view batch_id) {
  auto st = c.prepare(
      "SELECT l.invoice_staging_id, l.name, l.quantity, l.unit, l.unit_price, l.vat_rate, l.vat_category, "
      "l.product_code, l.subtotal_amount, l.vat_amount, l.position FROM import_staging_invoice_line l "
      "JOIN import_staging_invoice i ON i.id = l.invoice_staging_id WHERE i.batch_id = ?1 "
      "ORDER BY l.invoice_staging_id, l.position");
  st.bind(1, batch_id);
  std::unordered_map<std::string, std::vector<CommitLine>> out;
  while (st.step())
    out[text_or_empty(st, 0)].push_back({text_or_none(st, 1), text_or_none(st, 2), text_or_none(st, 3),
                                         text_or_none(st, 4), text_or_none(st, 5), text_or_none(st, 6),
                                         text_or_none(st, 7), text_or_none(st, 8), text_or_none(st, 9),
                                         st.get_int(10)});
  return out;
}

// None has two meanings here: there is no such staged partner, or there is one that has no match
// yet.
std::optional<std::string> staged_contact_matched_id(Connection& c, std::string_view staged_id) {
  auto st = c.cached("SELECT matched_id FROM import_staging_contact WHERE id = ?1");
  st.bind(1, staged_id);
  if (!st.step()) return std::nullopt;
  return text_or_none(st, 0);
}

// partners_set is needed because NULL in both partner columns is ambiguous: with 1 it means the
// partners were decided as none and the stored ones are cleared, with 0 that they were not decided
// and the stored ones stay.
void begin_staged_outcomes(Connection& c) {
  fresh_temp_table(c, "import_staged_outcomes",
                   "(id TEXT PRIMARY KEY, dedup_key TEXT, matched_id TEXT, resolution TEXT NOT NULL, error TEXT, "
                   "partners_set INTEGER NOT NULL, partner_matched_id TEXT, partner_staging_id TEXT)");
  // Without a rowid the table is kept in the order of its primary key, so write_staged_outcomes
  // can read it by id without a separate sort.
  fresh_temp_table(c, "import_staged_links", "(id TEXT PRIMARY KEY, invoice_id TEXT NOT NULL) WITHOUT ROWID");
}

// Keeping the same staged invoice again replaces its link, so the last one wins. The lasting table
// gets it only when write_staged_outcomes runs.
void keep_staged_link(Connection& c, std::string_view id, std::string_view invoice_id) {
  c.cached("INSERT OR REPLACE INTO temp.import_staged_links (id, invoice_id) VALUES (?1, ?2)")
      .bind(1, id)
      .bind(2, invoice_id)
      .run();
}

// Both columns are overwritten each time, and none clears the stored value; a caller that changes
// one partner has to pass the other as well.
void set_staged_invoice_partners(Connection& c, std::string_view id, const std::optional<std::string>& matched,
                                 const std::optional<std::string>& staging) {
  auto st = c.cached("UPDATE import_staging_invoice SET partner_matched_id = ?2, partner_staging_id = ?3 WHERE id = ?1");
  st.bind(1, id).bind(2, matched).bind(3, staging);
  st.run();
}

// The parameters must stay the same as those of write_staged_invoice: CommitPlan::staged_outcome
// chooses between the two with one conditional expression and calls the result with a single
// argument list.
void keep_staged_outcome(Connection& c, std::string_view id, std::string_view key,
                         const std::optional<std::string>& matched, std::string_view resolution,
                         const std::optional<std::string>& error, const std::optional<StagedPartners>& partners) {
  auto st = c.cached(
      "INSERT OR REPLACE INTO temp.import_staged_outcomes (id, dedup_key, matched_id, resolution, error, "
      "partners_set, partner_matched_id, partner_staging_id) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  st.bind(1, id).bind(2, key).bind(3, matched).bind(4, resolution).bind(5, error).bind(6, partners ? 1 : 0);
  // Without partners these are NULLs that the later update ignores, as partners_set is 0.
  st.bind(7, partners ? partners->matched : std::nullopt).bind(8, partners ? partners->staging : std::nullopt);
  st.run();
}

// Turns the kept links and outcomes into lasting rows. The links go first and always, since a new
// invoice is linked even when its resolution stays as it was and no outcome was kept for it.
void write_staged_outcomes(Connection& c) {
  // The links in the staged rows' order, which is their ids' order: the
  // table's new rows go after the earlier batches' rows.
  c.prepare(
       "INSERT OR REPLACE INTO import_staging_invoice_link (staging_id, invoice_id) SELECT id, invoice_id FROM "
       "temp.import_staged_links ORDER BY id")
      .run();
  // Most batches change no staged row's resolution: nothing more to read.
  auto any = c.prepare("SELECT EXISTS (SELECT 1 FROM temp.import_staged_outcomes)");
  if (!any.step() || any.get_int(0) == 0) return;
  // A row whose resolution stays is written without it, so the batch's index
  // of resolutions is not rewritten for it.
  static const std::string set =
      "dedup_key = o.dedup_key, matched_id = o.matched_id, error = o.error, partner_matched_id = CASE WHEN "
      "o.partners_set THEN o.partner_matched_id ELSE import_staging_invoice.partner_matched_id END, "
      "partner_staging_id = CASE WHEN o.partners_set THEN o.partner_staging_id ELSE "
      "import_staging_invoice.partner_staging_id END FROM temp.import_staged_outcomes o WHERE o.id = "
      "import_staging_invoice.id AND import_staging_invoice.resolution ";
  // `set` ends just before the comparison, so each statement completes it. IS and IS NOT also
  // compare NULL, so every kept row falls under exactly one of them.
  c.prepare("UPDATE import_staging_invoice SET " + set + "IS o.resolution").run();
  // Runs second on purpose: once it has set the resolutions, its rows would satisfy the IS of the
  // other statement too and be written twice.
  c.prepare("UPDATE import_staging_invoice SET resolution = o.resolution, " + set + "IS NOT o.resolution").run();
}

// Call it after write_staged_outcomes, as what is still only kept here is lost.
void end_staged_outcomes(Connection& c) {
  empty_temp_table(c, "import_staged_outcomes");
  empty_temp_table(c, "import_staged_links");
}

// The immediate form of keep_staged_outcome, for one row and without the temporary table. ?6 plays
// the part of partners_set: when it is 0 the CASE expressions assign the partner columns their own
// present values.
void write_staged_invoice(Connection& c, std::string_view id, std::string_view key,
                          const std::optional<std::string>& matched, std::string_view resolution,
                          const std::optional<std::string>& error, const std::optional<StagedPartners>& partners) {
  auto st = c.cached(
      "UPDATE import_staging_invoice SET dedup_key = ?2, matched_id = ?3, resolution = ?4, error = ?5, "
      "partner_matched_id = CASE WHEN ?6 THEN ?7 ELSE partner_matched_id END, partner_staging_id = CASE WHEN ?6 "
      "THEN ?8 ELSE partner_staging_id END WHERE id = ?1");
  st.bind(1, id).bind(2, key).bind(3, matched).bind(4, resolution).bind(5, error).bind(6, partners ? 1 : 0);
  st.bind(7, partners ? partners->matched : std::nullopt).bind(8, partners ? partners->staging : std::nullopt);
  st.run();
}

// Changes only the resolution and the message; the dedup key and any match stay as the last
// resolution left them, unlike in update_staged_resolution, which replaces them as well.
void mark_staged_error(Connection& c, StagingTable t, std::string_view id, std::string_view message) {
  static const std::string sql[] = {
      "UPDATE import_staging_contact SET resolution = 'ERROR', error = ?2 WHERE id = ?1",
      "UPDATE import_staging_product SET resolution = 'ERROR', error = ?2 WHERE id = ?1",
      "UPDATE import_staging_account SET resolution = 'ERROR', error = ?2 WHERE id = ?1",
      "UPDATE import_staging_invoice SET resolution = 'ERROR', error = ?2 WHERE id = ?1"};
  auto st = c.cached(sql[static_cast<int>(t)]);
  st.bind(1, id).bind(2, message);
  st.run();
}

// One table serves partners, products and accounts, with `tbl` naming the target. The id alone is
// the key, so ids have to differ across the three: an equal one would replace the outcome kept
// before it.
void begin_staged_row_outcomes(Connection& c) {
  fresh_temp_table(c, "import_row_outcomes",
                   "(id TEXT PRIMARY KEY, tbl INTEGER NOT NULL, dedup_key TEXT, matched_id TEXT, resolution TEXT "
                   "NOT NULL, error TEXT)");
}

// `tbl` gets the enumerator's number, which write_staged_row_outcomes uses as an index from 0 to
// 2. An invoice's outcome does not belong here, as no update would pick it up; invoices have
// keep_staged_outcome.
void keep_staged_row_outcome(Connection& c, StagingTable t, std::string_view id, std::string_view key,
                             const std::optional<std::string>& matched, std::string_view resolution,
                             const std::optional<std::string>& error) {
  auto st = c.cached(
      "INSERT OR REPLACE INTO temp.import_row_outcomes (id, tbl, dedup_key, matched_id, resolution, error) "
      "VALUES (?1, ?2, ?3, ?4, ?5, ?6)");
  st.bind(1, id).bind(2, static_cast<std::int64_t>(t)).bind(3, key).bind(4, matched).bind(5, resolution);
  st.bind(6, error).run();
}

void write_staged_row_outcomes(Connection& c) {
  static const char* const tables[] = {"import_staging_contact", "import_staging_product", "import_staging_account"};
  // The index is both the place in `tables` and the value looked for in `tbl`, so the list must
  // keep the enumerators' order.
  for (int t = 0; t < 3; ++t) {
    const std::string table = tables[t];
    // As the invoices' outcomes: the resolution only where it changes.
    const std::string set = " dedup_key = o.dedup_key, matched_id = o.matched_id, error = o.error FROM "
                            "temp.import_row_outcomes o WHERE o.tbl = ?1 AND o.id = " + table + ".id AND " + table +
                            ".resolution ";
    // Unchanged resolutions first, then the changed ones, for the same reason as with the
    // invoices: the other way round the changed rows would be updated twice.
    c.prepare("UPDATE " + table + " SET" + set + "IS o.resolution").bind(1, static_cast<std::int64_t>(t)).run();
    c.prepare("UPDATE " + table + " SET resolution = o.resolution," + set + "IS NOT o.resolution")
        .bind(1, static_cast<std::int64_t>(t))
        .run();
  }
}

void end_staged_row_outcomes(Connection& c) { empty_temp_table(c, "import_row_outcomes"); }

// ---- the parts of a commit -----------------------------------------------------

std::vector<CommittedPart> load_committed_parts(Connection& c, std::string_view batch_id) {
  // In the order of their numbers, so the last element is the one next_commit_part continues from;
  // an empty list means no part was committed yet.
  auto st = c.prepare(
      "SELECT part, account_through, contact_through, product_through, invoice_through, report_json FROM "
      "import_commit_part WHERE batch_id = ?1 ORDER BY part");
  st.bind(1, batch_id);
  std::vector<CommittedPart> out;
  while (st.step())
    out.push_back({st.get_int(0), text_or_none(st, 1), text_or_none(st, 2), text_or_none(st, 3), text_or_none(st, 4),
                   text_or_empty(st, 5)});
  return out;
}

// Cuts the next part by weight: an account, partner or product weighs 1, an invoice 1 plus its
// lines. With a budget of 10, four accounts and invoices of 2 and 5 lines, the part reaches 4,
// then 7; the second invoice would make 13, so it begins the next part.
CommitPart next_commit_part(Connection& c, std::string_view batch_id, const CommittedPart* last, std::size_t budget) {
  // With a budget of 0 `take` would refuse at once and no part could ever move forward.
  budget = std::max<std::size_t>(budget, 1);
  // Stands for the part before the first: its marks are unset, so each span starts at the batch's
  // first row.
  const CommittedPart none;
  const CommittedPart& l = last ? *last : none;
  CommitPart part;
  // Each span begins where the last part's mark ends. An unset mark means the start of the table,
  // so a recorded part must carry forward the earlier mark of a table it took nothing from, or
  // those rows would be offered again.
  part.accounts = {false, l.account_through, std::nullopt};
  part.contacts = {false, l.contact_through, std::nullopt};
  part.products = {false, l.product_through, std::nullopt};
  part.invoices = {false, l.invoice_through, std::nullopt};
  std::size_t taken = 0;
  // The table's rows after the last committed one, in staging order, as long
  // as the part has room: answers whether the table is done with them, so
  // that a table is begun only once the one before it is.
  auto take = [&](StagedSpan& span, const char* table, bool lines) {
    if (taken >= budget) return false;
    const std::string t(table);
    const std::string sql = "SELECT x.id, " +
                            std::string(lines ? "1 + (SELECT COUNT(*) FROM import_staging_invoice_line l WHERE "
                                                "l.invoice_staging_id = x.id)"
                                              : "1") +
                            " FROM " + t + " x WHERE x.batch_id = ?1 AND x.rowid > COALESCE((SELECT s.rowid FROM " +
                            t + " s WHERE s.id = ?2), -1) ORDER BY x.rowid LIMIT ?3";
    auto st = c.prepare(sql);
    // Each row weighs at least 1, so no more than budget - taken rows can fit; the extra one shows
    // whether the table goes on. With room for 4 and 5 rows left, the fifth is fetched only to
    // answer false.
    st.bind(1, batch_id).bind(2, span.after).bind(3, static_cast<std::int64_t>(budget - taken + 1));
    while (st.step()) {
      const auto weight = static_cast<std::size_t>(std::max<std::int64_t>(st.get_int(1), 1));
      // The weight limit is waived while the part is empty: an invoice heavier than the whole
      // budget is taken alone, since it would otherwise block each following part.
      if (taken >= budget || (taken > 0 && taken + weight > budget)) return false;
      // Moves on with each row taken and stays unset when there is none, which span_sql reads as
      // an empty span.
      span.through = text_or_empty(st, 0);
      taken += weight;
    }
    return true;
  };
  // The && chain stops at the first table that still has rows. Invoices are therefore reached only
  // when the accounts, partners and products are all in this part or an earlier one, so an
  // invoice's staged partner never lies in a later part.
  if (take(part.accounts, "import_staging_account", false) && take(part.contacts, "import_staging_contact", false) &&
      take(part.products, "import_staging_product", false))
    take(part.invoices, "import_staging_invoice", true);
  return part;
}

// Meant for the transaction that writes the part's rows: recorded apart from them, an interruption
// in between would leave rows without their mark, or a mark without its rows.
bool insert_committed_part(Connection& c, std::string_view batch_id, const CommittedPart& p, std::int64_t at) {
  require_transaction(c, "insert_committed_part");
  auto st = c.prepare(
      "INSERT OR IGNORE INTO import_commit_part (batch_id, part, account_through, contact_through, product_through, "
      "invoice_through, report_json, committed_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8)");
  st.bind(1, batch_id)
      .bind(2, p.part)
      .bind(3, p.account_through)
      .bind(4, p.contact_through)
      .bind(5, p.product_through)
      .bind(6, p.invoice_through)
      .bind(7, p.report_json)
      .bind(8, at);
  // OR IGNORE makes a row that breaks a uniqueness rule a silent no-op, so false tells the caller
  // that this part was not recorded by it.
  return st.run() == 1;
}

}  // namespace tavorin::db
