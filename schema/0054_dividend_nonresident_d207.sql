-- Fields D207 needs for non-resident beneficiaries; NULL for residents.

-- Two-letter ANAF country code of residence (Stat_R).
ALTER TABLE dividends ADD COLUMN beneficiary_country TEXT;
-- Foreign tax identification number (cifS).
ALTER TABLE dividends ADD COLUMN beneficiary_foreign_tax_id TEXT;
