// A sales invoice's goods: what it still holds in stock, their discharge in
// one step, and the company's choice to discharge at validation.
#include "commands/families.h"
#include "db/audit.h"
#include "stock/invoice_discharge.h"
#include "stock/stock_write.h"

namespace tavorin::cmd {

namespace {

// Shared by the read and the discharge, so the page gets one shape from both. The top gestiuneId
// is null when no location was asked for, while each line still names the location found for it.
Json invoice_stock_json(const stock::InvoiceStock& s) {
  Json j = Json::object();
  j["state"] = s.state;
  j["gestiuneId"] = s.gestiune_id.empty() ? Json(nullptr) : Json(s.gestiune_id);
  Json lines = Json::array();
  for (const auto& l : s.lines) {
    Json x = Json::object();
    x["position"] = l.position;
    x["productId"] = l.product_id;
    x["name"] = l.name;
    x["unit"] = l.unit;
    x["quantity"] = stock::qty_text(l.quantity);
    x["gestiuneId"] = l.gestiune_id;
    x["onHand"] = stock::qty_text(l.on_hand);
    lines.push_back(std::move(x));
  }
  j["lines"] = std::move(lines);
  Json rows = Json::array();
  for (const auto& r : s.rows) {
    Json x = Json::object();
    x["id"] = r.id;
    x["productId"] = r.product_id;
    x["gestiuneId"] = r.gestiune_id;
    x["entryDate"] = r.entry_date;
    x["direction"] = r.receipt ? "IN" : "OUT";
    x["qty"] = r.qty;
    x["unitCost"] = r.unit_cost;
    x["value"] = r.value;
    rows.push_back(std::move(x));
  }
  j["rows"] = std::move(rows);
  return j;
}

Json get_invoice_stock(Ctx&, AppState& state, std::string company_id, std::string invoice_id,
                       std::optional<std::string> gestiune_id) {
  auto c = state.pool->acquire();
  return invoice_stock_json(stock::invoice_stock(*c, company_id, invoice_id, gestiune_id));
}

// The discharge commits in its own transaction before the audit entry is written. A refusal throws
// out of the first call, so it leaves no entry behind.
Json discharge_invoice_stock(Ctx&, AppState& state, std::string company_id, std::string invoice_id,
                             std::optional<std::string> gestiune_id) {
  const auto warning = stock::discharge_invoice(*state.pool, company_id, invoice_id, gestiune_id);
  db::insert_audit_log(*state.pool, "invoice_stock_discharged", "invoice", invoice_id, company_id, std::nullopt);
  // Acquired only now, so no connection is held while the two calls above use the pool. The state
  // is read again after the commit and without the asked location: each line then shows the
  // location found for it now, and the rows tell where the goods really left from.
  auto c = state.pool->acquire();
  Json out = invoice_stock_json(stock::invoice_stock(*c, company_id, invoice_id));
  // Null when no quantity went below zero. A text here does not mean failure, as the goods have
  // left all the same.
  out["warning"] = warning ? Json(*warning) : Json(nullptr);
  return out;
}

Json get_stock_settings(Ctx&, AppState& state, std::string company_id) {
  auto c = state.pool->acquire();
  Json j = Json::object();
  j["dischargeAtValidation"] = stock::discharges_at_validation(*c, company_id);
  return j;
}

Json set_stock_settings(Ctx& cx, AppState& state, std::string company_id, bool discharge_at_validation) {
  stock::set_discharge_at_validation(*state.pool, company_id, discharge_at_validation);
  db::insert_audit_log(*state.pool, "stock_settings_updated", "company", company_id, company_id,
                       discharge_at_validation ? "dischargeAtValidation=1" : "dischargeAtValidation=0");
  // Answers with the setting read back from the database, not with the argument.
  return get_stock_settings(cx, state, company_id);
}

// The names follow each handler's parameters after Ctx, in the same order, so a parameter added or
// moved there must be changed here too.
void register_invoice_stock_commands(CommandTable& t) {
  t.add("get_invoice_stock", Mode::Async, get_invoice_stock, {"state", "companyId", "invoiceId", "gestiuneId"});
  t.add("discharge_invoice_stock", Mode::Async, discharge_invoice_stock,
        {"state", "companyId", "invoiceId", "gestiuneId"});
  t.add("get_stock_settings", Mode::Async, get_stock_settings, {"state", "companyId"});
  t.add("set_stock_settings", Mode::Async, set_stock_settings, {"state", "companyId", "dischargeAtValidation"});
}

}  // namespace

const FamilyRegistrar kInvoiceStockFamily("invoice_stock", register_invoice_stock_commands);

}  // namespace tavorin::cmd
