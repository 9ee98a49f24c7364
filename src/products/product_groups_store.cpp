/*
 * Keeps a company's product groups in the product_groups table. Reads share one select and one
 * decoder that looks columns up by name. Creating and deleting need an open transaction: the Pool
 * overloads open one and hand over to the Connection overloads, which code already inside a
 * transaction calls directly.
 */
#include "products/product_groups.h"

#include "db/row.h"
#include "db/sqlite.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::db {

namespace {

// read_group asks for these columns by name, so a field added to ProductGroup has to be added here
// as well as there.
constexpr const char* kGroupSelect = "SELECT id, company_id, name, created_at FROM product_groups";

ProductGroup read_group(const NamedRow& r) {
  return {r.text("id"), r.text("company_id"), r.text("name"), r.integer("created_at")};
}

}  // namespace

Json ProductGroup::to_json() const {
  Json j = Json::object();
  j["id"] = id;
  j["companyId"] = company_id;
  j["name"] = name;
  j["createdAt"] = created_at;
  return j;
}

std::vector<ProductGroup> list_product_groups(Pool& pool, std::string_view company_id) {
  auto c = pool.acquire();
  auto st = c->prepare(std::string(kGroupSelect) + " WHERE company_id = ?1 ORDER BY name");
  st.bind(1, company_id);
  std::vector<ProductGroup> out;
  NamedRow row(st);
  while (st.step()) out.push_back(read_group(row));
  return out;
}

ProductGroup create_product_group(Connection& conn, std::string_view company_id, const std::string& name) {
  require_transaction(conn, "create_product_group");
  Connection* c = &conn;
  const std::string id = new_id();
  c->prepare("INSERT INTO product_groups (id, company_id, name, created_at) VALUES (?1, ?2, ?3, ?4)")
      .bind(1, id)
      .bind(2, company_id)
      .bind(3, name)
      .bind(4, now_unix())
      .run();
  // The new row is read back on the same connection, inside the still open transaction, so the
  // answer holds what the table stored and not the arguments.
  auto st = c->prepare(std::string(kGroupSelect) + " WHERE id = ?1");
  st.bind(1, id);
  if (!st.step()) throw Error("product group " + id + " missing after its insert");
  return read_group(NamedRow(st));
}

ProductGroup create_product_group(Pool& pool, std::string_view company_id, const std::string& name) {
  return with_transaction(pool, [&](Connection& c) { return create_product_group(c, company_id, name); });
}

void delete_product_group(Connection& c, std::string_view id, std::string_view company_id) {
  require_transaction(c, "delete_product_group");
  const int n =
      c.prepare("DELETE FROM product_groups WHERE id = ?1 AND company_id = ?2").bind(1, id).bind(2, company_id).run();
  // No row deleted means the id is unknown or belongs to another company; both get the same
  // answer.
  if (n == 0) throw AppError::not_found();
}

void delete_product_group(Pool& pool, std::string_view id, std::string_view company_id) {
  with_transaction(pool, [&](Connection& c) { delete_product_group(c, id, company_id); });
}

}  // namespace tavorin::db
