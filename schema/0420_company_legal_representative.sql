-- The legal representative of the company, who signs its declarations: last
-- name, first name and function (administrator, director, ...). Empty until
-- the user fills them in the company data.
ALTER TABLE companies ADD COLUMN legal_rep_last_name TEXT;
ALTER TABLE companies ADD COLUMN legal_rep_first_name TEXT;
ALTER TABLE companies ADD COLUMN legal_rep_function TEXT;
