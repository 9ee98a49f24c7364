-- The collected total of a company is, for the most part, its lei payments of
-- plain amounts (digits, at most two decimals) added in whole bani; the rest
-- (any other lei amount, every foreign one) is summed by invoice and weighed
-- at its rate when the total is asked. Ten years of books hold 100,000 plain
-- payments, and reading them all took 40-90 ms for each look at the payment
-- tracking page: their sum in bani is now kept for each company by triggers,
-- in the writer's own transaction, and only the rest is read, through an
-- index of those alone.
--
-- Which payments are plain is said once, here and in the read (the same
-- text, or the index of the rest is not used): the invoice and company ids
-- are text, the currency is exactly RON, the amount is text of an optional
-- minus, up to 13 characters of digits and at most one point followed by one
-- or two digits. A payment the program counts as plain that this leaves out
-- is read with the rest and counted as before.
CREATE TABLE IF NOT EXISTS payment_plain_lei_totals (
    company_id TEXT PRIMARY KEY,
    bani INTEGER NOT NULL
) WITHOUT ROWID;

INSERT INTO payment_plain_lei_totals (company_id, bani)
SELECT company_id, SUM((CASE WHEN amount GLOB '-*' THEN -1 ELSE 1 END) * (CAST(ltrim(amount, '-') AS INTEGER) * 100 + CASE WHEN instr(amount, '.') = 0 THEN 0 ELSE CAST(substr(amount || '0', instr(amount, '.') + 1, 2) AS INTEGER) END)) FROM payments
WHERE typeof(invoice_id) = 'text' AND typeof(company_id) = 'text' AND currency = 'RON' AND typeof(amount) = 'text' AND (amount GLOB '[0-9]*' OR amount GLOB '-[0-9]*') AND substr(amount, 2) NOT GLOB '*[^0-9.]*' AND amount NOT GLOB '*.*.*' AND amount NOT GLOB '*.' AND (instr(amount, '.') = 0 OR length(amount) - instr(amount, '.') <= 2) AND length(amount) <= 13
GROUP BY company_id;

CREATE TRIGGER IF NOT EXISTS payments_plain_lei_insert AFTER INSERT ON payments
WHEN typeof(NEW.invoice_id) = 'text' AND typeof(NEW.company_id) = 'text' AND NEW.currency = 'RON' AND typeof(NEW.amount) = 'text' AND (NEW.amount GLOB '[0-9]*' OR NEW.amount GLOB '-[0-9]*') AND substr(NEW.amount, 2) NOT GLOB '*[^0-9.]*' AND NEW.amount NOT GLOB '*.*.*' AND NEW.amount NOT GLOB '*.' AND (instr(NEW.amount, '.') = 0 OR length(NEW.amount) - instr(NEW.amount, '.') <= 2) AND length(NEW.amount) <= 13
BEGIN
    INSERT INTO payment_plain_lei_totals (company_id, bani) VALUES (NEW.company_id, (CASE WHEN NEW.amount GLOB '-*' THEN -1 ELSE 1 END) * (CAST(ltrim(NEW.amount, '-') AS INTEGER) * 100 + CASE WHEN instr(NEW.amount, '.') = 0 THEN 0 ELSE CAST(substr(NEW.amount || '0', instr(NEW.amount, '.') + 1, 2) AS INTEGER) END))
    ON CONFLICT (company_id) DO UPDATE SET bani = bani + excluded.bani;
END;

CREATE TRIGGER IF NOT EXISTS payments_plain_lei_delete AFTER DELETE ON payments
WHEN typeof(OLD.invoice_id) = 'text' AND typeof(OLD.company_id) = 'text' AND OLD.currency = 'RON' AND typeof(OLD.amount) = 'text' AND (OLD.amount GLOB '[0-9]*' OR OLD.amount GLOB '-[0-9]*') AND substr(OLD.amount, 2) NOT GLOB '*[^0-9.]*' AND OLD.amount NOT GLOB '*.*.*' AND OLD.amount NOT GLOB '*.' AND (instr(OLD.amount, '.') = 0 OR length(OLD.amount) - instr(OLD.amount, '.') <= 2) AND length(OLD.amount) <= 13
BEGIN
    UPDATE payment_plain_lei_totals SET bani = bani - (CASE WHEN OLD.amount GLOB '-*' THEN -1 ELSE 1 END) * (CAST(ltrim(OLD.amount, '-') AS INTEGER) * 100 + CASE WHEN instr(OLD.amount, '.') = 0 THEN 0 ELSE CAST(substr(OLD.amount || '0', instr(OLD.amount, '.') + 1, 2) AS INTEGER) END) WHERE company_id = OLD.company_id;
END;

CREATE TRIGGER IF NOT EXISTS payments_plain_lei_update AFTER UPDATE OF invoice_id, company_id, currency, amount ON payments
BEGIN
    UPDATE payment_plain_lei_totals SET bani = bani - (CASE WHEN OLD.amount GLOB '-*' THEN -1 ELSE 1 END) * (CAST(ltrim(OLD.amount, '-') AS INTEGER) * 100 + CASE WHEN instr(OLD.amount, '.') = 0 THEN 0 ELSE CAST(substr(OLD.amount || '0', instr(OLD.amount, '.') + 1, 2) AS INTEGER) END)
    WHERE company_id = OLD.company_id AND typeof(OLD.invoice_id) = 'text' AND typeof(OLD.company_id) = 'text' AND OLD.currency = 'RON' AND typeof(OLD.amount) = 'text' AND (OLD.amount GLOB '[0-9]*' OR OLD.amount GLOB '-[0-9]*') AND substr(OLD.amount, 2) NOT GLOB '*[^0-9.]*' AND OLD.amount NOT GLOB '*.*.*' AND OLD.amount NOT GLOB '*.' AND (instr(OLD.amount, '.') = 0 OR length(OLD.amount) - instr(OLD.amount, '.') <= 2) AND length(OLD.amount) <= 13;
    INSERT INTO payment_plain_lei_totals (company_id, bani) SELECT NEW.company_id, (CASE WHEN NEW.amount GLOB '-*' THEN -1 ELSE 1 END) * (CAST(ltrim(NEW.amount, '-') AS INTEGER) * 100 + CASE WHEN instr(NEW.amount, '.') = 0 THEN 0 ELSE CAST(substr(NEW.amount || '0', instr(NEW.amount, '.') + 1, 2) AS INTEGER) END)
    WHERE typeof(NEW.invoice_id) = 'text' AND typeof(NEW.company_id) = 'text' AND NEW.currency = 'RON' AND typeof(NEW.amount) = 'text' AND (NEW.amount GLOB '[0-9]*' OR NEW.amount GLOB '-[0-9]*') AND substr(NEW.amount, 2) NOT GLOB '*[^0-9.]*' AND NEW.amount NOT GLOB '*.*.*' AND NEW.amount NOT GLOB '*.' AND (instr(NEW.amount, '.') = 0 OR length(NEW.amount) - instr(NEW.amount, '.') <= 2) AND length(NEW.amount) <= 13
    ON CONFLICT (company_id) DO UPDATE SET bani = bani + excluded.bani;
END;

-- The rest, by company, with what the total reads of them.
CREATE INDEX IF NOT EXISTS idx_payments_company_not_plain ON payments(company_id, invoice_id, amount, currency)
WHERE NOT (typeof(invoice_id) = 'text' AND typeof(company_id) = 'text' AND currency = 'RON' AND typeof(amount) = 'text' AND (amount GLOB '[0-9]*' OR amount GLOB '-[0-9]*') AND substr(amount, 2) NOT GLOB '*[^0-9.]*' AND amount NOT GLOB '*.*.*' AND amount NOT GLOB '*.' AND (instr(amount, '.') = 0 OR length(amount) - instr(amount, '.') <= 2) AND length(amount) <= 13);

-- Read through the kept sum and the index of the rest, the company's covering
-- index of every payment has no reader left.
DROP INDEX IF EXISTS idx_payments_company_amounts;

PRAGMA analysis_limit = 400;
ANALYZE payments;
