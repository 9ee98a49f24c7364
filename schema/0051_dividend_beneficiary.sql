-- What D205 needs per distribution besides the name (shareholder). Optional when the
-- distribution is recorded; only the D205 export requires them.

-- Personal numeric code of the beneficiary (13 digits).
ALTER TABLE dividends ADD COLUMN beneficiary_cnp TEXT;
-- 1 = resident (reported in D205); 0 = non-resident (reported in D207).
ALTER TABLE dividends ADD COLUMN beneficiary_resident INTEGER NOT NULL DEFAULT 1;
