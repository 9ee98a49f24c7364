// The records, inputs and pure rules of the stock documents.
#include <cmath>
#include <map>

#include "db/document_numbers.h"
#include "ledger/fx_vat.h"
#include "stock_documents/stock_documents.h"
#include "support/text.h"

namespace tavorin::stock_documents {

namespace {

// An absent value becomes an explicit null, so the key stays in the object; an empty string stays
// an empty string.
Json opt(const std::optional<std::string>& v) { return v ? Json(*v) : Json(nullptr); }

Decimal r2(const Decimal& d) { return d.round_dp(2); }

}  // namespace

// ---- records --------------------------------------------------------------------------

Json dezmembrare_json(const Dezmembrare& d) {
  // Quantity and carrying cost go out as the stored text, not as floating-point numbers. The
  // carrying cost reads 0.00 on a draft, and posting replaces it with the booked cost.
  Json j = Json::object();
  j["id"] = d.id;
  j["companyId"] = d.company_id;
  j["gestiuneId"] = d.gestiune_id;
  j["dismantledProductId"] = d.dismantled_product_id;
  j["dismantledQty"] = d.dismantled_qty;
  j["dismantledCarryingCost"] = d.dismantled_carrying_cost;
  j["dezmembrareDate"] = d.dezmembrare_date;
  j["status"] = d.status;
  j["notes"] = opt(d.notes);
  j["createdAt"] = d.created_at;
  j["updatedAt"] = d.updated_at;
  const std::string full = d.full_number();
  // Series and number are not sent separately; an empty joined number goes out as null, not as an
  // empty text.
  j["fullNumber"] = full.empty() ? Json(nullptr) : Json(full);
  return j;
}

// A missing series counts as an empty one. The number is taken only at posting, so callers must be
// ready for an empty result, as dezmembrare_json and the journal description are.
std::string Dezmembrare::full_number() const { return db::series_number(series.value_or(""), number); }

// The document sits under its own key with the lines beside it, in the order of the vector; a
// document without lines gives an empty array, not null.
Json dezmembrare_with_lines_json(const DezmembrareWithLines& d) {
  Json lines = Json::array();
  for (const auto& l : d.lines) {
    Json j = Json::object();
    j["id"] = l.id;
    j["dezmembrareId"] = l.dezmembrare_id;
    j["position"] = l.position;
    j["productId"] = l.product_id;
    j["qty"] = l.qty;
    j["unitFairValue"] = l.unit_fair_value;
    j["totalFairValue"] = l.total_fair_value;
    lines.push_back(std::move(j));
  }
  Json j = Json::object();
  j["dezmembrare"] = dezmembrare_json(d.dezmembrare);
  j["lines"] = std::move(lines);
  return j;
}

Json aviz_json(const Aviz& a) {
  Json j = Json::object();
  j["id"] = a.id;
  j["companyId"] = a.company_id;
  j["contactId"] = a.contact_id;
  j["series"] = a.series;
  j["number"] = a.number;
  j["fullNumber"] = a.full_number;
  j["avizDate"] = a.aviz_date;
  j["transportMeans"] = opt(a.transport_means);
  j["driverName"] = opt(a.driver_name);
  j["vehiclePlate"] = opt(a.vehicle_plate);
  j["destination"] = opt(a.destination);
  j["status"] = a.status;
  j["invoiceId"] = opt(a.invoice_id);
  j["gestiuneId"] = opt(a.gestiune_id);
  j["currency"] = a.currency;
  // JSON has no NaN or infinity, so a rate that is not finite is sent as null, the same as an
  // absent one.
  j["exchangeRate"] = a.exchange_rate && std::isfinite(*a.exchange_rate) ? Json(*a.exchange_rate) : Json(nullptr);
  j["subtotalAmount"] = a.subtotal_amount;
  j["vatAmount"] = a.vat_amount;
  j["totalAmount"] = a.total_amount;
  j["notes"] = opt(a.notes);
  j["createdAt"] = a.created_at;
  j["updatedAt"] = a.updated_at;
  return j;
}

Json aviz_with_lines_json(const AvizWithLines& a) {
  Json lines = Json::array();
  for (const auto& l : a.lines) {
    Json j = Json::object();
    j["id"] = l.id;
    j["avizId"] = l.aviz_id;
    j["position"] = l.position;
    j["productId"] = opt(l.product_id);
    j["name"] = l.name;
    j["description"] = opt(l.description);
    j["quantity"] = l.quantity;
    j["unit"] = l.unit;
    j["unitPrice"] = l.unit_price;
    j["vatRate"] = l.vat_rate;
    j["vatCategory"] = l.vat_category;
    j["subtotalAmount"] = l.subtotal_amount;
    j["vatAmount"] = l.vat_amount;
    j["totalAmount"] = l.total_amount;
    j["revenueKind"] = l.revenue_kind;
    lines.push_back(std::move(j));
  }
  Json j = Json::object();
  j["aviz"] = aviz_json(a.aviz);
  j["lines"] = std::move(lines);
  return j;
}

// ---- inputs ---------------------------------------------------------------------------

DezmembrareLineInput DezmembrareLineInput::decode(const Json& v) {
  args::expect_object(v, "DezmembrareLineInput");
  DezmembrareLineInput l;
  l.product_id = args::field<std::string>(v, "productId");
  l.qty = args::field<double>(v, "qty");
  l.unit_fair_value = args::field<double>(v, "unitFairValue");
  return l;
}

CreateDezmembrareInput CreateDezmembrareInput::decode(const Json& v) {
  args::expect_object(v, "CreateDezmembrareInput");
  CreateDezmembrareInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.gestiune_id = args::field<std::optional<std::string>>(v, "gestiuneId");
  in.dismantled_product_id = args::field<std::string>(v, "dismantledProductId");
  in.dismantled_qty = args::field<double>(v, "dismantledQty");
  in.dezmembrare_date = args::field<std::string>(v, "dezmembrareDate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.lines = args::field<std::vector<DezmembrareLineInput>>(v, "lines");
  return in;
}

// The line brings quantity, price and VAT rate but no amounts, so subtotals or VAT present in the
// input are not read.
CreateAvizLineInput CreateAvizLineInput::decode(const Json& v) {
  args::expect_object(v, "CreateAvizLineInput");
  CreateAvizLineInput l;
  l.product_id = args::field<std::optional<std::string>>(v, "productId");
  l.name = args::field<std::string>(v, "name");
  l.description = args::field<std::optional<std::string>>(v, "description");
  l.quantity = args::field<double>(v, "quantity");
  l.unit = args::field<std::string>(v, "unit");
  l.unit_price = args::field<double>(v, "unitPrice");
  l.vat_rate = args::field<double>(v, "vatRate");
  l.vat_category = args::field<std::string>(v, "vatCategory");
  l.revenue_kind = args::field<std::optional<std::string>>(v, "revenueKind");
  return l;
}

CreateAvizInput CreateAvizInput::decode(const Json& v) {
  args::expect_object(v, "CreateAvizInput");
  CreateAvizInput in;
  in.company_id = args::field<std::string>(v, "companyId");
  in.contact_id = args::field<std::string>(v, "contactId");
  in.series = args::field<std::string>(v, "series");
  in.aviz_date = args::field<std::string>(v, "avizDate");
  in.transport_means = args::field<std::optional<std::string>>(v, "transportMeans");
  in.driver_name = args::field<std::optional<std::string>>(v, "driverName");
  in.vehicle_plate = args::field<std::optional<std::string>>(v, "vehiclePlate");
  in.destination = args::field<std::optional<std::string>>(v, "destination");
  in.gestiune_id = args::field<std::optional<std::string>>(v, "gestiuneId");
  in.currency = args::field<std::optional<std::string>>(v, "currency");
  in.exchange_rate = args::field<std::optional<double>>(v, "exchangeRate");
  in.notes = args::field<std::optional<std::string>>(v, "notes");
  in.lines = args::field<std::vector<CreateAvizLineInput>>(v, "lines");
  return in;
}

// ---- rules ----------------------------------------------------------------------------

std::optional<Decimal> json_number(double v) {
  if (!std::isfinite(v)) return std::nullopt;
  return Decimal::from_double_text(v, 20);
}

// Each step works on the already rounded result of the one before, so the stored parts add up to
// the total. Quantity 0.4 at 0.591 is 0.2364, subtotal 0.24; VAT at 19 is 0.0456, so 0.05, and the
// total is 0.29. VAT on the unrounded 0.2364 would give 0.04.
LineAmounts line_amounts(const Decimal& qty, const Decimal& price, const Decimal& vat_rate) {
  LineAmounts a;
  a.subtotal = r2(qty * price);
  a.vat = r2((a.subtotal * vat_rate).div100());
  a.total = r2(a.subtotal + a.vat);
  return a;
}

// The match is exact after trimming, case included. Goods have no branch of their own: "goods", an
// empty kind and an unknown one all end at 707.
std::string revenue_account(std::string_view revenue_kind) {
  const std::string k = text::trim(revenue_kind);
  if (k == "product") return "701";
  if (k == "service") return "704";
  if (k == "reduction") return "709";
  return "707";
}

// Compares by prefix, so an analytic account such as 707.01 still counts as goods. Unlike
// revenue_account there is no fallback: an absent account or another prefix gives no kind, and the
// caller decides.
std::optional<std::string> revenue_kind_of_income(const std::optional<std::string>& income_account) {
  if (!income_account) return std::nullopt;
  const std::string a = text::trim(*income_account);
  if (a.rfind("701", 0) == 0) return "product";
  if (a.rfind("704", 0) == 0) return "service";
  if (a.rfind("707", 0) == 0) return "goods";
  if (a.rfind("709", 0) == 0) return "reduction";
  return std::nullopt;
}

// Sums the lines by revenue kind and account, converts the sums to lei, then adds the VAT
// converted by group. The receivable is built from those converted parts and not from a converted
// grand total, so it equals revenue plus VAT with no rounding difference left over.
SaleFigures sale_figures(const std::vector<SaleLine>& lines, std::string_view currency,
                         const std::optional<Decimal>& rate) {
  // (revenue kind, account) → sum; std::string orders by bytes.
  std::map<std::pair<std::string, std::string>, Decimal> by_kind;
  std::vector<ledger::VatGroupLine> vat_lines;
  for (const auto& l : lines) {
    // A line's own account wins; an empty one falls back to the account of its kind. Two goods
    // lines of 100.00 and 50.00 without an account meet under 707 as 150.00, while one kind on two
    // accounts stays two entries.
    by_kind[{l.revenue_kind, l.account.empty() ? revenue_account(l.revenue_kind) : l.account}] += l.subtotal;
    vat_lines.push_back({l.vat_category, l.vat_rate, l.subtotal, l.vat});
  }
  SaleFigures f;
  for (const auto& [key, sum] : by_kind) {
    // Conversion comes after summing, once per entry, so line-by-line rounding does not pile up.
    // The entries follow the map's key order, so the order of the input lines does not change
    // their sequence.
    const Decimal lei = ledger::amount_in_ron(sum, currency, rate);
    f.revenue.emplace_back(key.second, lei);
    f.receivable += lei;
  }
  for (const auto& [key, group] : ledger::vat_groups_in_ron(vat_lines, currency, rate)) {
    f.vat += group.vat;
    // The standard-rated VAT is a part of the full VAT above, not an addition to it.
    if (text::trim(key.category) == "S") f.standard_vat += group.vat;
    // Groups with zero VAT give no part, though their base is already in the revenue. Negative VAT
    // is kept, so the parts still sum to the full VAT.
    if (!group.vat.is_zero()) f.vat_parts.push_back({text::trim(key.category), group.rate, group.vat});
  }
  // Added last, once all groups are in: revenue of 100.00 and 50.00 with VAT of 28.50 gives a
  // receivable of 178.50.
  f.receivable += f.vat;
  return f;
}

// Only words the refusal; throwing it is up to the caller. sale_figures hands an absent rate on to
// the ledger conversions as it is.
std::string no_rate_text(std::string_view currency) {
  return "Avizul în " + std::string(currency) + " nu are curs de schimb — nu poate fi emis.";
}

}  // namespace tavorin::stock_documents
