#pragma once
// Reads of the global VAT-rate catalogue.
#include <string>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/sqlite.h"

namespace tavorin::vat_rates::store {

// The rows as records {id, rate, label, active, sortOrder, createdAt}, only
// the active ones when asked, by sort order and then by the rate as a number.
nlohmann::ordered_json list_json(db::Connection& c, bool active_only);

// The rate texts of the active rows (NULL or non-text values skipped).
std::vector<std::string> active_rate_texts(db::Connection& c);

}  // namespace tavorin::vat_rates::store
