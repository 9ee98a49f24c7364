/*
 * Decides which ledger accounts a product type, and then a single product, is booked on. A
 * company's row in account_mapping replaces the built-in accounts of the type, and
 * accounts_of_product combines that result with the product's own stock account. Setting or
 * resetting an override also moves products that still follow the type, so both run in a
 * transaction and compare the old mapping with the new one before changing it. The Pool forms
 * acquire a connection or open a transaction and hand over to the same logic.
 */
#include "products/account_mappings.h"

#include "companies/companies.h"
#include "db/row.h"
#include "products/products.h"
#include "db/sqlite.h"
#include "ledger/chart_reads.h"
#include "ledger/posting.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::db {

namespace {

// Has no trailing space, so the clauses appended to it begin with one.
constexpr const char* kMappingSelect =
    "SELECT id, company_id, product_type, stock_account, expense_account, income_account, uses_stock, "
    "retail_capable, updated_at FROM account_mapping";

EffectiveAccounts read_accounts(const NamedRow& r) {
  return {r.opt_text("stock_account"), r.opt_text("expense_account"), r.opt_text("income_account"),
          r.flag("uses_stock"), r.flag("retail_capable")};
}

// The comparison is exact, without trimming or case folding, so "Marfa" is not a known type.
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

// The accounts are written flat beside the type instead of nested under a key. The five account
// keys repeat those of EffectiveAccounts::to_json, so a renamed key has to change in both.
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

// A service has neither a stock nor an expense account, and the two material types have no income
// account. Those stay null here, and callers that need a definite account choose the fallback.
EffectiveAccounts default_accounts_for_type(std::string_view t) {
  if (t == "produs_finit") return {"345", "711", "701", true, false};
  if (t == "materie_prima") return {"301", "601", std::nullopt, true, false};
  if (t == "material_consumabil") return {"302", "602", std::nullopt, true, false};
  if (t == "serviciu") return {std::nullopt, std::nullopt, "704", false, false};
  return {"371", "607", "707", true, true};
}

// An override replaces the defaults as a whole and is not merged field by field: a row for "marfa"
// with a null income account yields no income account, not 707.
EffectiveAccounts find_account_mapping(Connection& c, std::string_view company_id, std::string_view product_type) {
  auto st = c.cached(std::string(kMappingSelect) + " WHERE company_id = ?1 AND product_type = ?2 LIMIT 1");
  st.bind(1, company_id).bind(2, product_type);
  if (!st.step()) return default_accounts_for_type(product_type);
  return read_accounts(NamedRow(st));
}

// Null and blank both count as unset. The result is never empty, so even the service defaults,
// which have no stock account, give 371.
std::string initial_stock_account(const EffectiveAccounts& a) {
  if (a.stock_account && !text::trim(*a.stock_account).empty()) return text::trim(*a.stock_account);
  return "371";
}

// The product's own stock account is settled first, because the choice of the expense account
// depends on it. Blank texts are treated as absent throughout, so a mapping that holds spaces acts
// like one that holds null.
ProductAccounts accounts_of_product(std::string_view product_type, std::string_view stored_stock_account,
                                    bool is_service, const EffectiveAccounts& type_accounts) {
  ProductAccounts p;
  p.product_type = std::string(product_type);
  p.is_service = is_service;
  // Both sides can switch stock off: a type that keeps none, or a product flagged as a service
  // within a type that does.
  p.uses_stock = type_accounts.uses_stock && !is_service;
  p.income_account = type_accounts.income_account;
  if (p.income_account && text::trim(*p.income_account).empty()) p.income_account.reset();
  const std::string own = text::trim(stored_stock_account);
  p.stock_account = own.empty() ? initial_stock_account(type_accounts) : own;
  const std::string type_stock =
      type_accounts.stock_account ? text::trim(*type_accounts.stock_account) : std::string();
  const std::string type_expense =
      type_accounts.expense_account ? text::trim(*type_accounts.expense_account) : std::string();
  // The type's expense account belongs to the type's stock account. A "marfa" product on 371 gets
  // 607 by default, but one moved to 345 no longer matches and gets the pair of 345, which is 711.
  // A type without a stock or expense account also takes the pair, so a default service that falls
  // back to 371 gets 607.
  p.expense_account = (p.stock_account == type_stock && !type_expense.empty())
                          ? type_expense
                          : ledger::stock_expense_account(p.stock_account);
  return p;
}

ProductAccounts product_accounts(Connection& c, std::string_view company_id, std::string_view product_id) {
  auto st = c.cached(
      "SELECT COALESCE(product_type, 'marfa'), COALESCE(stock_account, ''), COALESCE(is_service, 0) FROM products "
      "WHERE id = ?1 AND company_id = ?2");
  st.bind(1, product_id).bind(2, company_id);
  // This fallback uses the built-in accounts, so the company's own override for "marfa" has no
  // effect on a product that is not found.
  if (!st.step()) return accounts_of_product("marfa", "371", false, default_accounts_for_type("marfa"));
  const std::string type = st.get_text(0);
  const std::string stock = st.get_text(1);
  const bool service = st.get_int(2) != 0;
  // The values are already in locals, so this read can be ended before find_account_mapping runs
  // its own statement on the same connection.
  st.reset();
  return accounts_of_product(type, stock, service, find_account_mapping(c, company_id, type));
}

EffectiveAccounts find_account_mapping(Pool& pool, std::string_view company_id, std::string_view product_type) {
  auto c = pool.acquire();
  return find_account_mapping(*c, company_id, product_type);
}

// The overrides are read in an inner block, so the statement and the connection handle are gone
// before the merge. Going through kProductTypes, not the rows, fixes the order and gives a type
// without an override its defaults; a row with any other type is left out.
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

namespace {

// Products of the type that still hold the type's stock account and have no
// stock row yet take its new one; a product with stock rows keeps the
// account its books already hold (its stock card changes it, re-booking them).
void follow_type_stock_account(Connection& c, std::string_view company_id, std::string_view product_type,
                               const EffectiveAccounts& before, const EffectiveAccounts& after) {
  // Comparing the effective accounts makes null, blank and 371 equal, so replacing a null stock
  // account with 371 touches no product.
  const std::string from = initial_stock_account(before), to = initial_stock_account(after);
  if (from == to) return;
  // With a change from 371 to 345, a product on 371 or with a blank account and no stock rows
  // moves to 345. One on 302 was given its own account and stays, as does any product with a row
  // in stock_ledger.
  c.prepare(
       "UPDATE products SET stock_account = ?4 WHERE company_id = ?1 AND product_type = ?2 AND "
       "TRIM(COALESCE(stock_account, '')) IN (?3, '') AND "
       "NOT EXISTS (SELECT 1 FROM stock_ledger s WHERE s.product_id = products.id)")
      .bind(1, company_id)
      .bind(2, product_type)
      .bind(3, from)
      .bind(4, to)
      .run();
}

}  // namespace

// All checks come before the first write. The update of the products and the mapping itself must
// take effect together, hence the required transaction: one without the other would leave products
// on an account their type no longer names.
AccountMappingView set_account_mapping(Connection& c, std::string_view company_id, const std::string& product_type,
                                       const SetAccountMappingInput& in) {
  require_transaction(c, "set_account_mapping");
  if (!known_type(product_type))
    throw AppError::validation("Tip produs invalid: " + product_type +
                               ". Valori permise: marfa, produs_finit, materie_prima, material_consumabil, serviciu");
  load_company(c, company_id);  // an unknown company is not found, not a failed write
  // Postings book on what the mapping names: only accounts of the chart.
  for (const auto& [account, label] : {std::pair{&in.stock_account, "contul de stoc"},
                                       std::pair{&in.expense_account, "contul de cheltuieli"},
                                       std::pair{&in.income_account, "contul de venituri"}}) {
    // Null is accepted and means that the type has no such account; a blank text is refused, so
    // the two cannot be confused in the stored row.
    if (!*account) continue;
    if (text::trim(**account).empty())
      throw AppError::validation("Tipul „" + product_type + "”: " + label + " nu poate fi gol (lăsați-l nesetat).");
    if (!ledger::account_in_chart(c, company_id, **account))
      throw AppError::validation("Tipul „" + product_type + "”: " + label + " " + **account +
                                 " nu există în planul de conturi al companiei.");
  }
  // The old mapping has to be read before the row below is written. Afterwards both sides would be
  // equal and no product would follow the change.
  const EffectiveAccounts before = find_account_mapping(c, company_id, product_type);
  follow_type_stock_account(c, company_id, product_type, before,
                            {in.stock_account, in.expense_account, in.income_account, in.uses_stock,
                             in.retail_capable});
  // The new id and the company and type are used on a first insert. On conflict the SET list
  // leaves the id out, so the existing row keeps its own while the accounts, flags and time are
  // replaced.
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
  // The answer is marked as an override even when the values equal the defaults, because a stored
  // row is what counts.
  return {product_type, true, {in.stock_account, in.expense_account, in.income_account, in.uses_stock, in.retail_capable}};
}

AccountMappingView set_account_mapping(Pool& pool, std::string_view company_id, const std::string& product_type,
                                       const SetAccountMappingInput& in) {
  return with_transaction(pool, [&](Connection& c) { return set_account_mapping(c, company_id, product_type, in); });
}

// Products follow back before the row is deleted, while the override can still be read: if "marfa"
// was set to 345, its products on 345 without stock rows return to 371. Without an override the
// old and new accounts are equal and no product changes. An unknown type is not refused: it skips
// that step and is answered with the defaults of "marfa" under the name given.
AccountMappingView reset_account_mapping(Connection& c, std::string_view company_id, const std::string& product_type) {
  require_transaction(c, "reset_account_mapping");
  if (known_type(product_type))
    follow_type_stock_account(c, company_id, product_type, find_account_mapping(c, company_id, product_type),
                              default_accounts_for_type(product_type));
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
