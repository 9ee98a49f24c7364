#pragma once
#include <optional>
#include <string>
#include <string_view>
#include <vector>
#include <cstdint>

#include "db/pool.h"

namespace tavorin::db {

// Writes one `audit_log` row: a new time-ordered id, the action, the entity it
// concerns, the company (NULL for global entries), an optional metadata text and
// the current time of the program's clock. Recording an action never fails it:
// a failed write is logged as the warning "Failed to write audit_log entry
// (non-fatal)" with the action, entity and error, and the call returns normally.
// Call it after the change it records has been committed.
void insert_audit_log(Pool& pool, std::string_view action, std::string_view entity_type,
                      std::string_view entity_id, const std::optional<std::string>& company_id,
                      const std::optional<std::string>& metadata);
// The same on a connection the caller already holds (no second connection from
// the pool while it keeps one).
void insert_audit_log(Connection& conn, std::string_view action, std::string_view entity_type,
                      std::string_view entity_id, const std::optional<std::string>& company_id,
                      const std::optional<std::string>& metadata);

// An entry of a company's activity log: a text that is not text reads as "",
// a time that is not an integer as 0.
struct ActivityEntry {
  std::string id, entity_id, metadata;
  std::int64_t created_at = 0;
  std::string action, entity_type;
};
// The newest `limit` entries of the company's invoice, company and
// recurring-template actions, with the background task runs of the whole
// installation.
std::vector<ActivityEntry> list_activity_entries(Pool& pool, std::string_view company_id, int limit);

}  // namespace tavorin::db
