#include "reports/books_version.h"

namespace tavorin::reports {

std::int64_t books_version(db::Connection& c) {
  auto st = c.prepare("PRAGMA data_version");
  st.step();
  return st.get_int(0);
}

}  // namespace tavorin::reports
