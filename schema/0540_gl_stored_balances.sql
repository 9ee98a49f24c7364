-- The ledger's turnover per month, kept beside the lines so that a report's
-- opening is a few hundred stored sums instead of every line since the first
-- day. Per company, month (the first seven characters of the journal's date)
-- and account: the debit and credit turnover in whole bani, the number of
-- lines, and how many of them carry an amount text that is not a plain
-- two-decimal amount (those are summed by the readers from the lines
-- themselves, exactly, so a stored sum never stands in for them).
--
-- The sums are kept by triggers on the lines and journals, so every writer
-- keeps them exact in its own transaction: a posting, a journal replaced or
-- deleted, a closing, a line changed in place, a restored file. The repair
-- command rebuilds them from the lines with the same view the triggers use.
-- The journal's lines are found through the wider index on (journal_pk,
-- account_code, debit, credit, partner_cui); the narrow one only cost every
-- posting another index to keep.
DROP INDEX IF EXISTS idx_gl_entry_journal;

CREATE TABLE IF NOT EXISTS gl_balance (
    company_id TEXT NOT NULL,
    period TEXT NOT NULL,
    account_code TEXT NOT NULL,
    debit_cents INTEGER NOT NULL DEFAULT 0,
    credit_cents INTEGER NOT NULL DEFAULT 0,
    irregular INTEGER NOT NULL DEFAULT 0,
    lines INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, period, account_code)
) WITHOUT ROWID;

-- The same per partner of a line: its partner code (partner_key: 'P' and the
-- stored partner_cui, any text; '' for a line without one), its customer id
-- and its supplier id ('' for none). A line with none of the three has no row.
CREATE TABLE IF NOT EXISTS gl_partner_balance (
    company_id TEXT NOT NULL,
    partner_key TEXT NOT NULL,
    customer_id TEXT NOT NULL,
    supplier_id TEXT NOT NULL,
    period TEXT NOT NULL,
    account_code TEXT NOT NULL,
    debit_cents INTEGER NOT NULL DEFAULT 0,
    credit_cents INTEGER NOT NULL DEFAULT 0,
    irregular INTEGER NOT NULL DEFAULT 0,
    lines INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, partner_key, customer_id, supplier_id, period, account_code)
) WITHOUT ROWID;

-- Every line with its journal's company and month and its amounts in bani.
-- A plain amount is what the posting writes: an optional minus, 1 to 16
-- digits, optionally a point and one or two digits. Anything else that is not
-- blank is counted as irregular and adds nothing here. The posting's own form
-- ("-12.30", "0.00": the bani with their point, no leading zero) is read
-- first, straight from the text.
CREATE VIEW IF NOT EXISTS gl_entry_amounts AS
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

-- The triggers read an amount in the posting's own form ("-12.30", "0.00":
-- the cents with their point, no leading zero) straight from the line; any
-- other text is read through the view.

-- A new line counts in its journal's month.
CREATE TRIGGER IF NOT EXISTS gl_balance_line_insert AFTER INSERT ON gl_entry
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

-- A line removed on its own leaves its month. When a whole journal goes, the
-- journal's trigger has taken its lines out first, and the lines that follow
-- it (the cascade) no longer find their journal, so nothing counts twice.
CREATE TRIGGER IF NOT EXISTS gl_balance_line_delete BEFORE DELETE ON gl_entry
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

-- A journal deleted (or replaced: deleted, then posted again) takes all its
-- lines out of their month.
CREATE TRIGGER IF NOT EXISTS gl_balance_journal_delete BEFORE DELETE ON gl_journal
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

-- A line changed in place moves from what it was to what it is.
CREATE TRIGGER IF NOT EXISTS gl_balance_line_update_out BEFORE UPDATE OF journal_pk, account_code, debit, credit, partner_cui, customer_id, supplier_id ON gl_entry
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

CREATE TRIGGER IF NOT EXISTS gl_balance_line_update_in AFTER UPDATE OF journal_pk, account_code, debit, credit, partner_cui, customer_id, supplier_id ON gl_entry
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

-- A journal moved to another date or company moves its lines with it.
CREATE TRIGGER IF NOT EXISTS gl_balance_journal_move_out BEFORE UPDATE OF company_id, transaction_date ON gl_journal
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

CREATE TRIGGER IF NOT EXISTS gl_balance_journal_move_in AFTER UPDATE OF company_id, transaction_date ON gl_journal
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

-- A company removed takes its sums with it (its journals have already left them).
CREATE TRIGGER IF NOT EXISTS gl_balance_company_delete AFTER DELETE ON companies
BEGIN
  DELETE FROM gl_balance WHERE company_id = OLD.id;
  DELETE FROM gl_partner_balance WHERE company_id = OLD.id;
END;

-- The books already kept.
INSERT INTO gl_balance (company_id, period, account_code, debit_cents, credit_cents, irregular, lines)
  SELECT company_id, period, account_code, SUM(debit_cents), SUM(credit_cents), SUM(irregular), COUNT(*)
  FROM gl_entry_amounts GROUP BY company_id, period, account_code;

INSERT INTO gl_partner_balance (company_id, partner_key, customer_id, supplier_id, period, account_code,
                                debit_cents, credit_cents, irregular, lines)
  SELECT company_id, partner_key, customer_key, supplier_key, period, account_code, SUM(debit_cents),
         SUM(credit_cents), SUM(irregular), COUNT(*)
  FROM gl_entry_amounts WHERE partner_key <> '' OR customer_key <> '' OR supplier_key <> ''
  GROUP BY company_id, partner_key, customer_key, supplier_key, period, account_code;
