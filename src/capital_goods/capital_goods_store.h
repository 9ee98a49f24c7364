#pragma once
// The statements of the capital-goods register and its yearly VAT
// adjustments. Every write runs on the caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "db/sqlite.h"

namespace tavorin::capital_goods {

struct CapitalGood {
  std::string id, company_id;
  std::optional<std::string> asset_id;
  std::string description, kind, acquisition_date, base_value, vat_deducted;
  std::int64_t adjustment_years = 0;
  double initial_deduction_pct = 100;
  std::string status;
  std::optional<std::string> disposed_date, notes;
  std::int64_t created_at = 0, updated_at = 0;
};

struct Adjustment {
  std::string id, company_id, capital_good_id;
  std::int64_t year = 0;
  double new_deduction_pct = 0;
  std::string adjustment_amount, period;
  bool posted = false;
  std::optional<std::string> notes;
  std::int64_t created_at = 0;
};

namespace store {

void insert_good(db::Connection& c, const CapitalGood& g);
std::optional<CapitalGood> load_good(db::Connection& c, std::string_view id, std::string_view company_id);
std::vector<CapitalGood> list_goods(db::Connection& c, std::string_view company_id);
// Answers the number of rows removed; the good's adjustments go with it.
int delete_good(db::Connection& c, std::string_view id, std::string_view company_id);

// The ids of the good's adjustments, the sources of their notes.
std::vector<std::string> adjustment_ids(db::Connection& c, std::string_view good_id, std::string_view company_id);
// Inserts the (good, year) row or rewrites its percentage, amount, period and
// notes; the row keeps its id, creation time and posted flag.
void upsert_adjustment(db::Connection& c, const Adjustment& a);
std::optional<Adjustment> load_adjustment(db::Connection& c, std::string_view company_id, std::string_view good_id,
                                          std::int64_t year);
void set_adjustment_posted(db::Connection& c, std::string_view id, std::string_view company_id, bool posted);
std::vector<Adjustment> list_adjustments(db::Connection& c, std::string_view good_id, std::string_view company_id);

}  // namespace store
}  // namespace tavorin::capital_goods
