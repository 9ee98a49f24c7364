-- A company's choices about its stock: whether a validated invoice discharges
-- the stocked articles it sells at once (0 or 1).
CREATE TABLE stock_settings (
  company_id TEXT PRIMARY KEY NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
  discharge_at_validation INTEGER NOT NULL DEFAULT 0,
  updated_at INTEGER NOT NULL DEFAULT 0
);
