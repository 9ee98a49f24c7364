/*
 * Gives other domains stock figures and rows by calling the store and products layers and
 * converting what they return. Stored decimal text becomes a Decimal in the quantity and cost
 * lookups, while rows read by document keep their text as stored. No state is held between calls,
 * so an answer reflects what the connection sees at that moment.
 */
#include "stock/stock_reads.h"

#include "stock/stock_store.h"
#include "products/product_stock.h"

namespace tavorin::stock {

Decimal qty_on_hand(db::Connection& c, std::string_view company_id, std::string_view product_id,
                    std::string_view gestiune_id) {
  auto f = store::last_figures(c, company_id, product_id, gestiune_id);
  return f ? support::parse_decimal_or_zero(f->first) : Decimal();
}

std::vector<DocStockRow> doc_rows(db::Connection& c, std::string_view company_id, std::string_view doc_ref) {
  std::vector<DocStockRow> out;
  for (auto& r : store::rows_by_doc_ref(c, company_id, doc_ref)) {
    DocStockRow d;
    d.id = std::move(r.id);
    d.product_id = std::move(r.product_id);
    // A row without a location comes out with an empty string here, while a missing doc_type stays
    // an empty optional.
    d.gestiune_id = r.gestiune_id.value_or("");
    d.entry_date = std::move(r.entry_date);
    d.doc_type = std::move(r.doc_type);
    d.receipt = r.direction == "IN";
    d.qty = std::move(r.qty);
    d.unit_cost = std::move(r.unit_cost);
    d.value = std::move(r.value);
    out.push_back(std::move(d));
  }
  return out;
}

Decimal product_avg_cost(db::Connection& c, std::string_view company_id, std::string_view product_id) {
  auto v = products::product_avg_cost(c, company_id, product_id);
  return v ? support::parse_decimal_or_zero(*v) : Decimal();
}

bool gestiune_of_company(db::Connection& c, std::string_view company_id, std::string_view gestiune_id) {
  return store::gestiune_of_company(c, company_id, gestiune_id);
}

// The match is exact, case included: "BC" gives "Bon de consum", while "bc" falls through to the
// last line and comes back as "bc".
std::string document_kind(std::string_view doc_type) {
  if (doc_type == "NIR") return "NIR";
  if (doc_type == "AVIZ") return "Aviz";
  if (doc_type == "INVOICE") return "Factură";
  if (doc_type == "TRANSFER") return "Transfer";
  if (doc_type == "PRODUCTION") return "Producție";
  if (doc_type == "DEZMEMBRARE") return "Dezmembrare";
  if (doc_type == "STOC_INITIAL") return "Stoc inițial";
  if (doc_type == "BC") return "Bon de consum";
  return std::string(doc_type);
}

}  // namespace tavorin::stock
