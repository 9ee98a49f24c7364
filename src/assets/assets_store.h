#pragma once
// The statements of the fixed-asset register, its depreciation rows and its
// revaluations. The writes run on the caller's open transaction.
#include <cstdint>
#include <optional>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "assets/fixed_assets.h"
#include "db/sqlite.h"

namespace tavorin::assets::store {

// The asset with that id whatever its company (the caller compares it).
std::optional<FixedAsset> find_asset(db::Connection& c, std::string_view id);
std::vector<FixedAsset> list_assets(db::Connection& c, std::string_view company_id);
// The card (id, code) tied to that line of a received invoice, if any.
std::optional<std::pair<std::string, std::string>> asset_of_line(db::Connection& c, std::string_view company_id,
                                                                 std::string_view received_id, std::int64_t position);
bool code_taken(db::Connection& c, std::string_view company_id, std::string_view code);
void insert_asset(db::Connection& c, const FixedAsset& a);
void update_asset(db::Connection& c, const FixedAsset& a);
// Answers the rows deleted.
std::int64_t delete_asset(db::Connection& c, std::string_view company_id, std::string_view id);
void set_disposed(db::Connection& c, std::string_view company_id, std::string_view id, std::string_view date,
                  std::int64_t now);

std::int64_t count_depreciation(db::Connection& c, std::string_view company_id, std::string_view asset_id);
std::int64_t count_revaluations(db::Connection& c, std::string_view company_id, std::string_view asset_id);

// The company's depreciation rows of one month.
std::vector<DepreciationRow> month_rows(db::Connection& c, std::string_view company_id, std::string_view period);
std::vector<StoredAssetTransaction> asset_transactions_between(db::Connection& c, std::string_view company_id,
                                                                std::string_view from, std::string_view to);
std::vector<DepreciationRow> rows_between(db::Connection& c, std::string_view company_id, std::string_view from,
                                          std::string_view to);
void delete_depreciation_row(db::Connection& c, std::string_view company_id, std::string_view asset_id,
                             std::string_view period);
// The months ("YYYY-MM") from `period` on in which the asset has a row, in order.
std::vector<std::string> asset_periods_from(db::Connection& c, std::string_view company_id,
                                             std::string_view asset_id, std::string_view period);
// Inserts the row of its (company, asset, period) or replaces its amounts.
void upsert_depreciation_row(db::Connection& c, const DepreciationRow& r);
// The sum of one asset's charges of the months after `after` (none: from the
// first) up to `up_to` included; none when there is no such row. Texts that
// are not decimals are left out of the sum.
std::optional<Decimal> sum_charges(db::Connection& c, std::string_view company_id, std::string_view asset_id,
                                   const std::optional<std::string>& after, std::string_view up_to);

// One asset's revaluations, oldest first.
std::vector<AssetRevaluation> asset_revaluations(db::Connection& c, std::string_view company_id,
                                                 std::string_view asset_id);
// The company's revaluations by asset, then date.
std::vector<AssetRevaluation> company_revaluations(db::Connection& c, std::string_view company_id);
// The company's revaluations, newest first, then by asset.
std::vector<AssetRevaluation> company_revaluations_newest_first(db::Connection& c, std::string_view company_id);
std::optional<AssetRevaluation> revaluation_at(db::Connection& c, std::string_view company_id,
                                               std::string_view asset_id, std::string_view date);
void insert_revaluation(db::Connection& c, const AssetRevaluation& r);

}  // namespace tavorin::assets::store
