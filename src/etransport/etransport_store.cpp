/*
 * Keeps the declaration rows and guards their path from state to state. insert_started creates a
 * row, and each later write names in its WHERE clause the states it may start from, so a change
 * that comes too late matches no row instead of overwriting a newer state. Writes insist on an
 * open transaction; reads do not. Reads that return rows share kColumns and read_row.
 */
#include "etransport/etransport_store.h"

#include "db/row.h"

namespace tavorin::etransport::store {

namespace {

// Shared by the SELECTs whose rows go to read_row, which looks columns up by name. A new column
// has to be added both here and there.
constexpr const char* kColumns =
    "id, company_id, uit, index_incarcare, cod_tip_operatiune, partner_name, vehicle, test_mode, submitted_at, "
    "expires_at, created_at, state, ref_declarant, xml_sha256, data_transport, anaf_errors, status_checked_at";

// The optional readers serve columns that can be NULL, such as `uit` before an acceptance.
// `index_incarcare` starts as an empty text instead and is read as plain text.
DeclarationRow read_row(const db::Statement& st) {
  const db::NamedRow row(st);
  DeclarationRow r;
  r.id = row.text("id");
  r.company_id = row.text("company_id");
  r.uit = row.opt_text("uit");
  r.index_incarcare = row.text("index_incarcare");
  r.cod_tip_operatiune = row.text("cod_tip_operatiune");
  r.partner_name = row.text("partner_name");
  r.vehicle = row.text("vehicle");
  r.test_mode = row.flag("test_mode");
  r.submitted_at = row.opt_integer("submitted_at");
  r.expires_at = row.opt_integer("expires_at");
  r.created_at = row.integer("created_at");
  r.state = row.text("state");
  r.ref_declarant = row.text("ref_declarant");
  r.xml_sha256 = row.text("xml_sha256");
  r.data_transport = row.text("data_transport");
  r.anaf_errors = row.opt_text("anaf_errors");
  r.status_checked_at = row.opt_integer("status_checked_at");
  return r;
}

std::vector<DeclarationRow> read_all(db::Statement& st) {
  std::vector<DeclarationRow> out;
  while (st.step()) out.push_back(read_row(st));
  return out;
}

}  // namespace

// A row in flight has no `submitted_at`, so its mark stands in. A row marked at 100 and submitted
// at 500 comes before one marked at 300 and still in flight. Without the fallback, rows in flight
// would sort on NULL and could fall outside the limit.
std::vector<DeclarationRow> list_recent(db::Connection& c, std::string_view company_id, int limit) {
  auto st = c.cached(std::string("SELECT ") + kColumns +
                     " FROM etransport_declarations WHERE company_id = ?1 "
                     "ORDER BY COALESCE(submitted_at, created_at) DESC LIMIT ?2");
  st.bind(1, company_id).bind(2, limit);
  return read_all(st);
}

// The id settles the order of rows with the same mark, so repeated passes see them in the same
// sequence.
std::vector<DeclarationRow> list_in_state(db::Connection& c, std::string_view company_id, std::string_view state) {
  auto st = c.cached(std::string("SELECT ") + kColumns +
                     " FROM etransport_declarations WHERE company_id = ?1 AND state = ?2 ORDER BY created_at, id");
  st.bind(1, company_id).bind(2, state);
  return read_all(st);
}

// Looks by id alone, with no company filter.
std::optional<DeclarationRow> find(db::Connection& c, std::string_view id) {
  auto st = c.cached(std::string("SELECT ") + kColumns + " FROM etransport_declarations WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) return std::nullopt;
  return read_row(st);
}

// Run this in the same transaction as insert_started; otherwise two submissions could both find no
// twin and both send. Rows in flight block whatever their age, REJECTED rows never do, and test
// and production rows do not block each other.
std::optional<DeclarationRow> find_twin(db::Connection& c, std::string_view company_id, std::string_view xml_sha256,
                                        bool test_mode, std::int64_t now) {
  // The expiry test is strict: at `now` 1000 an accepted row expiring at 1000 no longer blocks,
  // one expiring at 1001 does. A missing expiry counts as 0, thus as expired. The state test in
  // ORDER BY yields 1 or 0, so descending order puts a row in flight first.
  auto st = c.cached(std::string("SELECT ") + kColumns +
                     " FROM etransport_declarations WHERE company_id = ?1 AND xml_sha256 = ?2 AND test_mode = ?3 "
                     "AND (state IN ('UPLOAD_STARTED', 'UNCONFIRMED') "
                     "OR (state IN ('SUBMITTED', 'VALID') AND COALESCE(expires_at, 0) > ?4)) "
                     "ORDER BY state IN ('UPLOAD_STARTED', 'UNCONFIRMED') DESC, created_at DESC LIMIT 1");
  st.bind(1, company_id).bind(2, xml_sha256).bind(3, test_mode ? 1 : 0).bind(4, now);
  if (!st.step()) return std::nullopt;
  return read_row(st);
}

// Rows in flight hold an empty index, so an empty `index` would match them. Test and production
// rows are searched together.
bool index_known(db::Connection& c, std::string_view company_id, std::string_view index) {
  auto st = c.cached("SELECT 1 FROM etransport_declarations WHERE company_id = ?1 AND index_incarcare = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, index);
  return st.step();
}

// The state, code, index, submission time and expiry in `r` are ignored: the statement writes its
// own starting values. The caller supplies the id and the mark.
void insert_started(db::Connection& c, const DeclarationRow& r) {
  db::require_transaction(c, "etransport::store::insert_started");
  auto st = c.cached(
      "INSERT INTO etransport_declarations (id, company_id, uit, index_incarcare, cod_tip_operatiune, partner_name, "
      "vehicle, test_mode, submitted_at, expires_at, created_at, state, ref_declarant, xml_sha256, data_transport) "
      "VALUES (?1, ?2, NULL, '', ?3, ?4, ?5, ?6, NULL, NULL, ?7, 'UPLOAD_STARTED', ?8, ?9, ?10)");
  st.bind(1, r.id)
      .bind(2, r.company_id)
      .bind(3, r.cod_tip_operatiune)
      .bind(4, r.partner_name)
      .bind(5, r.vehicle)
      .bind(6, r.test_mode ? 1 : 0)
      .bind(7, r.created_at)
      .bind(8, r.ref_declarant)
      .bind(9, r.xml_sha256)
      .bind(10, r.data_transport);
  st.run();
}

// UNCONFIRMED is accepted as well, because the status pass adopts such rows once the authority's
// list shows them. `uit` may be empty and is then stored as NULL. The expiry written here is what
// find_twin later compares with the clock.
int mark_submitted(db::Connection& c, std::string_view id, const std::optional<std::string>& uit,
                   std::string_view index, std::int64_t submitted_at, std::int64_t expires_at) {
  db::require_transaction(c, "etransport::store::mark_submitted");
  auto st = c.cached(
      "UPDATE etransport_declarations SET state = 'SUBMITTED', uit = ?2, index_incarcare = ?3, submitted_at = ?4, "
      "expires_at = ?5 WHERE id = ?1 AND state IN ('UPLOAD_STARTED', 'UNCONFIRMED')");
  st.bind(1, id).bind(2, uit).bind(3, index).bind(4, submitted_at).bind(5, expires_at);
  return static_cast<int>(st.run());
}

// A row already SUBMITTED is not set back. `created_at` stays, so the wait before a release still
// counts from the upload's mark.
int mark_unconfirmed(db::Connection& c, std::string_view id) {
  db::require_transaction(c, "etransport::store::mark_unconfirmed");
  auto st = c.cached(
      "UPDATE etransport_declarations SET state = 'UNCONFIRMED' WHERE id = ?1 AND state = 'UPLOAD_STARTED'");
  st.bind(1, id);
  return static_cast<int>(st.run());
}

// The state condition keeps an accepted row from being deleted. Once the row is gone, find_twin no
// longer sees it and the same document may be sent again.
int remove_unfiled(db::Connection& c, std::string_view id) {
  db::require_transaction(c, "etransport::store::remove_unfiled");
  auto st = c.cached(
      "DELETE FROM etransport_declarations WHERE id = ?1 AND state IN ('UPLOAD_STARTED', 'UNCONFIRMED')");
  st.bind(1, id);
  return static_cast<int>(st.run());
}

// `state` is stored as given, so pass only kValid or kRejected. The first verdict stands: a second
// call finds no SUBMITTED row. Absent `errors` write NULL.
int set_verdict(db::Connection& c, std::string_view id, std::string_view state,
                const std::optional<std::string>& errors, std::int64_t checked_at) {
  db::require_transaction(c, "etransport::store::set_verdict");
  auto st = c.cached(
      "UPDATE etransport_declarations SET state = ?2, anaf_errors = ?3, status_checked_at = ?4 "
      "WHERE id = ?1 AND state = 'SUBMITTED'");
  st.bind(1, id).bind(2, state).bind(3, errors).bind(4, checked_at);
  return static_cast<int>(st.run());
}

// Moves only the time of the last question, from which the spacing of the next one is counted. A
// row that has its verdict keeps the time of that verdict.
int touch_checked(db::Connection& c, std::string_view id, std::int64_t checked_at) {
  db::require_transaction(c, "etransport::store::touch_checked");
  auto st = c.cached(
      "UPDATE etransport_declarations SET status_checked_at = ?2 WHERE id = ?1 AND state = 'SUBMITTED'");
  st.bind(1, id).bind(2, checked_at);
  return static_cast<int>(st.run());
}

}  // namespace tavorin::etransport::store
