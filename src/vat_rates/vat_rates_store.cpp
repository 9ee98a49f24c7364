/*
 * Reads and writes the vat_rates table for two kinds of caller. The store functions carry whole
 * rows: queries go through one row reader and on to JSON, and the writes expect the caller's
 * transaction, which they neither open nor commit. The catalogue readers at the end return only
 * rate texts, with the active flag where asked, and skip a rate that is not stored as text.
 */
#include "vat_rates/vat_rates_store.h"

#include "db/row.h"
#include "vat_rates/vat_rates.h"

namespace tavorin::vat_rates::store {

namespace {

// Reads columns by name, so each query passing rows here must select all six. A NULL becomes an
// empty text or 0, and a NULL `active` reads as inactive.
VatRateRow read_row(const db::Statement& st) {
  db::NamedRow r(st);
  VatRateRow v;
  v.id = r.opt_text("id").value_or("");
  v.rate = r.opt_text("rate").value_or("");
  v.label = r.opt_text("label").value_or("");
  v.active = r.opt_integer("active").value_or(0) != 0;
  v.sort_order = r.opt_integer("sort_order").value_or(0);
  v.created_at = r.opt_integer("created_at").value_or(0);
  return v;
}

}  // namespace

// An ordered_json keeps insertion order, so the assignments below fix the order of the keys in the
// output.
nlohmann::ordered_json row_json(const VatRateRow& v) {
  nlohmann::ordered_json o;
  o["id"] = v.id;
  o["rate"] = v.rate;
  o["label"] = v.label;
  o["active"] = v.active;
  o["sortOrder"] = v.sort_order;
  o["createdAt"] = v.created_at;
  return o;
}

nlohmann::ordered_json list_json(db::Connection& c, bool active_only) {
  // With ?1 = 0 the filter lets every row through; with 1 only active rows remain. The cast
  // compares equal sort orders as numbers: "9" comes before "11", which text order would reverse.
  auto st = c.cached(
      "SELECT id, rate, label, active, sort_order, created_at FROM vat_rates "
      "WHERE (?1 = 0 OR active = 1) ORDER BY sort_order, CAST(rate AS REAL)");
  st.bind(1, active_only ? 1 : 0);
  // Made an array up front, so an empty table gives [] and not null.
  auto out = nlohmann::ordered_json::array();
  while (st.step()) out.push_back(row_json(read_row(st)));
  return out;
}

std::optional<VatRateRow> load(db::Connection& c, std::string_view id) {
  auto st = c.cached("SELECT id, rate, label, active, sort_order, created_at FROM vat_rates WHERE id = ?1");
  st.bind(1, id);
  return db::first_row(st, read_row);
}

void insert(db::Connection& c, const VatRateRow& v) {
  db::require_transaction(c, "insert");
  c.cached(
       "INSERT INTO vat_rates (id, rate, label, active, sort_order, created_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6)")
      .bind(1, v.id)
      .bind(2, v.rate)
      .bind(3, v.label)
      .bind(4, v.active ? 1 : 0)
      .bind(5, v.sort_order)
      .bind(6, v.created_at)
      .run();
}

// The id picks the row and `created_at` is left out, so a value changed in `v.created_at` is not
// saved. An unknown id changes no row and gives 0.
int update(db::Connection& c, const VatRateRow& v) {
  db::require_transaction(c, "update");
  return c.cached("UPDATE vat_rates SET rate = ?2, label = ?3, active = ?4, sort_order = ?5 WHERE id = ?1")
      .bind(1, v.id)
      .bind(2, v.rate)
      .bind(3, v.label)
      .bind(4, v.active ? 1 : 0)
      .bind(5, v.sort_order)
      .run();
}

int set_active(db::Connection& c, std::string_view id, bool active) {
  db::require_transaction(c, "set_active");
  return c.cached("UPDATE vat_rates SET active = ?2 WHERE id = ?1").bind(1, id).bind(2, active ? 1 : 0).run();
}

int remove(db::Connection& c, std::string_view id) {
  db::require_transaction(c, "remove");
  return c.cached("DELETE FROM vat_rates WHERE id = ?1").bind(1, id).run();
}

}  // namespace tavorin::vat_rates::store

namespace tavorin::vat_rates {

std::vector<CatalogueRate> catalogue_rates(db::Connection& c) {
  // Equal sort orders fall back to rowid here, not to the numeric rate as in the JSON list, so the
  // two orders can differ.
  auto st = c.prepare("SELECT rate, active FROM vat_rates ORDER BY sort_order, rowid");
  std::vector<CatalogueRate> out;
  while (st.step()) {
    if (st.column_type(0) != SQLITE_TEXT) continue;
    // The NULL test comes first, so a missing flag counts as inactive; otherwise only exactly 1 is
    // active.
    out.push_back({st.get_text(0), !st.is_null(1) && st.get_int(1) == 1});
  }
  return out;
}

std::vector<std::string> active_rate_texts(db::Connection& c) {
  // No ORDER BY: callers must not rely on the order of these texts.
  auto st = c.cached("SELECT rate FROM vat_rates WHERE active = 1");
  std::vector<std::string> out;
  while (st.step()) {
    if (st.column_type(0) == SQLITE_TEXT) out.push_back(st.get_text(0));
  }
  return out;
}

}  // namespace tavorin::vat_rates
