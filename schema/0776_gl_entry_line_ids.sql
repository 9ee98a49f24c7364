-- Every ledger line is written into each index of gl_entry, and the month's
-- generation writes some 150,000 of them under the one write lock. The
-- unique index of the line ids is the largest of them after the table and
-- the journal's index (a 36-character id and the row number per line) and
-- no read needs it: no statement looks a line up by its id, every line is
-- found through its journal, its account or its partner, and its id is made
-- new and unique by the writer that inserts it. The table is built again
-- without it, each line keeping its row number (the stored sums' triggers
-- and view name lines by it), with the same indexes, view and triggers.
CREATE TABLE gl_entry_rebuilt (
    id TEXT NOT NULL,
    journal_pk TEXT NOT NULL REFERENCES gl_journal(id) ON DELETE CASCADE,
    record_id INTEGER NOT NULL,
    account_code TEXT NOT NULL,
    debit TEXT NOT NULL DEFAULT '0.00',
    credit TEXT NOT NULL DEFAULT '0.00',
    partner_cui TEXT,
    customer_id TEXT,
    supplier_id TEXT,
    tax_type TEXT,
    tax_code TEXT,
    tax_percentage TEXT,
    tax_base TEXT,
    tax_amount TEXT,
    amount_fx_foreign TEXT,
    currency_code TEXT
);
INSERT INTO gl_entry_rebuilt (rowid, id, journal_pk, record_id, account_code, debit, credit, partner_cui, customer_id, supplier_id, tax_type, tax_code,
    tax_percentage, tax_base, tax_amount, amount_fx_foreign, currency_code)
  SELECT rowid, id, journal_pk, record_id, account_code, debit, credit, partner_cui, customer_id, supplier_id, tax_type, tax_code,
    tax_percentage, tax_base, tax_amount, amount_fx_foreign, currency_code FROM gl_entry ORDER BY rowid;
-- The view and the journals' triggers name gl_entry: the old table goes
-- with its view, and the new one takes its name without the references to
-- it being checked (the table they name is back at once).
DROP VIEW gl_entry_amounts;
DROP TABLE gl_entry;
PRAGMA legacy_alter_table = ON;
ALTER TABLE gl_entry_rebuilt RENAME TO gl_entry;
PRAGMA legacy_alter_table = OFF;
CREATE INDEX idx_gl_entry_currency
    ON gl_entry(currency_code) WHERE currency_code IS NOT NULL;
CREATE INDEX idx_gl_entry_account
    ON gl_entry(account_code);
CREATE INDEX idx_gl_entry_journal_amounts
    ON gl_entry(journal_pk, account_code, debit, credit, partner_cui);
CREATE INDEX idx_gl_entry_partner
    ON gl_entry(partner_cui, journal_pk) WHERE partner_cui IS NOT NULL;

CREATE VIEW gl_entry_amounts AS
SELECT line_rowid, journal_pk, company_id, period, account_code,
       COALESCE('P' || partner_cui, '') AS partner_key, COALESCE(customer_id, '') AS customer_key,
       COALESCE(supplier_id, '') AS supplier_key,
       CASE WHEN (d = '0.00' OR (d GLOB '*[0-9].[0-9][0-9]' AND typeof(d) = 'text'
                 AND length(d) = length(CAST(replace(d, '.', '') AS INTEGER)) + 1
                 AND CAST(replace(d, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999)) THEN CAST(replace(d, '.', '') AS INTEGER)
            WHEN d_plain THEN d_sign * (CASE WHEN d_dot = 0 THEN CAST(d_u AS INTEGER) * 100
                                             WHEN length(d_u) - d_dot = 1 THEN CAST(replace(d_u, '.', '') AS INTEGER) * 10
                                             ELSE CAST(replace(d_u, '.', '') AS INTEGER) END)
            ELSE 0 END AS debit_cents,
       CASE WHEN (c = '0.00' OR (c GLOB '*[0-9].[0-9][0-9]' AND typeof(c) = 'text'
                 AND length(c) = length(CAST(replace(c, '.', '') AS INTEGER)) + 1
                 AND CAST(replace(c, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999)) THEN CAST(replace(c, '.', '') AS INTEGER)
            WHEN c_plain THEN c_sign * (CASE WHEN c_dot = 0 THEN CAST(c_u AS INTEGER) * 100
                                             WHEN length(c_u) - c_dot = 1 THEN CAST(replace(c_u, '.', '') AS INTEGER) * 10
                                             ELSE CAST(replace(c_u, '.', '') AS INTEGER) END)
            ELSE 0 END AS credit_cents,
       CASE WHEN (d = '0.00' OR (d GLOB '*[0-9].[0-9][0-9]' AND typeof(d) = 'text'
                 AND length(d) = length(CAST(replace(d, '.', '') AS INTEGER)) + 1
                 AND CAST(replace(d, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999)) AND (c = '0.00' OR (c GLOB '*[0-9].[0-9][0-9]' AND typeof(c) = 'text'
                 AND length(c) = length(CAST(replace(c, '.', '') AS INTEGER)) + 1
                 AND CAST(replace(c, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999)) THEN 0
            ELSE (d_text AND NOT d_plain AND trim(d) <> '') + (c_text AND NOT c_plain AND trim(c) <> '') END
         AS irregular
FROM (
  SELECT *,
         d_text AND d_u <> '' AND d_u NOT GLOB '*[^0-9.]*' AND
           ((d_dot = 0 AND length(d_u) <= 16) OR
            (d_dot BETWEEN 2 AND 17 AND length(d_u) - d_dot BETWEEN 1 AND 2 AND instr(substr(d_u, d_dot + 1), '.') = 0))
           AS d_plain,
         c_text AND c_u <> '' AND c_u NOT GLOB '*[^0-9.]*' AND
           ((c_dot = 0 AND length(c_u) <= 16) OR
            (c_dot BETWEEN 2 AND 17 AND length(c_u) - c_dot BETWEEN 1 AND 2 AND instr(substr(c_u, c_dot + 1), '.') = 0))
           AS c_plain
  FROM (
    SELECT *, instr(d_u, '.') AS d_dot, instr(c_u, '.') AS c_dot
    FROM (
      SELECT e.rowid AS line_rowid, e.journal_pk, j.company_id, substr(j.transaction_date, 1, 7) AS period,
             e.account_code, e.partner_cui, e.customer_id, e.supplier_id,
             e.debit AS d, typeof(e.debit) = 'text' AS d_text,
             CASE WHEN substr(e.debit, 1, 1) = '-' THEN -1 ELSE 1 END AS d_sign,
             CASE WHEN substr(e.debit, 1, 1) = '-' THEN substr(e.debit, 2) ELSE e.debit END AS d_u,
             e.credit AS c, typeof(e.credit) = 'text' AS c_text,
             CASE WHEN substr(e.credit, 1, 1) = '-' THEN -1 ELSE 1 END AS c_sign,
             CASE WHEN substr(e.credit, 1, 1) = '-' THEN substr(e.credit, 2) ELSE e.credit END AS c_u
      FROM gl_entry e JOIN gl_journal j ON j.id = e.journal_pk
    )
  )
);

CREATE TRIGGER gl_balance_line_insert AFTER INSERT ON gl_entry
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, lines)
    SELECT j.company_id, substr(j.transaction_date, 1, 7), NEW.account_code,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END, 1
    FROM gl_journal j WHERE j.id = NEW.journal_pk
    ON CONFLICT (company_id, period, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
  INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, account_code, debit_cents, credit_cents,
                                  irregular, lines)
    SELECT j.company_id, COALESCE('P' || NEW.partner_cui, ''), COALESCE(NEW.customer_id, ''), COALESCE(NEW.supplier_id, ''),
           substr(j.transaction_date, 1, 7), NEW.account_code,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END, 1
    FROM gl_journal j WHERE (NEW.partner_cui IS NOT NULL OR NEW.customer_id <> '' OR NEW.supplier_id <> '') AND j.id = NEW.journal_pk
    ON CONFLICT (company_id, partner_key, customer_id, supplier_id, period, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
END;

CREATE TRIGGER gl_balance_line_delete BEFORE DELETE ON gl_entry
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch) AND EXISTS (SELECT 1 FROM gl_journal WHERE id = OLD.journal_pk)
BEGIN
  UPDATE gl_balance SET debit_cents = gl_balance.debit_cents - a.debit_cents, credit_cents = gl_balance.credit_cents - a.credit_cents,
      irregular = gl_balance.irregular - a.irregular, lines = gl_balance.lines - a.lines
    FROM (SELECT j.company_id, substr(j.transaction_date, 1, 7) AS period,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS debit_cents,
                 CASE WHEN (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS credit_cents,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS irregular, 1 AS lines
          FROM gl_journal j WHERE j.id = OLD.journal_pk) AS a
    WHERE gl_balance.company_id = a.company_id AND gl_balance.period = a.period
      AND gl_balance.account_code = OLD.account_code;
  UPDATE gl_partner_balance SET debit_cents = gl_partner_balance.debit_cents - a.debit_cents, credit_cents = gl_partner_balance.credit_cents - a.credit_cents,
      irregular = gl_partner_balance.irregular - a.irregular, lines = gl_partner_balance.lines - a.lines
    FROM (SELECT j.company_id, substr(j.transaction_date, 1, 7) AS period,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS debit_cents,
                 CASE WHEN (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS credit_cents,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS irregular, 1 AS lines
          FROM gl_journal j WHERE j.id = OLD.journal_pk) AS a
    WHERE (OLD.partner_cui IS NOT NULL OR OLD.customer_id <> '' OR OLD.supplier_id <> '')
      AND gl_partner_balance.company_id = a.company_id
      AND gl_partner_balance.partner_key = COALESCE('P' || OLD.partner_cui, '')
      AND gl_partner_balance.customer_id = COALESCE(OLD.customer_id, '')
      AND gl_partner_balance.supplier_id = COALESCE(OLD.supplier_id, '')
      AND gl_partner_balance.period = a.period AND gl_partner_balance.account_code = OLD.account_code;
END;

CREATE TRIGGER gl_balance_line_update_out BEFORE UPDATE OF journal_pk, account_code, debit, credit, partner_cui, customer_id, supplier_id ON gl_entry
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  UPDATE gl_balance SET debit_cents = gl_balance.debit_cents - a.debit_cents, credit_cents = gl_balance.credit_cents - a.credit_cents,
      irregular = gl_balance.irregular - a.irregular, lines = gl_balance.lines - a.lines
    FROM (SELECT j.company_id, substr(j.transaction_date, 1, 7) AS period,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS debit_cents,
                 CASE WHEN (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS credit_cents,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS irregular, 1 AS lines
          FROM gl_journal j WHERE j.id = OLD.journal_pk) AS a
    WHERE gl_balance.company_id = a.company_id AND gl_balance.period = a.period
      AND gl_balance.account_code = OLD.account_code;
  UPDATE gl_partner_balance SET debit_cents = gl_partner_balance.debit_cents - a.debit_cents, credit_cents = gl_partner_balance.credit_cents - a.credit_cents,
      irregular = gl_partner_balance.irregular - a.irregular, lines = gl_partner_balance.lines - a.lines
    FROM (SELECT j.company_id, substr(j.transaction_date, 1, 7) AS period,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS debit_cents,
                 CASE WHEN (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(OLD.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS credit_cents,
                 CASE WHEN (OLD.debit = '0.00' OR (OLD.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.debit) = 'text'
                AND length(OLD.debit) = length(CAST(replace(OLD.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (OLD.credit = '0.00' OR (OLD.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(OLD.credit) = 'text'
                AND length(OLD.credit) = length(CAST(replace(OLD.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(OLD.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = OLD.rowid) END AS irregular, 1 AS lines
          FROM gl_journal j WHERE j.id = OLD.journal_pk) AS a
    WHERE (OLD.partner_cui IS NOT NULL OR OLD.customer_id <> '' OR OLD.supplier_id <> '')
      AND gl_partner_balance.company_id = a.company_id
      AND gl_partner_balance.partner_key = COALESCE('P' || OLD.partner_cui, '')
      AND gl_partner_balance.customer_id = COALESCE(OLD.customer_id, '')
      AND gl_partner_balance.supplier_id = COALESCE(OLD.supplier_id, '')
      AND gl_partner_balance.period = a.period AND gl_partner_balance.account_code = OLD.account_code;
END;

CREATE TRIGGER gl_balance_line_update_in AFTER UPDATE OF journal_pk, account_code, debit, credit, partner_cui, customer_id, supplier_id ON gl_entry
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, lines)
    SELECT j.company_id, substr(j.transaction_date, 1, 7), NEW.account_code,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END, 1
    FROM gl_journal j WHERE j.id = NEW.journal_pk
    ON CONFLICT (company_id, period, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
  INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, account_code, debit_cents, credit_cents,
                                  irregular, lines)
    SELECT j.company_id, COALESCE('P' || NEW.partner_cui, ''), COALESCE(NEW.customer_id, ''), COALESCE(NEW.supplier_id, ''),
           substr(j.transaction_date, 1, 7), NEW.account_code,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(NEW.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END,
           CASE WHEN (NEW.debit = '0.00' OR (NEW.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.debit) = 'text'
                AND length(NEW.debit) = length(CAST(replace(NEW.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (NEW.credit = '0.00' OR (NEW.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(NEW.credit) = 'text'
                AND length(NEW.credit) = length(CAST(replace(NEW.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(NEW.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = NEW.rowid) END, 1
    FROM gl_journal j WHERE (NEW.partner_cui IS NOT NULL OR NEW.customer_id <> '' OR NEW.supplier_id <> '') AND j.id = NEW.journal_pk
    ON CONFLICT (company_id, partner_key, customer_id, supplier_id, period, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
END;
