#pragma once
// The fixed-asset register and what rests on it: depreciation runs, revaluations
// to fair value and disposals. The records and read functions here are how the
// rest of the program (the SAF-T file among them) sees the register; the SQL
// lives in assets_store.{h,cpp} only.
//
// Every write below is one BEGIN IMMEDIATE transaction holding its checks, its
// register rows and its journals, so a failure leaves nothing half done.
#include <cstdint>
#include <map>
#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include <nlohmann/json.hpp>

#include "db/pool.h"
#include "support/decimal.h"

namespace tavorin::assets {

using Json = nlohmann::ordered_json;
using OptText = std::optional<std::string>;
using support::Decimal;

// One row of fixed_assets.
struct FixedAsset {
  std::string id, company_id, asset_code, account_id, description, valuation_class, supplier_id, supplier_name,
      date_of_acquisition, start_up_date, acquisition_cost;
  std::int64_t life_months = 60;
  std::string depreciation_method, depreciation_pct;
  OptText disposal_date;
  bool active = true;
  std::int64_t created_at = 0, updated_at = 0;
  OptText fiscal_method;
  bool is_new = true;
  OptText subgroup;
  // "factura", "furnizor" or "preluare" (see acquisition_lines); none for a
  // card written before the program booked acquisitions.
  OptText acquisition_source;
  // The received invoice's line the asset was bought on (source "factura");
  // none for a card of an asset bought otherwise, or written before cards
  // were tied to their line.
  OptText received_invoice_id;
  std::optional<std::int64_t> received_line_position;
  Json to_json() const;
  // A disposal date that names something (a blank text names nothing).
  bool disposed() const;
};

// The input of create_fixed_asset and update_fixed_asset.
struct FixedAssetInput {
  std::string asset_code;
  OptText account_id;
  std::string description;
  OptText valuation_class, supplier_id, supplier_name;
  std::string date_of_acquisition;
  OptText start_up_date;
  std::string acquisition_cost;
  std::optional<std::int64_t> life_months;
  OptText depreciation_method, depreciation_pct, disposal_date;
  std::optional<bool> active;
  OptText fiscal_method;
  std::optional<bool> is_new;
  OptText subgroup;
  OptText acquisition_source;
  // The line of a received invoice the asset was bought on: both or neither.
  OptText received_invoice_id;
  std::optional<std::int64_t> received_line_position;
  // The user's word that a card booking its own acquisition is another asset
  // than the invoice line found with the same cost on the same account.
  std::optional<bool> confirm_other_acquisition;
  static FixedAssetInput decode(const Json& v);
};

// One row of asset_depreciation: the charge of one asset in one month.
struct DepreciationRow {
  std::string id, company_id, asset_id, period, amount, accumulated, book_value, expense_acct, amort_acct;
  std::int64_t created_at = 0;
};

// One row of asset_revaluations.
struct AssetRevaluation {
  std::string id, company_id, asset_id, revaluation_date, fair_value, prior_net_value, prior_cost,
      prior_accumulated, surplus_or_deficit, reserve_movement, income_amount, expense_amount, method;
  std::int64_t created_at = 0;
  Json to_json() const;
};

// ---- read functions ------------------------------------------------------------

// The asset of that company; another company's asset is as missing as one that
// does not exist (AppError NotFound).
FixedAsset load_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view id);
FixedAsset load_fixed_asset(db::Connection& c, std::string_view company_id, std::string_view id);
// All the company's assets, in service or not, by asset code (byte order).
std::vector<FixedAsset> list_fixed_assets(db::Pool& pool, std::string_view company_id);
std::vector<FixedAsset> list_fixed_assets(db::Connection& c, std::string_view company_id);
// The company's depreciation rows of the months from `from_period` to
// `to_period` ("YYYY-MM", both included), by period and asset.
std::vector<DepreciationRow> list_asset_depreciation(db::Connection& c, std::string_view company_id,
                                                     std::string_view from_period, std::string_view to_period);
// One asset's revaluations by date, or (no asset) the company's, newest first.
std::vector<AssetRevaluation> list_asset_revaluations(db::Pool& pool, std::string_view company_id,
                                                      const OptText& asset_id);
std::vector<AssetRevaluation> list_asset_revaluations(db::Connection& c, std::string_view company_id,
                                                      const OptText& asset_id);

// One stored SAF-T asset transaction (asset_transactions), as stored.
struct StoredAssetTransaction {
  std::string asset_id, transaction_code, transaction_type, transaction_date, description;
  OptText gl_transaction_id;
  std::string acq_prod_cost, book_value, amount;
};
// The company's stored asset transactions dated in [from, to] (texts
// compared), by date and code. Texts of another storage class read empty (the
// type "130"), amounts "0.00".
std::vector<StoredAssetTransaction> list_asset_transactions(db::Connection& c, std::string_view company_id,
                                                            std::string_view from, std::string_view to);

// ---- the register --------------------------------------------------------------

// The acquisition of an asset in the books, as its card says where it came
// from: bought on a received invoice ("factura") the purchase's own line on
// the asset's account books it, so the card books nothing; bought outside the
// program ("furnizor") the card books account = 404; brought in with the
// opening balances ("preluare") account = 891. No line for a cost of zero or a
// card without a source.
struct AcquisitionLine {
  std::string account;
  Decimal debit, credit;
};
std::vector<AcquisitionLine> acquisition_lines(const FixedAsset& a);

// A card that names no source: from a supplier when it names one, else
// brought in with the opening balances.
std::string default_acquisition_source(const FixedAssetInput& in);

// What create_fixed_asset would refuse as an acquisition already in the
// books: {"lines": the received-invoice lines found, "message": the refusal's
// text, "" for none}. Nothing is written.
Json acquisitions_in_books_for_input(db::Pool& pool, std::string_view company_id, const FixedAssetInput& in);

FixedAsset create_fixed_asset(db::Pool& pool, std::string_view company_id, const FixedAssetInput& in);
FixedAsset update_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view id,
                              const FixedAssetInput& in);
void delete_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view id);

// ---- the monthly run -----------------------------------------------------------

struct AssetDepreciationState {
  std::string asset_id, asset_code, description, monthly_charge, accumulated, book_value, expense_acct, amort_acct;
};
struct DepreciationRunResult {
  std::vector<AssetDepreciationState> states;
  std::string total_amount;
  bool posted = false;
  std::string entry_date;
  Json to_json() const;
};

// Charges the month of `period_from` for every asset of the company: the
// register rows of that month and one AMORT journal keyed and dated by the
// month (source "<first day>_<last day>", dated the last day), whatever
// `period_to` says beyond the lock check of the months between the two.
DepreciationRunResult run_depreciation(db::Pool& pool, std::string_view company_id, std::string_view period_from,
                                       std::string_view period_to);

// ---- revaluation and disposal --------------------------------------------------

struct RevaluationResult {
  AssetRevaluation revaluation;
  Json to_json() const;
};
RevaluationResult revalue_fixed_asset(db::Pool& pool, std::string_view company_id, std::string_view asset_id,
                                      std::string_view fair_value, std::string_view revaluation_date);

void dispose_asset(db::Pool& pool, std::string_view company_id, std::string_view asset_id,
                   std::string_view disposal_date);

// ---- the fiscal schedule -------------------------------------------------------

struct FiscalScheduleRow {
  std::int64_t year = 0;
  std::string fiscal_amount, book_amount, temp_diff;
};
std::vector<FiscalScheduleRow> asset_fiscal_schedule(db::Pool& pool, std::string_view company_id,
                                                     std::string_view asset_id);

}  // namespace tavorin::assets
