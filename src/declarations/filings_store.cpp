/*
 * Reads and writes the rows of declaration_filings, one statement to a function, on the connection
 * the caller passes. The writes demand an open transaction, so a filing's row commits or rolls
 * back together with the caller's other changes. Full rows are read through one shared column list
 * and read_row; the two figure lookups instead pick values out of the JSON kept in `figures`.
 */
#include "declarations/filings_store.h"

namespace tavorin::decl::store {

namespace {

// The order is a contract with read_row, which reads by position: a column added or moved here
// must move there too.
constexpr const char* kColumns =
    "id, company_id, kind, period, is_rectificative, file_path, anaf_status, filed_at";

FilingRow read_row(db::Statement& st) {
  FilingRow r;
  r.id = st.get_text(0);
  r.company_id = st.get_text(1);
  r.kind = st.get_text(2);
  r.period = st.get_text(3);
  r.is_rectificative = st.get_int(4) != 0;
  r.file_path = st.opt_text(5);
  r.anaf_status = st.get_text(6);
  r.filed_at = st.get_int(7);
  return r;
}

}  // namespace

bool filing_exists(db::Connection& c, std::string_view id) {
  // The statement selects a constant, so only whether a row comes back matters.
  auto st = c.cached("SELECT 1 FROM declaration_filings WHERE id = ?1");
  st.bind(1, id);
  return st.step();
}

void set_filing_file(db::Connection& c, std::string_view id, std::string_view path) {
  db::require_transaction(c, "set_filing_file");
  c.cached("UPDATE declaration_filings SET file_path = ?2 WHERE id = ?1").bind(1, id).bind(2, path).run();
}

// `figures` is kept apart from the row: FilingRow does not carry it, and a filing whose figures
// are null is listed like the others but passed over by latest_figures and latest_d300_carry.
void insert_filing(db::Connection& c, const FilingRow& r, const std::optional<std::string>& figures) {
  db::require_transaction(c, "insert_filing");
  c.cached(
       "INSERT INTO declaration_filings (id, company_id, kind, period, is_rectificative, file_path, anaf_status, "
       "filed_at, figures) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9)")
      .bind(1, r.id)
      .bind(2, r.company_id)
      .bind(3, r.kind)
      .bind(4, r.period)
      .bind(5, r.is_rectificative ? 1 : 0)
      .bind(6, r.file_path)
      .bind(7, r.anaf_status)
      .bind(8, r.filed_at)
      .bind(9, figures)
      .run();
}

std::optional<std::pair<std::string, std::int64_t>> latest_figures(db::Connection& c, std::string_view company_id,
                                                                   std::string_view kind, std::string_view from,
                                                                   std::string_view to) {
  // json_valid keeps out malformed text, on which SQLite's json_extract raises an error. Both
  // period ends must match exactly, so a quarter's figures never answer for one of its months.
  // Equal filing times are decided by the higher id.
  auto st = c.cached(
      "SELECT figures, filed_at FROM declaration_filings WHERE company_id = ?1 AND kind = ?2 AND figures IS NOT NULL "
      "AND json_valid(figures) AND json_extract(figures, '$.from') = ?3 AND json_extract(figures, '$.to') = ?4 "
      "ORDER BY filed_at DESC, id DESC LIMIT 1");
  st.bind(1, company_id).bind(2, kind).bind(3, from).bind(4, to);
  if (!st.step()) return std::nullopt;
  return std::make_pair(st.get_text(0), st.get_int(1));
}

std::optional<std::pair<std::int64_t, bool>> latest_d300_carry(db::Connection& c, std::string_view company_id,
                                                               std::string_view before) {
  // The latest return by the period it declares, then by when it was filed.
  auto st = c.cached(
      "SELECT json_extract(figures, '$.r42'), json_extract(figures, '$.solicitRamb') FROM declaration_filings "
      "WHERE company_id = ?1 AND kind = 'D300' AND figures IS NOT NULL AND json_valid(figures) "
      "AND json_type(figures, '$.r42') = 'integer' AND json_extract(figures, '$.to') < ?2 "
      "ORDER BY json_extract(figures, '$.to') DESC, filed_at DESC, id DESC LIMIT 1");
  // The dates compare as text, which is their calendar order in YYYY-MM-DD form, and the bound is
  // strict: with `before` 2025-04-01 a return ending 2025-03-31 counts, one ending 2025-04-01 does
  // not. A return whose r42 is not a JSON integer is passed over for an older one.
  st.bind(1, company_id).bind(2, before);
  if (!st.step()) return std::nullopt;
  // SQLite extracts a JSON true as 1, hence the comparison with zero.
  return std::make_pair(st.get_int(0), st.get_int(1) != 0);
}

std::vector<FilingRow> list_filings(db::Connection& c, std::string_view company_id) {
  auto st = c.cached(std::string("SELECT ") + kColumns +
                     " FROM declaration_filings WHERE company_id = ?1 ORDER BY filed_at DESC, id DESC");
  st.bind(1, company_id);
  std::vector<FilingRow> out;
  while (st.step()) out.push_back(read_row(st));
  return out;
}

std::vector<FilingRow> filings_of(db::Connection& c, std::string_view company_id, std::string_view kind,
                                  std::string_view period) {
  // Oldest first, the reverse of list_filings.
  auto st = c.cached(std::string("SELECT ") + kColumns +
                     " FROM declaration_filings WHERE company_id = ?1 AND kind = ?2 AND period = ?3 "
                     "ORDER BY filed_at, id");
  st.bind(1, company_id).bind(2, kind).bind(3, period);
  std::vector<FilingRow> out;
  while (st.step()) out.push_back(read_row(st));
  return out;
}

bool delete_filing(db::Connection& c, std::string_view id, std::string_view company_id) {
  db::require_transaction(c, "delete_filing");
  // The company is part of the condition, so an id belonging to another company deletes nothing
  // and answers false.
  return c.cached("DELETE FROM declaration_filings WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run() > 0;
}

}  // namespace tavorin::decl::store
