#include "vat_rates/vat_rates_store.h"

#include "db/row.h"

namespace tavorin::vat_rates::store {

nlohmann::ordered_json list_json(db::Connection& c, bool active_only) {
  auto st = c.cached(
      "SELECT id, rate, label, active, sort_order, created_at FROM vat_rates "
      "WHERE (?1 = 0 OR active = 1) ORDER BY sort_order, CAST(rate AS REAL)");
  st.bind(1, active_only ? 1 : 0);
  auto out = nlohmann::ordered_json::array();
  while (st.step()) {
    db::NamedRow r(st);
    nlohmann::ordered_json o;
    o["id"] = r.opt_text("id").value_or("");
    o["rate"] = r.opt_text("rate").value_or("");
    o["label"] = r.opt_text("label").value_or("");
    o["active"] = r.opt_integer("active").value_or(0) != 0;
    o["sortOrder"] = r.opt_integer("sort_order").value_or(0);
    o["createdAt"] = r.opt_integer("created_at").value_or(0);
    out.push_back(std::move(o));
  }
  return out;
}

std::vector<std::string> active_rate_texts(db::Connection& c) {
  auto st = c.cached("SELECT rate FROM vat_rates WHERE active = 1");
  std::vector<std::string> out;
  while (st.step()) {
    if (st.column_type(0) == 3) out.push_back(st.get_text(0));  // TEXT only
  }
  return out;
}

}  // namespace tavorin::vat_rates::store
