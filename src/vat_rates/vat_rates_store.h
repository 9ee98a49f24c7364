#pragma once
// The statements of the global VAT-rate catalogue.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/sqlite.h"

namespace tavorin::vat_rates::store {

struct VatRateRow {
  std::string id, rate, label;
  bool active = true;
  std::int64_t sort_order = 0;
  std::int64_t created_at = 0;
};

// The rows as records {id, rate, label, active, sortOrder, createdAt}, only
// the active ones when asked, by sort order and then by the rate as a number.
nlohmann::ordered_json list_json(db::Connection& c, bool active_only);

std::optional<VatRateRow> load(db::Connection& c, std::string_view id);
void insert(db::Connection& c, const VatRateRow& row);
// Rewrites rate, label, active and order of the row; answers the rows changed.
int update(db::Connection& c, const VatRateRow& row);
int set_active(db::Connection& c, std::string_view id, bool active);
int remove(db::Connection& c, std::string_view id);

nlohmann::ordered_json row_json(const VatRateRow& r);

}  // namespace tavorin::vat_rates::store
