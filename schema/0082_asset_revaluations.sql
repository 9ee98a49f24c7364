-- Revaluation of tangible fixed assets by the net-value method.
-- Each row keeps the values before the revaluation and the split of the
-- difference between reserve (105), income (7558) and expense (655), so the
-- next revaluation of the same asset can tell an earlier deficit or reserve.
-- company_id carries no foreign key: the asset's own cascade removes the rows.
CREATE TABLE IF NOT EXISTS asset_revaluations (
    id TEXT NOT NULL PRIMARY KEY,
    company_id TEXT NOT NULL,
    asset_id TEXT NOT NULL REFERENCES fixed_assets(id) ON DELETE CASCADE,
    revaluation_date TEXT NOT NULL,
    fair_value TEXT NOT NULL,
    prior_net_value TEXT NOT NULL,
    prior_cost TEXT NOT NULL,
    prior_accumulated TEXT NOT NULL,
    surplus_or_deficit TEXT NOT NULL,
    reserve_movement TEXT NOT NULL DEFAULT '0',
    income_amount TEXT NOT NULL DEFAULT '0',
    expense_amount TEXT NOT NULL DEFAULT '0',
    method TEXT NOT NULL DEFAULT 'net_value',
    created_at INTEGER NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_asset_revaluations_company_asset
    ON asset_revaluations(company_id, asset_id, revaluation_date);
