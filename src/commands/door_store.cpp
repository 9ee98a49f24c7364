// The one read the door makes for a domain: the row its lookup names.
#include "commands/door.h"
#include "db/sqlite.h"

namespace tavorin::cmd::door {

std::optional<std::string> owner_by(db::Connection& c, std::string_view sql, std::string_view id) {
  auto st = c.cached(sql);
  st.bind(1, id);
  std::optional<std::string> owner;
  if (st.step()) owner = st.is_null(0) ? std::string() : st.get_text(0);
  st.reset();
  return owner;
}

}  // namespace tavorin::cmd::door
