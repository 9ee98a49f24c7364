-- One revaluation per company, asset and date: a double submission or a retry
-- of the revaluation command (INSERT OR IGNORE, then read back) must not book
-- the same revaluation twice. The unique index replaces the plain one.
-- Rows already duplicated are not deleted here: each may carry its own ledger
-- note, and which one stands is the accountant's call, not a migration's. On
-- such a file creating the index fails, the whole script is rolled back and
-- the plain index stays in place.
DROP INDEX IF EXISTS idx_asset_revaluations_company_asset;

CREATE UNIQUE INDEX IF NOT EXISTS idx_asset_revaluations_unique_date
    ON asset_revaluations(company_id, asset_id, revaluation_date);
