-- A writer of many journals in one transaction (the month's generation)
-- keeps the ledger's stored sums itself, summed in memory and written once,
-- instead of the triggers' one update per line: while its transaction holds a
-- row in gl_balance_batch the triggers on lines and journals stand aside. The
-- row can never be committed: it refers (deferred) to a row that does not
-- exist, so a writer that did not take it out again before its commit has its
-- commit refused, and the sums stay those of the lines.
CREATE TABLE IF NOT EXISTS gl_balance_batch (
    id INTEGER PRIMARY KEY,
    open_until INTEGER NOT NULL REFERENCES gl_balance_batch(id) DEFERRABLE INITIALLY DEFERRED
);

-- A line deleted with its journal (the cascade) finds no journal any more and
-- has nothing to do: it no longer works out its amounts for nothing.

DROP TRIGGER IF EXISTS gl_balance_line_insert;
CREATE TRIGGER IF NOT EXISTS gl_balance_line_insert AFTER INSERT ON gl_entry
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

DROP TRIGGER IF EXISTS gl_balance_line_delete;
CREATE TRIGGER IF NOT EXISTS gl_balance_line_delete BEFORE DELETE ON gl_entry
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

DROP TRIGGER IF EXISTS gl_balance_journal_delete;
CREATE TRIGGER IF NOT EXISTS gl_balance_journal_delete BEFORE DELETE ON gl_journal
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  UPDATE gl_balance SET (debit_cents, credit_cents, irregular, lines) =
    (SELECT gl_balance.debit_cents - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_balance.credit_cents - SUM(CASE WHEN (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_balance.irregular - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_balance.lines - COUNT(*)
     FROM gl_entry e WHERE e.journal_pk = OLD.id AND e.account_code = gl_balance.account_code)
  WHERE company_id = OLD.company_id AND period = substr(OLD.transaction_date, 1, 7)
    AND account_code IN (SELECT account_code FROM gl_entry WHERE journal_pk = OLD.id);
  UPDATE gl_partner_balance SET (debit_cents, credit_cents, irregular, lines) =
    (SELECT gl_partner_balance.debit_cents - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_partner_balance.credit_cents - SUM(CASE WHEN (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_partner_balance.irregular - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_partner_balance.lines - COUNT(*)
     FROM gl_entry e WHERE e.journal_pk = OLD.id AND e.account_code = gl_partner_balance.account_code
       AND COALESCE('P' || e.partner_cui, '') = gl_partner_balance.partner_key
       AND COALESCE(e.customer_id, '') = gl_partner_balance.customer_id
       AND COALESCE(e.supplier_id, '') = gl_partner_balance.supplier_id)
  WHERE company_id = OLD.company_id AND period = substr(OLD.transaction_date, 1, 7)
    AND (partner_key, customer_id, supplier_id, account_code) IN
        (SELECT COALESCE('P' || partner_cui, ''), COALESCE(customer_id, ''), COALESCE(supplier_id, ''), account_code
         FROM gl_entry WHERE journal_pk = OLD.id AND (gl_entry.partner_cui IS NOT NULL OR gl_entry.customer_id <> '' OR gl_entry.supplier_id <> ''));
END;

DROP TRIGGER IF EXISTS gl_balance_line_update_out;
CREATE TRIGGER IF NOT EXISTS gl_balance_line_update_out BEFORE UPDATE OF journal_pk, account_code, debit, credit, partner_cui, customer_id, supplier_id ON gl_entry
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

DROP TRIGGER IF EXISTS gl_balance_line_update_in;
CREATE TRIGGER IF NOT EXISTS gl_balance_line_update_in AFTER UPDATE OF journal_pk, account_code, debit, credit, partner_cui, customer_id, supplier_id ON gl_entry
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

DROP TRIGGER IF EXISTS gl_balance_journal_move_out;
CREATE TRIGGER IF NOT EXISTS gl_balance_journal_move_out BEFORE UPDATE OF company_id, transaction_date ON gl_journal
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  UPDATE gl_balance SET (debit_cents, credit_cents, irregular, lines) =
    (SELECT gl_balance.debit_cents - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_balance.credit_cents - SUM(CASE WHEN (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_balance.irregular - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_balance.lines - COUNT(*)
     FROM gl_entry e WHERE e.journal_pk = OLD.id AND e.account_code = gl_balance.account_code)
  WHERE company_id = OLD.company_id AND period = substr(OLD.transaction_date, 1, 7)
    AND account_code IN (SELECT account_code FROM gl_entry WHERE journal_pk = OLD.id);
  UPDATE gl_partner_balance SET (debit_cents, credit_cents, irregular, lines) =
    (SELECT gl_partner_balance.debit_cents - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_partner_balance.credit_cents - SUM(CASE WHEN (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_partner_balance.irregular - SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = e.rowid) END),
            gl_partner_balance.lines - COUNT(*)
     FROM gl_entry e WHERE e.journal_pk = OLD.id AND e.account_code = gl_partner_balance.account_code
       AND COALESCE('P' || e.partner_cui, '') = gl_partner_balance.partner_key
       AND COALESCE(e.customer_id, '') = gl_partner_balance.customer_id
       AND COALESCE(e.supplier_id, '') = gl_partner_balance.supplier_id)
  WHERE company_id = OLD.company_id AND period = substr(OLD.transaction_date, 1, 7)
    AND (partner_key, customer_id, supplier_id, account_code) IN
        (SELECT COALESCE('P' || partner_cui, ''), COALESCE(customer_id, ''), COALESCE(supplier_id, ''), account_code
         FROM gl_entry WHERE journal_pk = OLD.id AND (gl_entry.partner_cui IS NOT NULL OR gl_entry.customer_id <> '' OR gl_entry.supplier_id <> ''));
END;

DROP TRIGGER IF EXISTS gl_balance_journal_move_in;
CREATE TRIGGER IF NOT EXISTS gl_balance_journal_move_in AFTER UPDATE OF company_id, transaction_date ON gl_journal
WHEN NOT EXISTS (SELECT 1 FROM gl_balance_batch)
BEGIN
  INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, lines)
    SELECT * FROM (SELECT NEW.company_id AS company_id, substr(NEW.transaction_date, 1, 7) AS period,
                 e.account_code AS account_code,
                 SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END) AS debit_cents,
                 SUM(CASE WHEN (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END) AS credit_cents,
                 SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = e.rowid) END) AS irregular, COUNT(*) AS lines
          FROM gl_entry e WHERE e.journal_pk = NEW.id GROUP BY e.account_code) WHERE true
    ON CONFLICT (company_id, period, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
  INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, account_code, debit_cents, credit_cents,
                                  irregular, lines)
    SELECT * FROM (SELECT NEW.company_id AS company_id, COALESCE('P' || e.partner_cui, '') AS partner_key,
                 COALESCE(e.customer_id, '') AS customer_id, COALESCE(e.supplier_id, '') AS supplier_id,
                 substr(NEW.transaction_date, 1, 7) AS period, e.account_code AS account_code,
                 SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.debit, '.', '') AS INTEGER)
           ELSE (SELECT debit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END) AS debit_cents,
                 SUM(CASE WHEN (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN CAST(replace(e.credit, '.', '') AS INTEGER)
           ELSE (SELECT credit_cents FROM gl_entry_amounts WHERE line_rowid = e.rowid) END) AS credit_cents,
                 SUM(CASE WHEN (e.debit = '0.00' OR (e.debit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.debit) = 'text'
                AND length(e.debit) = length(CAST(replace(e.debit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.debit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
            AND (e.credit = '0.00' OR (e.credit GLOB '*[0-9].[0-9][0-9]' AND typeof(e.credit) = 'text'
                AND length(e.credit) = length(CAST(replace(e.credit, '.', '') AS INTEGER)) + 1
                AND CAST(replace(e.credit, '.', '') AS INTEGER) BETWEEN -999999999999999999 AND 999999999999999999))
           THEN 0
           ELSE (SELECT irregular FROM gl_entry_amounts WHERE line_rowid = e.rowid) END) AS irregular, COUNT(*) AS lines
          FROM gl_entry e WHERE e.journal_pk = NEW.id AND (e.partner_cui IS NOT NULL OR e.customer_id <> '' OR e.supplier_id <> '')
          GROUP BY 2, 3, 4, e.account_code) WHERE true
    ON CONFLICT (company_id, partner_key, customer_id, supplier_id, period, account_code) DO UPDATE SET
      debit_cents = debit_cents + excluded.debit_cents, credit_cents = credit_cents + excluded.credit_cents,
      irregular = irregular + excluded.irregular, lines = lines + excluded.lines;
END;

