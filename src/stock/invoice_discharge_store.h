#pragma once
// The rows of invoice discharges and the company's stock settings, for
// stock/invoice_discharge.cpp.
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::stock::discharge_store {

// The invoices (doc_ref) whose rows of the type are dated from `from` to `to`, both included.
std::vector<std::string> documents_dated(db::Connection& c, std::string_view company_id, std::string_view doc_type,
                                         std::string_view from, std::string_view to);
// Every invoice (doc_ref) of the company with rows of the type.
std::set<std::string> documents_with_rows(db::Connection& c, std::string_view company_id, std::string_view doc_type);

// The products issued by hand (source MANUAL) under that reference, its case
// and surrounding blanks aside: an invoice's goods discharged on the stock card.
std::set<std::string> products_issued_by_hand_as(db::Connection& c, std::string_view company_id,
                                                 std::string_view reference);

// The locations that hold rows of the product, by id.
std::vector<std::string> locations_of_product(db::Connection& c, std::string_view company_id,
                                              std::string_view product_id);

// stock_settings.discharge_at_validation; false without a row.
bool discharge_at_validation(db::Connection& c, std::string_view company_id);
void put_discharge_at_validation(db::Connection& c, std::string_view company_id, bool on, std::int64_t now);

}  // namespace tavorin::stock::discharge_store
