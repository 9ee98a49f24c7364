-- The ledger's stored monthly sums added up per year: per company, year (the
-- first four characters of the month) and account, the same debit and credit
-- bani, irregular count and line count as the year's months hold together.
-- A report's opening then reads one row per account and whole year of the
-- history before its own year instead of one per month, so ten years or a
-- hundred cost the same few reads.
--
-- They follow the monthly sums: every change of a month's row (a posting, a
-- journal replaced, moved or deleted, a line changed, the repair's rebuild)
-- moves its year's row by the same amounts in the same transaction. A writer
-- that keeps the monthly sums itself, with the triggers set aside, keeps the
-- yearly ones beside them; the repair and a restore make them again from the
-- monthly sums.
CREATE TABLE IF NOT EXISTS gl_balance_year (
    company_id TEXT NOT NULL,
    year TEXT NOT NULL,
    account_code TEXT NOT NULL,
    debit_cents INTEGER NOT NULL DEFAULT 0,
    credit_cents INTEGER NOT NULL DEFAULT 0,
    irregular INTEGER NOT NULL DEFAULT 0,
    lines INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, year, account_code)
) WITHOUT ROWID;

-- A month's new row counts in its year.
CREATE TRIGGER IF NOT EXISTS gl_balance_year_insert AFTER INSERT ON gl_balance
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  INSERT INTO gl_balance_year (company_id, year, account_code, debit_cents, credit_cents, irregular, lines)
    VALUES (NEW.company_id, substr(NEW.period, 1, 4), NEW.account_code, NEW.debit_cents, NEW.credit_cents,
            NEW.irregular, NEW.lines)
    ON CONFLICT (company_id, year, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
END;

-- A month's row changed: what it held leaves its year, what it holds now joins its (new) year.
CREATE TRIGGER IF NOT EXISTS gl_balance_year_update AFTER UPDATE ON gl_balance
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  UPDATE gl_balance_year SET debit_cents = debit_cents - OLD.debit_cents, credit_cents = credit_cents - OLD.credit_cents,
      irregular = irregular - OLD.irregular, lines = lines - OLD.lines
    WHERE company_id = OLD.company_id AND year = substr(OLD.period, 1, 4) AND account_code = OLD.account_code;
  INSERT INTO gl_balance_year (company_id, year, account_code, debit_cents, credit_cents, irregular, lines)
    VALUES (NEW.company_id, substr(NEW.period, 1, 4), NEW.account_code, NEW.debit_cents, NEW.credit_cents,
            NEW.irregular, NEW.lines)
    ON CONFLICT (company_id, year, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
END;

-- A month's row removed leaves its year. Only an existing year's row is
-- changed: when a company goes, its yearly rows may already be gone.
CREATE TRIGGER IF NOT EXISTS gl_balance_year_delete AFTER DELETE ON gl_balance
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  UPDATE gl_balance_year SET debit_cents = debit_cents - OLD.debit_cents, credit_cents = credit_cents - OLD.credit_cents,
      irregular = irregular - OLD.irregular, lines = lines - OLD.lines
    WHERE company_id = OLD.company_id AND year = substr(OLD.period, 1, 4) AND account_code = OLD.account_code;
END;

CREATE TRIGGER IF NOT EXISTS gl_balance_year_company_delete AFTER DELETE ON companies
BEGIN
  DELETE FROM gl_balance_year WHERE company_id = OLD.id;
END;

-- The books already kept.
INSERT INTO gl_balance_year (company_id, year, account_code, debit_cents, credit_cents, irregular, lines)
  SELECT company_id, substr(period, 1, 4), account_code, SUM(debit_cents), SUM(credit_cents), SUM(irregular), SUM(lines)
  FROM gl_balance GROUP BY company_id, substr(period, 1, 4), account_code;
