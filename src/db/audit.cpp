/*
 * Appends entries to the audit_log table and reads back the part of them that forms one company's
 * activity list. Both insert overloads go through the same SQL statement and turn its exceptions
 * into a log warning, so the caller's own work goes on when an entry is lost. The listing has no
 * such guard: a database error there reaches the caller.
 */
#include "db/audit.h"
#include "db/row.h"

#include <exception>

#include "support/log.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::db {

namespace {

constexpr std::string_view kLogTarget = "rovendra_desktop_lib::db::audit";

void write(Connection& conn, std::string_view action, std::string_view entity_type, std::string_view entity_id,
           const std::optional<std::string>& company_id, const std::optional<std::string>& metadata) {
  // The time comes from the program's clock rather than unixepoch(), so the
  // entry agrees with every other timestamp the program writes.
  conn.prepare(
          "INSERT INTO audit_log (id, action, entity_type, entity_id, company_id, metadata, created_at) "
          "VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7)")
      .bind(1, new_id())
      .bind(2, action)
      .bind(3, entity_type)
      .bind(4, entity_id)
      .bind(5, company_id)
      .bind(6, metadata)
      .bind(7, now_unix())
      .run();
}

// The warning names the action and the entity but leaves out the company and the metadata, so a
// lost entry cannot be rebuilt from the log alone.
void warn(std::string_view action, std::string_view entity_type, std::string_view entity_id,
          const std::string& error) {
  log::warn(kLogTarget, "Failed to write audit_log entry (non-fatal)",
            {{"action", std::string(action)},
             {"entity_type", std::string(entity_type)},
             {"entity_id", std::string(entity_id)},
             {"error", error}});
}

}  // namespace

void insert_audit_log(Connection& conn, std::string_view action, std::string_view entity_type,
                      std::string_view entity_id, const std::optional<std::string>& company_id,
                      const std::optional<std::string>& metadata) {
  try {
    write(conn, action, entity_type, entity_id, company_id, metadata);
  } catch (const std::exception& e) {
    warn(action, entity_type, entity_id, e.what());
  }
}

void insert_audit_log(Pool& pool, std::string_view action, std::string_view entity_type,
                      std::string_view entity_id, const std::optional<std::string>& company_id,
                      const std::optional<std::string>& metadata) {
  try {
    // Acquired inside the try, so failing to get a connection is logged like a failed insert
    // instead of reaching the caller.
    auto c = pool.acquire();
    write(*c, action, entity_type, entity_id, company_id, metadata);
  } catch (const std::exception& e) {
    warn(action, entity_type, entity_id, e.what());
  }
}

namespace {

// Background runs are matched by action alone, whatever their company. For the other actions a
// NULL company_id never equals ?1, so their global entries stay out. An action missing from this
// list is stored but not shown.
constexpr const char* kActivityFilter =
    "action IN ( 'background_task_run', 'invoice_created', 'invoice_updated', 'invoice_deleted', "
    "'invoice_stornoed', 'invoice_duplicated', 'invoice_submitted_anaf', 'company_created', 'company_updated', "
    "'recurring_updated' ) AND (company_id = ?1 OR action = 'background_task_run')";


}  // namespace

std::vector<ActivityEntry> list_activity_entries(Pool& pool, std::string_view company_id, int limit) {
  auto c = pool.acquire();
  // The limit is an int, so joining it into the SQL can add nothing but a number. SQLite takes a
  // negative LIMIT as no limit, and 0 gives an empty list.
  auto st = c->prepare(std::string("SELECT id, entity_id, metadata, created_at, action, entity_type FROM audit_log WHERE ") +
                       kActivityFilter + " ORDER BY created_at DESC LIMIT " + std::to_string(limit));
  st.bind(1, company_id);
  std::vector<ActivityEntry> out;
  while (st.step()) {
    ActivityEntry e;
    e.id = text_or_empty(st, 0);
    e.entity_id = text_or_empty(st, 1);
    e.metadata = text_or_empty(st, 2);
    e.created_at = st.column_type(3) == SQLITE_INTEGER ? st.get_int(3) : 0;
    e.action = text_or_empty(st, 4);
    e.entity_type = text_or_empty(st, 5);
    out.push_back(std::move(e));
  }
  return out;
}

}  // namespace tavorin::db
