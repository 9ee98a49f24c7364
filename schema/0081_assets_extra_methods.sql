-- Degressive, accelerated and super-accelerated depreciation.
-- fiscal_method NULL means the fiscal schedule follows depreciation_method.
-- Existing assets are treated as new (is_new = 1); subgroup is filled when the
-- super-accelerated method is chosen, since it depends on the catalogue subgroup.
ALTER TABLE fixed_assets ADD COLUMN fiscal_method TEXT;
ALTER TABLE fixed_assets ADD COLUMN is_new INTEGER NOT NULL DEFAULT 1;
ALTER TABLE fixed_assets ADD COLUMN subgroup TEXT;
