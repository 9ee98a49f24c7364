/*
 * Keeps bills of materials and production orders, and turns a production run into stock movements
 * and costs. Executing a planned order and producing at once both end in run_production, which
 * checks the stock, issues the components, reads back their value and receives the finished good
 * at full cost. The writes of one operation share one transaction, so a failure leaves neither a
 * used number nor half of a movement. An open order is closed through a claim in the store, which
 * keeps it from being run twice.
 */
#include "production/production.h"

#include "support/plausible.h"

#include <cstdio>
#include <map>

#include "db/document_numbers.h"
#include "ledger/journal_documents.h"
#include "ledger/posting.h"
#include "production/production_costs.h"
#include "production/production_store.h"
#include "products/products.h"
#include "stock/stock_reads.h"
#include "stock/stock_write.h"
#include "support/clock.h"
#include "support/ids.h"
#include "support/ro_forms.h"
#include "support/test_hooks.h"
#include "support/text.h"
#include "support/text_limits.h"

namespace tavorin::production {

namespace {

using stock::money_text;
using stock::qty_text;

constexpr const char* kProductionDate = "Data producției";
constexpr const char* kPlannedDate = "Data planificată";

// An absent value becomes a JSON null instead of a missing key, so the objects built below keep
// the same keys whatever the record holds.
Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

// A quantity the user typed: strict decimal, above zero once cut to the six
// decimals it is stored with (a millionth's fraction would be stored as 0).
Decimal positive_qty(std::string_view text, const char* invalid, const char* not_positive) {
  auto v = parse_entry(text);
  if (!v) throw AppError::validation(invalid);
  // Example: "0.0000004" is above zero as typed but cuts to 0 and is refused. The value returned
  // is the uncut one, which is why run_production cuts the received quantity again.
  if (v->truncate_dp(6) <= Decimal()) throw AppError::validation(not_positive);
  return *v;
}

// Keeps "not given" apart from zero: an absent figure stays null in the order and is not stored as
// a zero amount.
std::optional<std::string> money_or_null(const std::optional<Decimal>& v) {
  return v ? std::optional<std::string>(money_text(*v)) : std::nullopt;
}
std::optional<std::string> qty_or_null(const std::optional<Decimal>& v) {
  return v ? std::optional<std::string>(qty_text(*v)) : std::nullopt;
}

// The labour and overhead of a run, read and checked for their sign.
struct CostEntries {
  // Labour and overhead count as zero when not given. The other three stay absent, because
  // compute_overhead_absorption takes them as optional and can tell the two cases apart.
  Decimal labour, overhead;
  std::optional<Decimal> fixed, variable, capacity;
};
CostEntries cost_entries(const std::optional<std::string>& labour, const std::optional<std::string>& overhead,
                         const std::optional<std::string>& fixed, const std::optional<std::string>& variable,
                         const std::optional<std::string>& capacity) {
  CostEntries e;
  // Typed figures are read strictly: a text of 29 digits or "1e3" is refused
  // with its field instead of passing as 0.00.
  e.labour = support::checked_optional_amount(labour, "Manopera", true).value_or(Decimal());
  e.overhead = support::checked_optional_amount(overhead, "Regia", true).value_or(Decimal());
  e.fixed = support::checked_optional_amount(fixed, "Regia fixă", true);
  e.variable = support::checked_optional_amount(variable, "Regia variabilă", true);
  e.capacity = support::checked_optional_amount(capacity, "Capacitatea normală", true);
  if (e.labour.is_negative()) throw AppError::validation("Manopera nu poate fi negativă.");
  if (e.overhead.is_negative()) throw AppError::validation("Regia nu poate fi negativă.");
  if (e.fixed && e.fixed->is_negative()) throw AppError::validation("Regia fixă nu poate fi negativă.");
  if (e.variable && e.variable->is_negative()) throw AppError::validation("Regia variabilă nu poate fi negativă.");
  return e;
}

// Checks the whole bill before a row of it is written. create_bom, update_bom and write_lines
// later dereference parse_entry without a test, which holds because positive_qty has accepted the
// same texts here; a quantity added to the input needs its check here too.
void check_bom_input(db::Connection& c, const std::string& company_id, const BomInput& in) {
  text::check_max_chars(in.name, text::kMaxName, "Denumire rețetă");
  positive_qty(in.output_qty, "output_qty invalid.", "Cantitatea produsă per rețetă trebuie să fie > 0.");
  stock::ensure_product_exists(c, company_id, in.product_id);
  if (in.lines.empty()) throw AppError::validation("BOM-ul trebuie să conțină cel puțin o componentă.");
  for (const auto& l : in.lines) {
    stock::ensure_product_exists(c, company_id, l.component_product_id);
    positive_qty(l.qty, "Cantitate componentă invalidă.", "Cantitatea componentei trebuie să fie > 0.");
    text::check_max_chars(l.um, text::kMaxSeries, "U.M.");
  }
}

// A line given no U.M. takes its component's, so that the bill and the orders
// made from it read "2 kg", not a bare "2".
std::vector<BomLine> write_lines(db::Connection& c, const std::string& company_id, const std::string& bom_id,
                                 const BomInput& in) {
  std::vector<BomLine> out;
  for (const auto& l : in.lines) {
    BomLine line;
    line.id = new_id();
    line.bom_id = bom_id;
    line.component_product_id = l.component_product_id;
    line.qty = qty_text(*parse_entry(l.qty));
    line.um = l.um;
    if (!line.um || text::trim(*line.um).empty()) {
      const std::string unit = text::trim(db::get_product_row(c, l.component_product_id, company_id).unit);
      // When neither the line nor the product has a unit beyond blanks, the U.M. is stored as
      // absent, not as an empty text.
      line.um = unit.empty() ? std::nullopt : std::optional<std::string>(unit);
    }
    line.line_no = l.line_no;
    store::insert_bom_line(c, line);
    // The line is moved away after the insert has read it; the caller gets the lines as stored,
    // with their new ids and filled-in units.
    out.push_back(std::move(line));
  }
  return out;
}

// The scale of a run: qty over the bill's output, once the bill has lines.
Decimal run_scale(const BomWithLines& bom, const Decimal& qty) {
  if (bom.lines.empty()) throw AppError::validation("BOM-ul nu are componente.");
  const Decimal output = support::parse_decimal_or_zero(bom.bom.output_qty);
  // An unreadable stored output was turned into 0 just above, so this test also catches it and
  // keeps the division below from dividing by zero. Example: a bill that yields 10 and a run of 25
  // give a scale of 2.5.
  if (output <= Decimal()) throw AppError::validation("output_qty BOM invalid (<=0).");
  return qty / output;
}

std::vector<LineQty> line_qtys(const BomWithLines& bom) {
  std::vector<LineQty> out;
  // One entry per bill line, in the bill's order; a component that stands on two lines gives two
  // entries here.
  for (const auto& l : bom.lines) out.push_back({l.component_product_id, l.qty});
  return out;
}

// What a run needs besides its bill.
struct Run {
  std::string order_id, gestiune_id, production_date;
  // Holds the full typed or stored quantity; the scale and the unit costs are worked out from it,
  // while the receipt takes it cut to six decimals.
  Decimal qty;
  CostEntries costs;
};

// The stock side of a run, on the caller's transaction: the stock check, one
// issue per line, their valuation, the costs, then the finished good's receipt
// at exactly its full cost. Fills the cost columns of `o`.
void run_production(db::Connection& c, const std::string& company_id, const BomWithLines& bom, const Run& run,
                    ProductieOrder& o) {
  const Decimal scale = run_scale(bom, run.qty);
  // The stock check goes by product, while the issues further down go by line, so both have to
  // start from the same scale.
  const auto needs = component_requirements(line_qtys(bom), scale);
  for (const auto& [product, need] : needs) {
    // Stops at the first component that falls short, before an issue is written, and names it with
    // both figures. Stock exactly equal to the need passes, so a run may empty the gestiune.
    const Decimal available = stock::qty_on_hand(c, company_id, product, run.gestiune_id);
    if (available < need)
      throw AppError::validation("Stoc insuficient: " + db::get_product_row(c, product, company_id).name +
                                 " (disponibil " + support::ro_number(available) + ", necesar " +
                                 support::ro_number(need) + ").");
  }
  // The bill was checked when it was saved, which may be long before this run, so its products are
  // looked up again on this transaction.
  for (const auto& l : bom.lines) stock::ensure_product_exists(c, company_id, l.component_product_id);
  stock::ensure_product_exists(c, company_id, bom.bom.product_id);

  {
    // The block ends the batch of issues before the next step: finish() has to come ahead of
    // doc_rows, which reads the values of these rows.
    stock::StockWrite issues(c);
    for (const auto& l : bom.lines) {
      stock::NewStockRow r;
      r.company_id = company_id;
      r.product_id = l.component_product_id;
      r.gestiune_id = run.gestiune_id;
      r.entry_date = run.production_date;
      r.receipt = false;
      r.qty = line_requirement(l.qty, scale);
      r.doc_type = "PRODUCTION";
      // The order's id ties the movements to the order. The material sum below and consumed_of
      // find the rows again by it, so it must be fixed before the run starts.
      r.doc_ref = run.order_id;
      issues.add_row(r);
    }
    issues.finish();
  }
  test_hooks::pause_point("production.after_issues");

  // The material cost is the sum of the values the stock side gave the issues, not a figure worked
  // out from the bill. The issues above state no cost of their own, so it can be read only after
  // they are finished. An unreadable value adds 0.
  Decimal material;
  for (const auto& r : stock::doc_rows(c, company_id, run.order_id))
    if (!r.receipt) material += support::parse_decimal_or_zero(r.value);
  // Splits the overhead. The absorbed part goes on into the finished good's cost; the unabsorbed
  // part is merely recorded on the order and does not raise the value of the stock.
  const Absorption a = compute_overhead_absorption(run.costs.overhead, run.costs.fixed, run.costs.variable,
                                                   run.costs.capacity, run.qty);
  const OrderCosts k = order_costs(material, run.costs.labour, a.absorbed, run.qty);

  {
    stock::StockWrite receipt(c);
    stock::NewStockRow r;
    r.company_id = company_id;
    r.product_id = bom.bom.product_id;
    r.gestiune_id = run.gestiune_id;
    r.entry_date = run.production_date;
    r.receipt = true;
    // The same cut to six decimals under which positive_qty found the quantity above zero, so the
    // received quantity cannot become 0 here.
    r.qty = run.qty.truncate_dp(6);
    r.unit_cost = k.full_unit_cost;
    // The receipt carries the full cost itself, not qty × the rounded unit cost.
    r.stated_value = k.full_cost;
    r.doc_type = "PRODUCTION";
    r.doc_ref = run.order_id;
    receipt.add_row(r);
    receipt.finish();
  }
  test_hooks::pause_point("production.after_receipt");

  // For a planned order these figures replace the 0.00 it was saved with. Nothing is written to
  // the order's row here: execute_order stores them with set_order_costs, and produce by inserting
  // the order afterwards.
  o.total_material_cost = money_text(material);
  o.unit_cost = money_text(k.unit_cost);
  o.labour_cost = money_text(run.costs.labour);
  o.overhead_cost = money_text(run.costs.overhead);
  o.overhead_absorbed = money_text(a.absorbed);
  o.overhead_unabsorbed = money_text(a.unabsorbed);
  o.full_cost = money_text(k.full_cost);
  o.full_unit_cost = money_text(k.full_unit_cost);
}

// The order's number, taken on the transaction that writes it: a rollback
// gives it back, so the series has no gaps.
void number_order(db::Connection& c, const std::string& company_id, ProductieOrder& o) {
  const auto taken = store::take_order_number(c, company_id);
  if (taken.outcome == db::TakenDocumentNumber::Outcome::NoCompany) throw AppError::not_found();
  if (taken.outcome == db::TakenDocumentNumber::Outcome::Exhausted)
    throw AppError::validation(db::kDocumentNumbersExhausted);
  // Series and number are set together once both refusals are ruled out, so an order does not end
  // up with one but not the other.
  o.series = kProductionSeries;
  o.number = taken.number;
}

// Turns the status that blocked a claim into its message, with `executing` choosing between the
// wording for a run and for a cancellation. Callers pass an order loaded after the failed claim,
// since the copy read earlier may still show an open status. It throws on every path, so nothing
// after the call runs.
[[noreturn]] void refuse_closed(const ProductieOrder& o, bool executing) {
  if (o.status == "finalized")
    throw AppError::validation(executing
                                   ? "Ordinul este deja finalizat. Re-executarea este interzisă (ar dubla consumul)."
                                   : "Un ordin finalizat nu poate fi anulat direct — utilizați stornarea (rollback).");
  if (o.status == "cancelled")
    throw AppError::validation(executing ? "Un ordin anulat nu poate fi executat. Creați un ordin nou."
                                         : "Ordinul este deja anulat.");
  throw AppError::validation("Status necunoscut: '" + o.status +
                             (executing ? "'. Nu se poate executa." : "'. Nu se poate anula."));
}

}  // namespace

// ---- records ------------------------------------------------------------------------

bool is_open_status(std::string_view s) { return s == "planned" || s == "draft" || s == "in_progress"; }

// Example: series "PR" with number 7 gives "PR-0007", and with 12345 gives "PR-12345", as four
// digits are a minimum width. A blank series leaves "0007" alone. A number of 0 or less means the
// order has none, and the result is empty.
std::string ProductieOrder::full_number() const {
  if (number <= 0) return {};
  char digits[32];
  std::snprintf(digits, sizeof digits, "%04lld", static_cast<long long>(number));
  const std::string s = series ? text::trim(*series) : std::string();
  return s.empty() ? std::string(digits) : s + "-" + digits;
}

Json bom_json(const Bom& b) {
  Json j = Json::object();
  j["id"] = b.id;
  j["companyId"] = b.company_id;
  j["productId"] = b.product_id;
  j["name"] = b.name;
  j["outputQty"] = b.output_qty;
  j["active"] = b.active;
  j["createdAt"] = b.created_at;
  return j;
}

Json bom_line_json(const BomLine& l) {
  Json j = Json::object();
  j["id"] = l.id;
  j["bomId"] = l.bom_id;
  j["componentProductId"] = l.component_product_id;
  j["qty"] = l.qty;
  j["um"] = opt(l.um);
  j["lineNo"] = l.line_no;
  return j;
}

Json bom_with_lines_json(const BomWithLines& b) {
  // The header's fields and the lines share one object: "lines" is added to what bom_json built,
  // so a field added there shows up here too.
  Json j = bom_json(b.bom);
  Json lines = Json::array();
  for (const auto& l : b.lines) lines.push_back(bom_line_json(l));
  j["lines"] = std::move(lines);
  return j;
}

Json order_json(const ProductieOrder& o) {
  Json j = Json::object();
  j["id"] = o.id;
  j["companyId"] = o.company_id;
  j["bomId"] = o.bom_id;
  j["productId"] = o.product_id;
  j["gestiuneId"] = o.gestiune_id;
  // Quantities and amounts go out as the decimal texts they are stored as, so no digits are lost
  // in a floating-point JSON number.
  j["qtyProduced"] = o.qty_produced;
  j["productionDate"] = o.production_date;
  j["totalMaterialCost"] = o.total_material_cost;
  j["unitCost"] = o.unit_cost;
  j["labourCost"] = o.labour_cost;
  j["overheadCost"] = o.overhead_cost;
  j["overheadFixed"] = opt(o.overhead_fixed);
  j["overheadVariable"] = opt(o.overhead_variable);
  j["normalCapacityQty"] = opt(o.normal_capacity_qty);
  j["overheadAbsorbed"] = o.overhead_absorbed;
  j["overheadUnabsorbed"] = o.overhead_unabsorbed;
  j["fullCost"] = o.full_cost;
  j["fullUnitCost"] = o.full_unit_cost;
  j["status"] = o.status;
  j["notes"] = opt(o.notes);
  j["plannedDate"] = opt(o.planned_date);
  j["createdAt"] = o.created_at;
  j["series"] = opt(o.series);
  // An order without a number sends null here and in "fullNumber", not 0 or an empty text, so the
  // two fields agree.
  j["number"] = o.number > 0 ? Json(o.number) : Json(nullptr);
  const std::string full = o.full_number();
  j["fullNumber"] = full.empty() ? Json(nullptr) : Json(full);
  return j;
}

Json estimate_json(const PlannedOrderEstimate& e) {
  Json j = Json::object();
  j["estimatedMaterialCost"] = e.estimated_material_cost;
  j["labourCost"] = e.labour_cost;
  j["overheadAbsorbed"] = e.overhead_absorbed;
  j["overheadUnabsorbed"] = e.overhead_unabsorbed;
  j["estimatedFullCost"] = e.estimated_full_cost;
  return j;
}

// ---- inputs --------------------------------------------------------------------------

BomLineInput BomLineInput::decode(const Json& v) {
  args::expect_object(v, "BomLineInput");
  BomLineInput l;
  l.component_product_id = args::field<std::string>(v, "componentProductId");
  // Kept as text at this point; check_bom_input decides whether it is a decimal above zero.
  l.qty = args::field<std::string>(v, "qty");
  l.um = args::field<std::optional<std::string>>(v, "um");
  l.line_no = args::field<std::int64_t>(v, "lineNo");
  return l;
}

BomInput BomInput::decode(const Json& v) {
  args::expect_object(v, "BomInput");
  BomInput b;
  b.product_id = args::field<std::string>(v, "productId");
  b.name = args::field<std::string>(v, "name");
  b.output_qty = args::field<std::string>(v, "outputQty");
  b.lines = args::field<std::vector<BomLineInput>>(v, "lines");
  return b;
}

CreatePlannedOrderInput CreatePlannedOrderInput::decode(const Json& v) {
  args::expect_object(v, "CreatePlannedOrderInput");
  CreatePlannedOrderInput in;
  in.bom_id = args::field<std::string>(v, "bomId");
  in.gestiune_id = args::field<std::string>(v, "gestiuneId");
  in.qty_produced = args::field<std::string>(v, "qtyProduced");
  in.planned_date = args::field<std::string>(v, "plannedDate");
  // When absent, create_planned_order uses the planned date in its place.
  in.production_date = args::field<std::optional<std::string>>(v, "productionDate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  // The cost fields may be absent and are still plain text here; cost_entries parses them and
  // refuses negative labour and overhead.
  in.labour_cost = args::field<std::optional<std::string>>(v, "labourCost");
  in.overhead_cost = args::field<std::optional<std::string>>(v, "overheadCost");
  in.overhead_fixed = args::field<std::optional<std::string>>(v, "overheadFixed");
  in.overhead_variable = args::field<std::optional<std::string>>(v, "overheadVariable");
  in.normal_capacity_qty = args::field<std::optional<std::string>>(v, "normalCapacityQty");
  return in;
}

ProduceInput ProduceInput::decode(const Json& v) {
  args::expect_object(v, "ProduceInput");
  ProduceInput in;
  in.bom_id = args::field<std::string>(v, "bomId");
  in.gestiune_id = args::field<std::string>(v, "gestiuneId");
  in.qty_produced = args::field<std::string>(v, "qtyProduced");
  // Required here, unlike in a planned order, because the stock moves within the same call and is
  // dated with this day.
  in.production_date = args::field<std::string>(v, "productionDate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.labour_cost = args::field<std::optional<std::string>>(v, "labourCost");
  in.overhead_cost = args::field<std::optional<std::string>>(v, "overheadCost");
  in.overhead_fixed = args::field<std::optional<std::string>>(v, "overheadFixed");
  in.overhead_variable = args::field<std::optional<std::string>>(v, "overheadVariable");
  in.normal_capacity_qty = args::field<std::optional<std::string>>(v, "normalCapacityQty");
  return in;
}

// ---- bills of materials --------------------------------------------------------------

BomWithLines load_bom_with_lines(db::Connection& c, std::string_view company_id, std::string_view bom_id) {
  auto b = store::find_bom(c, company_id, bom_id);
  if (!b) throw AppError::not_found();
  // The lines are read by the bill's id alone, so the lookup above, which also takes the company,
  // has to come first.
  return {*b, store::bom_lines(c, b->id)};
}

BomWithLines create_bom(db::Pool& pool, const std::string& company_id, const BomInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    check_bom_input(c, company_id, in);
    Bom b;
    b.id = new_id();
    b.company_id = company_id;
    b.product_id = in.product_id;
    b.name = in.name;
    b.output_qty = qty_text(*parse_entry(in.output_qty));
    b.active = 1;
    b.created_at = now_unix();
    store::insert_bom(c, b);
    // The lines are inserted after the header they refer to. The answer holds the stored texts and
    // the units taken from the products, not the raw input.
    return BomWithLines{b, write_lines(c, company_id, b.id, in)};
  });
}

BomWithLines update_bom(db::Pool& pool, const std::string& company_id, const std::string& bom_id,
                        const BomInput& in) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Comes before any change because delete_bom_lines takes the bill's id without a company: a
    // bill not found for this company must stop here.
    if (!store::find_bom(c, company_id, bom_id)) throw AppError::not_found();
    check_bom_input(c, company_id, in);
    store::update_bom_header(c, company_id, bom_id, in.product_id, in.name, qty_text(*parse_entry(in.output_qty)));
    // The lines are replaced as a set and get new ids, so a line id read earlier does not survive
    // an edit. The shared transaction keeps the bill from being left without lines when one of the
    // inserts fails.
    store::delete_bom_lines(c, bom_id);
    auto lines = write_lines(c, company_id, bom_id, in);
    // Read again so that the answer also has the fields the update does not set, such as the
    // creation time.
    auto b = store::find_bom(c, company_id, bom_id);
    if (!b) throw AppError::not_found();
    return BomWithLines{*b, std::move(lines)};
  });
}

void delete_bom(db::Pool& pool, const std::string& company_id, const std::string& bom_id) {
  db::with_transaction(pool, [&](db::Connection& c) {
    // Tested first so that a bill with orders gets its own message. After that, zero deleted rows
    // means there was no such bill, which is reported as not found.
    if (store::bom_has_orders(c, company_id, bom_id))
      throw AppError::validation("Rețeta nu poate fi ștearsă — există ordine de producție asociate.");
    if (store::delete_bom(c, company_id, bom_id) == 0) throw AppError::not_found();
  });
}

std::vector<Bom> list_bom(db::Pool& pool, const std::string& company_id) {
  auto c = pool.acquire();
  return store::list_boms(*c, company_id);
}

// ---- orders --------------------------------------------------------------------------------

ProductieOrder load_productie_order(db::Connection& c, std::string_view company_id, std::string_view order_id) {
  auto o = store::find_order(c, company_id, order_id);
  // A missing order is an error here; order_documents calls find_order itself because it has to
  // skip missing ones.
  if (!o) throw AppError::not_found();
  return *o;
}

std::vector<ProductieOrder> list_productie(db::Pool& pool, const std::string& company_id,
                                           const std::optional<std::string>& status) {
  auto c = pool.acquire();
  return store::list_orders(*c, company_id, status);
}

std::vector<ConsumedRow> consumed_of(db::Connection& c, std::string_view company_id, std::string_view order_id) {
  std::vector<ConsumedRow> out;
  // Leaves out the finished good's receipt and rows of another document type, testing that the
  // type is present before reading it. Rows are not merged, so a component issued by two bill
  // lines is listed twice.
  for (const auto& r : stock::doc_rows(c, company_id, order_id))
    if (!r.receipt && r.doc_type && *r.doc_type == "PRODUCTION") out.push_back({r.product_id, r.qty, r.value});
  return out;
}

// Saves an order without moving stock. The material and full cost estimates are returned beside
// the order and not stored in it: its material, unit and full cost columns hold 0.00 until
// execute_order fills them from the real issues.
std::pair<ProductieOrder, PlannedOrderEstimate> create_planned_order(db::Pool& pool, const std::string& company_id,
                                                                     const CreatePlannedOrderInput& in) {
  const Decimal qty =
      positive_qty(in.qty_produced, "Cantitate produsă invalidă.", "Cantitatea produsă trebuie să fie > 0.");
  const CostEntries e = cost_entries(in.labour_cost, in.overhead_cost, in.overhead_fixed, in.overhead_variable,
                                     in.normal_capacity_qty);
  const std::string planned = ledger::validate_iso_date(kPlannedDate, in.planned_date);
  // The date set here is the day execute_order later gives the stock movements, whatever day the
  // order is actually executed on.
  const std::string production =
      in.production_date ? ledger::validate_iso_date(kProductionDate, *in.production_date) : planned;
  text::check_max_chars(in.notes, text::kMaxNote, "Observații");

  return db::with_transaction(pool, [&](db::Connection& c) {
    const BomWithLines bom = load_bom_with_lines(c, company_id, in.bom_id);
    if (bom.lines.empty()) throw AppError::validation("BOM-ul nu are componente.");
    // An id that is not a gestiune of this company gets the same answer as an unknown one.
    if (!stock::gestiune_of_company(c, company_id, in.gestiune_id)) throw AppError::not_found();
    const Decimal scale = run_scale(bom, qty);
    // Priced at the components' average cost at this moment, one entry per bill line. The stock
    // level is not tested and nothing is reserved, so the order can be saved now and still be
    // refused for lack of stock when it is executed.
    std::vector<PricedLine> priced;
    for (const auto& l : bom.lines)
      priced.push_back({l.qty, stock::product_avg_cost(c, company_id, l.component_product_id)});
    const Decimal material = estimated_material(priced, scale);
    const Absorption a = compute_overhead_absorption(e.overhead, e.fixed, e.variable, e.capacity, qty);

    ProductieOrder o;
    o.id = new_id();
    o.company_id = company_id;
    o.bom_id = bom.bom.id;
    o.product_id = bom.bom.product_id;
    o.gestiune_id = in.gestiune_id;
    o.qty_produced = qty_text(qty);
    o.production_date = production;
    o.total_material_cost = "0.00";
    o.unit_cost = "0.00";
    o.labour_cost = money_text(e.labour);
    o.overhead_cost = money_text(e.overhead);
    o.overhead_fixed = money_or_null(e.fixed);
    o.overhead_variable = money_or_null(e.variable);
    o.normal_capacity_qty = qty_or_null(e.capacity);
    // This split comes from the planned figures; run_production works it out again from the saved
    // ones and overwrites both columns.
    o.overhead_absorbed = money_text(a.absorbed);
    o.overhead_unabsorbed = money_text(a.unabsorbed);
    o.full_cost = "0.00";
    o.full_unit_cost = "0.00";
    o.status = "planned";
    o.notes = in.notes;
    o.planned_date = planned;
    o.created_at = now_unix();
    // Taken after the checks and just before the insert, so the row is written with its number
    // already in place.
    number_order(c, company_id, o);
    store::insert_order(c, o);

    PlannedOrderEstimate est;
    est.estimated_material_cost = money_text(material);
    est.labour_cost = money_text(e.labour);
    est.overhead_absorbed = money_text(a.absorbed);
    est.overhead_unabsorbed = money_text(a.unabsorbed);
    // Leaves the unabsorbed overhead out, as the real run does. Example: material 100.00, labour
    // 20.00 and absorbed overhead 24.00 give 144.00, with the unabsorbed part reported in its own
    // field.
    est.estimated_full_cost = money_text(round2(material + e.labour + a.absorbed));
    return std::make_pair(load_productie_order(c, company_id, o.id), est);
  });
}

ProductieOrder execute_order(db::Pool& pool, const std::string& company_id, const std::string& order_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Read before the claim, so the status in this copy is the old one. The copy supplies the
    // run's inputs and collects its costs, while the order returned at the end is loaded again.
    ProductieOrder o = load_productie_order(c, company_id, order_id);
    // The claim is the status test: of two executions only one finds the
    // order open, so the components are never issued twice.
    if (!store::claim_open_order(c, company_id, order_id, "finalized"))
      refuse_closed(load_productie_order(c, company_id, order_id), true);
    // The order is already marked finalized here. An exception further down, such as too little
    // stock, undoes that mark together with the stock rows, and the order can be executed again
    // later.
    Run run;
    run.order_id = o.id;
    run.production_date = ledger::validate_iso_date(kProductionDate, o.production_date);
    run.qty = positive_qty(o.qty_produced, "Cantitate produsă invalidă.", "Cantitatea produsă trebuie să fie > 0.");
    // Saved figures went through cost_entries when the order was planned, so the lenient parser is
    // used: an unreadable labour or overhead text counts as 0 and does not stop the run.
    run.costs.labour = support::parse_decimal_or_zero(o.labour_cost);
    run.costs.overhead = support::parse_decimal_or_zero(o.overhead_cost);
    run.costs.fixed = parse_optional_decimal_or_zero(o.overhead_fixed);
    run.costs.variable = parse_optional_decimal_or_zero(o.overhead_variable);
    run.costs.capacity = parse_optional_decimal_or_zero(o.normal_capacity_qty);
    if (!stock::gestiune_of_company(c, company_id, o.gestiune_id)) throw AppError::not_found();
    run.gestiune_id = o.gestiune_id;
    // The bill is read as it stands now, not as it was when the order was planned, so an edit to
    // its lines in between changes what is issued and what the run costs.
    const BomWithLines bom = load_bom_with_lines(c, company_id, o.bom_id);
    run_production(c, company_id, bom, run, o);
    // Writes the costs that run_production left in `o`; the claim has already stored the new
    // status.
    store::set_order_costs(c, o);
    return load_productie_order(c, company_id, order_id);
  });
}

// Creates an order and runs it in one step. No claim is needed because the order does not exist
// before the call, but two calls with the same input make two orders and issue the components
// twice.
ProductieOrder produce(db::Pool& pool, const std::string& company_id, const ProduceInput& in) {
  const Decimal qty =
      positive_qty(in.qty_produced, "Cantitate produsă invalidă.", "Cantitatea produsă trebuie să fie > 0.");
  const CostEntries e = cost_entries(in.labour_cost, in.overhead_cost, in.overhead_fixed, in.overhead_variable,
                                     in.normal_capacity_qty);
  const std::string date = ledger::validate_iso_date(kProductionDate, in.production_date);
  text::check_max_chars(in.notes, text::kMaxNote, "Observații");

  return db::with_transaction(pool, [&](db::Connection& c) {
    const BomWithLines bom = load_bom_with_lines(c, company_id, in.bom_id);
    if (bom.lines.empty()) throw AppError::validation("BOM-ul nu are componente.");
    if (!stock::gestiune_of_company(c, company_id, in.gestiune_id)) throw AppError::not_found();
    ProductieOrder o;
    o.id = new_id();
    o.company_id = company_id;
    o.bom_id = bom.bom.id;
    o.product_id = bom.bom.product_id;
    o.gestiune_id = in.gestiune_id;
    o.qty_produced = qty_text(qty);
    o.production_date = date;
    o.overhead_fixed = money_or_null(e.fixed);
    o.overhead_variable = money_or_null(e.variable);
    o.normal_capacity_qty = qty_or_null(e.capacity);
    o.status = "finalized";
    o.notes = in.notes;
    o.created_at = now_unix();
    number_order(c, company_id, o);
    // The values follow the order of Run's fields. The first three are all strings, so swapping
    // two of them would still compile and put the wrong text on the stock rows.
    Run run{o.id, in.gestiune_id, date, qty, e};
    run_production(c, company_id, bom, run, o);
    // Inserted after the run so that the row is written once, costs included. Its id was made
    // beforehand because the stock rows already refer to it, and a failed run leaves no order
    // behind.
    store::insert_order(c, o);
    return o;
  });
}

namespace {

// The stock card and the registers name a production order by its number and
// day, as the notes it prints do.
std::map<std::string, ledger::JournalDocument> order_documents(db::Connection& c, std::string_view company_id,
                                                               const std::vector<std::string>& ids) {
  std::map<std::string, ledger::JournalDocument> out;
  for (const auto& id : ids) {
    const auto o = store::find_order(c, company_id, id);
    // An id with no order in this company is left out of the map, so the result can be smaller
    // than the list asked for.
    if (!o) continue;
    ledger::JournalDocument doc;
    doc.number = o->full_number();
    doc.date = o->production_date;
    doc.kind = "Producție";
    out.emplace(id, std::move(doc));
  }
  return out;
}

// A static object, so constructing it hands over the lookup without a call from elsewhere. Its
// "PRODUCTION" has to match the doc_type that run_production writes and consumed_of filters on.
const ledger::JournalDocumentRegistrar kDocuments({"PRODUCTION"}, order_documents);

}  // namespace

ProductieOrder cancel_order(db::Pool& pool, const std::string& company_id, const std::string& order_id) {
  return db::with_transaction(pool, [&](db::Connection& c) {
    // Called for its not-found error alone; the order it returns is not used.
    load_productie_order(c, company_id, order_id);
    // Uses the same claim as execute_order, so an order executed and cancelled at the same moment
    // ends in one state, and the loser gets the matching message. No stock row is touched, because
    // an open order has not moved any.
    if (!store::claim_open_order(c, company_id, order_id, "cancelled"))
      refuse_closed(load_productie_order(c, company_id, order_id), false);
    return load_productie_order(c, company_id, order_id);
  });
}

}  // namespace tavorin::production
