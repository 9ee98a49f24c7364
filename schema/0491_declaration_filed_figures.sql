-- The figures a return was filed with, as JSON (the D300 period data), so a
-- filed period answers what was filed whatever its documents do afterwards.
ALTER TABLE declaration_filings ADD COLUMN figures TEXT;
