#pragma once
// The register of capital goods (art. 305 of the Fiscal Code) and the yearly
// adjustment of their deducted VAT: one adjustment per good and year, posted
// 4426 / 635 (an extra deduction) or 635 / 4426 (a clawback) in the month it
// is declared. Every write runs in one BEGIN IMMEDIATE transaction with its
// note and its lock checks.
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "capital_goods/capital_goods_store.h"
#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::capital_goods {

using Json = nlohmann::ordered_json;
using support::Decimal;

struct CreateCapitalGoodInput {
  std::string company_id;
  std::optional<std::string> asset_id;
  std::string description, kind, acquisition_date, base_value, vat_deducted;
  double initial_deduction_pct = 100;
  std::optional<std::string> notes;
  static CreateCapitalGoodInput decode(const Json& v);
};

struct RecordAdjustmentInput {
  std::string company_id, capital_good_id;
  std::int64_t year = 0;
  double new_deduction_pct = 0;
  std::string period;
  std::optional<std::string> notes;
  static RecordAdjustmentInput decode(const Json& v);
};

// The double's exact binary value as a decimal, with as many of its decimals
// as the decimal type holds (at most 28), without trailing zeros; 0 for a
// value that is not finite.
Decimal exact_decimal(double v);

// ((VAT ÷ years) × (new % − initial %)) ÷ 100, the percentage difference taken
// at its double's exact value, rounded once to two decimals half away from
// zero. 0 when the years are not positive.
Decimal adjustment_amount(const Decimal& vat_deducted, std::int64_t years, double initial_pct, double new_pct);

CapitalGood create_good(db::Pool& pool, const CreateCapitalGoodInput& in);
std::vector<CapitalGood> list_goods(db::Pool& pool, std::string_view company_id);
void delete_good(db::Pool& pool, std::string_view id, std::string_view company_id);

Adjustment record_adjustment(db::Pool& pool, const RecordAdjustmentInput& in);
std::vector<Adjustment> list_adjustments(db::Pool& pool, std::string_view good_id, std::string_view company_id);
std::int64_t period_adjustment(db::Pool& pool, std::string_view company_id, std::string_view period);

Json good_json(const CapitalGood& g);
Json adjustment_json(const Adjustment& a);

}  // namespace tavorin::capital_goods
