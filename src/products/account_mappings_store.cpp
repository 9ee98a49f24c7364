#include "products/account_mappings.h"

#include "db/row.h"
#include "products/products.h"
#include "db/sqlite.h"
#include "support/clock.h"
#include "support/ids.h"

namespace tavorin::db {

namespace {

constexpr const char* kMappingSelect =
    "SELECT id, company_id, product_type, stock_account, expense_account, income_account, uses_stock, "
    "retail_capable, updated_at FROM account_mapping";

EffectiveAccounts read_accounts(const NamedRow& r) {
  return {r.opt_text("stock_account"), r.opt_text("expense_account"), r.opt_text("income_account"),
          r.flag("uses_stock"), r.flag("retail_capable")};
}

bool known_type(std::string_view t) {
  for (const char* k : kProductTypes)
    if (t == k) return true;
  return false;
}

}  // namespace

Json EffectiveAccounts::to_json() const {
  Json j = Json::object();
  j["stockAccount"] = json_or_null(stock_account);
  j["expenseAccount"] = json_or_null(expense_account);
  j["incomeAccount"] = json_or_null(income_account);
  j["usesStock"] = uses_stock;
  j["retailCapable"] = retail_capable;
  return j;
}

Json AccountMappingView::to_json() const {
  Json j = Json::object();
  j["productType"] = product_type;
  j["isOverride"] = is_override;
  j["stockAccount"] = json_or_null(accounts.stock_account);
  j["expenseAccount"] = json_or_null(accounts.expense_account);
  j["incomeAccount"] = json_or_null(accounts.income_account);
  j["usesStock"] = accounts.uses_stock;
  j["retailCapable"] = accounts.retail_capable;
  return j;
}

SetAccountMappingInput SetAccountMappingInput::decode(const Json& v) {
  args::expect_object(v, "SetAccountMappingInput");
  SetAccountMappingInput in;
  in.stock_account = args::field<std::optional<std::string>>(v, "stockAccount");
  in.expense_account = args::field<std::optional<std::string>>(v, "expenseAccount");
  in.income_account = args::field<std::optional<std::string>>(v, "incomeAccount");
  in.uses_stock = args::field<bool>(v, "usesStock");
  in.retail_capable = args::field<bool>(v, "retailCapable");
  return in;
}

EffectiveAccounts default_accounts_for_type(std::string_view t) {
  if (t == "produs_finit") return {"345", "711", "701", true, false};
  if (t == "materie_prima") return {"301", "601", std::nullopt, true, false};
  if (t == "material_consumabil") return {"302", "602", std::nullopt, true, false};
  if (t == "serviciu") return {std::nullopt, std::nullopt, "704", false, false};
  return {"371", "607", "707", true, true};
}

EffectiveAccounts find_account_mapping(Connection& c, std::string_view company_id, std::string_view product_type) {
  auto st = c.cached(std::string(kMappingSelect) + " WHERE company_id = ?1 AND product_type = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, product_type);
  if (!st.step()) return default_accounts_for_type(product_type);
  return read_accounts(NamedRow(st));
}

EffectiveAccounts find_account_mapping(Pool& pool, std::string_view company_id, std::string_view product_type) {
  auto c = pool.acquire();
  return find_account_mapping(*c, company_id, product_type);
}

std::vector<AccountMappingView> list_account_mappings(Pool& pool, std::string_view company_id) {
  struct Row {
    std::string type;
    EffectiveAccounts accounts;
  };
  std::vector<Row> rows;
  {
    auto c = pool.acquire();
    auto st = c->prepare(std::string(kMappingSelect) + " WHERE company_id = ?1");
    st.bind(1, company_id);
    NamedRow row(st);
    while (st.step()) rows.push_back({row.text("product_type"), read_accounts(row)});
  }
  std::vector<AccountMappingView> out;
  for (const char* type : kProductTypes) {
    AccountMappingView v{type, false, default_accounts_for_type(type)};
    for (const auto& r : rows)
      if (r.type == type) {
        v.is_override = true;
        v.accounts = r.accounts;
        break;
      }
    out.push_back(std::move(v));
  }
  return out;
}

AccountMappingView set_account_mapping(Connection& c, std::string_view company_id, const std::string& product_type,
                                       const SetAccountMappingInput& in) {
  require_transaction(c, "set_account_mapping");
  if (!known_type(product_type))
    throw AppError::validation("Tip produs invalid: " + product_type +
                               ". Valori permise: marfa, produs_finit, materie_prima, material_consumabil, serviciu");
  c.prepare(
       "INSERT INTO account_mapping (id, company_id, product_type, stock_account, expense_account, income_account, "
       "uses_stock, retail_capable, updated_at) VALUES (?1, ?2, ?3, ?4, ?5, ?6, ?7, ?8, ?9) "
       "ON CONFLICT(company_id, product_type) DO UPDATE SET stock_account = excluded.stock_account, "
       "expense_account = excluded.expense_account, income_account = excluded.income_account, "
       "uses_stock = excluded.uses_stock, retail_capable = excluded.retail_capable, updated_at = excluded.updated_at")
      .bind(1, new_id())
      .bind(2, company_id)
      .bind(3, product_type)
      .bind(4, in.stock_account)
      .bind(5, in.expense_account)
      .bind(6, in.income_account)
      .bind(7, static_cast<std::int64_t>(in.uses_stock))
      .bind(8, static_cast<std::int64_t>(in.retail_capable))
      .bind(9, now_unix())
      .run();
  return {product_type, true, {in.stock_account, in.expense_account, in.income_account, in.uses_stock, in.retail_capable}};
}

AccountMappingView set_account_mapping(Pool& pool, std::string_view company_id, const std::string& product_type,
                                       const SetAccountMappingInput& in) {
  return with_transaction(pool, [&](Connection& c) { return set_account_mapping(c, company_id, product_type, in); });
}

AccountMappingView reset_account_mapping(Connection& c, std::string_view company_id, const std::string& product_type) {
  require_transaction(c, "reset_account_mapping");
  c.prepare("DELETE FROM account_mapping WHERE company_id = ?1 AND product_type = ?2")
      .bind(1, company_id)
      .bind(2, product_type)
      .run();
  return {product_type, false, default_accounts_for_type(product_type)};
}

AccountMappingView reset_account_mapping(Pool& pool, std::string_view company_id, const std::string& product_type) {
  return with_transaction(pool, [&](Connection& c) { return reset_account_mapping(c, company_id, product_type); });
}

}  // namespace tavorin::db
