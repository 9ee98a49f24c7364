/*
 * Turns a SmartBill JSON answer into staged products. The parser finds the product array, flattens
 * it to one list of elements when it is grouped by warehouse, and stages one row per object. Only
 * text that is not JSON throws; an unexpected shape or a missing name becomes a warning beside the
 * rows.
 */
#include "import/smartbill_rest.h"

#include <algorithm>

#include <nlohmann/json.hpp>

#include "error/app_error.h"
#include "import/helpers.h"
#include "support/ids.h"
#include "support/text.h"

namespace tavorin::imports {

namespace {

using J = nlohmann::json;

// J keeps object keys in sorted order, so {"b":1,"a":2} gives {"a":2,"b":1}. Invalid UTF-8 is
// replaced instead of throwing.
std::string compact_sorted(const J& j) {
  try {
    return j.dump(-1, ' ', false, J::error_handler_t::replace);
  } catch (const std::exception&) {
    return "{}";
  }
}

// The pointer refers into root and holds only while root lives unchanged; null means the member is
// missing or is not an array.
const J* member_array(const J& root, const char* name) {
  auto it = root.find(name);
  return it != root.end() && it->is_array() ? &*it : nullptr;
}


}  // namespace

StagedImport parse_smartbill_products(std::string_view bytes) {
  StagedImport out;
  J root;
  try {
    root = J::parse(bytes.begin(), bytes.end());
  } catch (const std::exception& e) {
    throw AppError::validation(std::string("SmartBill JSON invalid: ") + e.what());
  }
  std::vector<const J*> elements;
  const J* arr = nullptr;
  if (root.is_array()) {
    arr = &root;
  } else if (root.is_object()) {
    // The first name holding an array wins, even an empty one: with "list": [] a filled "products"
    // is not looked at.
    if (!(arr = member_array(root, "list")))
      if (!(arr = member_array(root, "products"))) arr = member_array(root, "data");
  }
  if (!arr) {
    out.warnings.push_back(
        "SmartBill REST: răspunsul JSON nu conține un array de produse (așteptat la rădăcină sau în câmpul "
        "\"list\"/\"products\").");
    return out;
  }
  // The stock list answers one entry per warehouse, each with its products.
  const bool warehouses = !arr->empty() && std::all_of(arr->begin(), arr->end(), [](const J& e) {
    return e.is_object() && e.contains("products") && e["products"].is_array() && !e.contains("productName");
  });
  // One entry that does not fit the warehouse shape makes the whole array read as plain products.
  if (warehouses) {
    for (const auto& w : *arr)
      for (const auto& p : w["products"]) elements.push_back(&p);
  } else {
    for (const auto& p : *arr) elements.push_back(&p);
  }
  // The index runs across warehouses: after one with 3 products, the first of the next is
  // stocks[3].
  for (std::size_t i = 0; i < elements.size(); ++i) {
    const J& e = *elements[i];
    const std::string idx = std::to_string(i);
    if (!e.is_object()) {
      out.warnings.push_back(fill("SmartBill REST stocks[{}]: elementul nu este un obiect JSON, ignorat.", {idx}));
      continue;
    }
    // Missing, non-string and empty values all give none, so a productCode sent as the number 123
    // is not taken.
    auto str = [&](const char* k) -> Opt {
      auto it = e.find(k);
      if (it == e.end() || !it->is_string()) return std::nullopt;
      std::string s = it->get<std::string>();
      return s.empty() ? Opt() : Opt(s);
    };
    StagedProduct p;
    p.id = new_id();
    p.source = "SMARTBILL_REST";
    p.raw_json = compact_sorted(e);
    p.name = str("productName");
    // The row is staged all the same, without a name.
    if (!p.name)
      out.warnings.push_back(fill("SmartBill REST stocks[{}]: câmpul \"productName\" lipsește sau este gol.", {idx}));
    p.code = p.source_code = p.dedup_key = str("productCode");
    p.unit = str("measuringUnit");
    // Stored as JSON text: the number 12.5 becomes "12.5".
    if (auto it = e.find("quantity"); it != e.end()) p.stock_qty = it->dump(-1, ' ', false, J::error_handler_t::replace);
    if (auto it = e.find("isService"); it != e.end() && it->is_boolean()) p.is_service = it->get<bool>();
    out.products.push_back(std::move(p));
  }
  return out;
}

}  // namespace tavorin::imports
