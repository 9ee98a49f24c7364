/*
 * Drives the stock commands for warehouses, reception notes, transfers, stock counts, delivery
 * notes and production, each through Books::ok. Where a document has stages, make() runs them in
 * order, passing on the id that the first one returned, while draft(), bom() and planned() stop
 * earlier. A warehouse or customer that was not given is taken from the Books when the input is
 * built, not when the builder is created.
 */
#include "support/books/stock.h"

#include <stdexcept>

#include "support/books/books.h"

namespace tavorin::books {

namespace {

// Turns text into a JSON number instead of a string, so it must be written as JSON writes numbers:
// 0.5, not .5.
Json number(const std::string& text) { return Json::parse(text); }

}  // namespace

std::string WarehouseBuilder::make() {
  Json in = {{"cod", code_}, {"denumire", name_}};
  if (method_) in["metodaEvaluare"] = *method_;
  if (account_) in["contStoc"] = *account_;
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return b_.ok("create_gestiune", {{"companyId", b_.co}, {"input", in}})["id"];
}

// ---- reception notes ------------------------------------------------------------------

NirBuilder& NirBuilder::line(std::string product_id, std::string qty, std::string unit_cost, std::string rate,
                             std::string markup) {
  // lineNo is taken before the line is added, so the first gets 1. free_line() counts on the same
  // array, which keeps the numbers consecutive when both kinds are mixed.
  Json l = {{"productId", std::move(product_id)}, {"denumire", "Marfă"}, {"qty", std::move(qty)},
            {"unitCost", std::move(unit_cost)},   {"vatRate", std::move(rate)},
            {"lineNo", static_cast<std::int64_t>(lines_.size()) + 1}};
  if (!markup.empty()) l["adaosPct"] = markup;
  lines_.push_back(l);
  return *this;
}

NirBuilder& NirBuilder::free_line(std::string name, std::string qty, std::string unit_cost, std::string rate) {
  lines_.push_back({{"denumire", std::move(name)}, {"qty", std::move(qty)}, {"unitCost", std::move(unit_cost)},
                    {"vatRate", std::move(rate)}, {"lineNo", static_cast<std::int64_t>(lines_.size()) + 1}});
  return *this;
}

Json NirBuilder::input() const {
  Json in = {{"gestiuneId", gest_.empty() ? b_.warehouse() : gest_}, {"nirDate", date_}, {"lines", lines_}};
  if (supplier_) in["supplierName"] = *supplier_;
  if (supplier_cui_) in["supplierCui"] = *supplier_cui_;
  if (received_) in["receivedInvoiceId"] = *received_;
  if (retail_) in["retailMode"] = true;
  return in;
}

std::string NirBuilder::draft() { return b_.ok("create_nir", {{"companyId", b_.co}, {"input", input()}})["id"]; }

// Every call creates a new note and finalises it; nothing is remembered from an earlier draft().
std::string NirBuilder::make() {
  const std::string id = draft();
  b_.ok("finalize_nir", {{"companyId", b_.co}, {"nirId", id}});
  return id;
}

// ---- transfers and stock counts -------------------------------------------------------

std::string TransferBuilder::make() {
  // Only the source warehouse has a fallback; the destination is sent as it stands, so to() must
  // be called first.
  return b_.ok("transfer_stock", {{"companyId", b_.co},
                                  {"input",
                                   {{"productId", product_}, {"fromGestiuneId", from_.empty() ? b_.warehouse() : from_},
                                    {"toGestiuneId", to_}, {"transferDate", date_}, {"qty", qty_}}}})["id"];
}

std::string StockCountBuilder::make() {
  // The fiscal year is the first four characters of the date, 2026 for "2026-03-31", so the date
  // must begin with the year.
  const std::string session =
      b_.ok("create_inventory_session",
            {{"input", {{"companyId", b_.co}, {"referenceDate", date_}, {"fiscalYear", std::stoi(date_.substr(0, 4))}}}})["id"];
  // Each prefilled line is written back, the uncounted ones with their book quantity.
  for (const auto& l : b_.ok("prefill_inventory_session", {{"sessionId", session}, {"companyId", b_.co}})) {
    std::string qty = l["qtyScriptic"];
    // There is no break, so the last count of a product wins: counted as 3 and then as 5, it is
    // entered as 5. A counted product without a prefilled line has no effect.
    for (const auto& [product, found] : counted_)
      if (l["productId"] == product) qty = found;
    b_.ok("update_inventory_line_faptic",
          {{"input", {{"lineId", l["id"]}, {"sessionId", session}, {"companyId", b_.co}, {"qtyFaptic", qty}}}});
  }
  b_.ok("finalize_inventory_session", {{"sessionId", session}, {"companyId", b_.co}});
  b_.ok("post_inventory_diffs", {{"sessionId", session}, {"companyId", b_.co}});
  return session;
}

// ---- delivery notes -------------------------------------------------------------------

AvizBuilder& AvizBuilder::line(std::string product_id, std::string qty, std::string unit_price, std::string rate) {
  // Quantity, price and rate go as JSON numbers here, whereas reception notes send them as
  // strings.
  lines_.push_back({{"productId", std::move(product_id)}, {"name", "Marfă"}, {"quantity", number(qty)},
                    {"unit", "H87"}, {"unitPrice", number(unit_price)}, {"vatRate", number(rate)},
                    {"vatCategory", "S"}});
  return *this;
}

Json AvizBuilder::input() const {
  Json in = {{"companyId", b_.co},
             {"contactId", contact_.empty() ? b_.customer() : contact_},
             {"series", "AVZ"},
             {"avizDate", date_},
             {"gestiuneId", gest_.empty() ? b_.warehouse() : gest_},
             {"lines", lines_}};
  // Copied last, so set() can replace any key above, the series and the lines included.
  for (auto& [k, v] : extra_.items()) in[k] = v;
  return in;
}

std::string AvizBuilder::draft() { return b_.ok("create_aviz", {{"input", input()}})["aviz"]["id"]; }

std::string AvizBuilder::make() {
  const std::string id = draft();
  b_.ok("issue_aviz", {{"companyId", b_.co}, {"avizId", id}});
  return id;
}

// ---- production -----------------------------------------------------------------------

std::string ProductionBuilder::bom() {
  // The product made here is kept in product_, so a second call reuses it.
  if (product_.empty()) product_ = b_.product().name("Produs finit").type("produs_finit").make();
  Json lines = Json::array();
  for (const auto& [id, qty] : components_)
    lines.push_back({{"componentProductId", id}, {"qty", qty}, {"lineNo", static_cast<std::int64_t>(lines.size()) + 1}});
  Json in = {{"productId", product_}, {"name", "Rețetă"}, {"outputQty", "1"}, {"lines", lines}};
  for (auto& [k, v] : bom_extra_.items()) in[k] = v;
  // Kept for planned(). Calling bom() again creates another bill, and later orders use that one.
  bom_id_ = b_.ok("create_bom", {{"companyId", b_.co}, {"input", in}})["id"];
  return bom_id_;
}

std::string ProductionBuilder::planned() {
  // A bill is created only when there is none yet; components added after bom() has run do not
  // reach the order.
  if (bom_id_.empty()) bom();
  Json in = {{"bomId", bom_id_}, {"gestiuneId", gest_.empty() ? b_.warehouse() : gest_}, {"qtyProduced", qty_},
             {"plannedDate", date_}};
  for (auto& [k, v] : order_extra_.items()) in[k] = v;
  // The order and the figures it was costed at.
  return b_.ok("create_planned_order", {{"companyId", b_.co}, {"input", in}})[0]["id"];
}

// Repeated calls create and execute a new order each time, all on the same bill.
std::string ProductionBuilder::make() {
  const std::string id = planned();
  b_.ok("execute_order", {{"companyId", b_.co}, {"orderId", id}});
  return id;
}

}  // namespace tavorin::books
