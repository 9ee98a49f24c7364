#include "commands/door_store.h"

#include "db/sqlite.h"

namespace tavorin::cmd::door {

std::optional<std::string> stored_owner(db::Connection& c, const std::string& table, const std::string& company_column,
                                        std::string_view id) {
  // The table and column names come from the domains' own registrations,
  // never from a call.
  const std::string column = company_column.empty() ? "id" : company_column;
  auto st = c.cached("SELECT " + column + " FROM " + table + " WHERE id = ?1");
  st.bind(1, id);
  std::optional<std::string> owner;
  if (st.step()) owner = st.is_null(0) ? std::string() : st.get_text(0);
  st.reset();
  return owner;
}

}  // namespace tavorin::cmd::door
