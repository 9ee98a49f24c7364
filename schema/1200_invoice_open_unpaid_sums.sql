-- The overview's receivables at a day summed the open lei invoices never
-- paid over a range of an index, one row of it an invoice: the more invoices
-- the history leaves unpaid, the longer the overview. They are now kept
-- summed as the invoices are written, by due day and for the whole company,
-- so that the ageing's totals read a few rows whatever the history holds:
-- the buckets of the last ninety days and those not yet due are the days'
-- sums, the one over ninety days what the company's sum leaves of them, and
-- the few invoices issued after the day read (the sums hold them too) are
-- taken back out one by one.
-- An invoice is kept here while it is owed (queued, submitted or validated),
-- in lei, paid nothing, its total a plain amount of more than one ban
-- (digits, optionally a point and one or two digits, at most thirteen digits
-- in all) and its due date a real day written YYYY-MM-DD; every other
-- invoice is still weighed one by one.
-- A sum kept past 64 bits becomes a real number: its readers then weigh the
-- invoices one by one instead, as they do for a sum the database cannot make.

CREATE VIEW IF NOT EXISTS invoice_open_unpaid_rows AS
SELECT id, company_id, issue_date, due_date, bani FROM (
    SELECT id, company_id, issue_date, status, currency, last_paid_at, settled_on,
           (CASE WHEN CAST(due_date AS TEXT) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND substr(due_date, 6, 2) BETWEEN '01' AND '12' AND substr(due_date, 9, 2) BETWEEN '01' AND CASE substr(due_date, 6, 2) WHEN '02' THEN CASE WHEN CAST(substr(due_date, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(due_date, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(due_date, 1, 4) AS INTEGER) % 400 = 0) THEN '29' ELSE '28' END WHEN '04' THEN '30' WHEN '06' THEN '30' WHEN '09' THEN '30' WHEN '11' THEN '30' ELSE '31' END THEN CAST(due_date AS TEXT) END) AS due_date,
           (CASE WHEN CAST(total_amount AS TEXT) GLOB '[0-9]*' AND CAST(total_amount AS TEXT) NOT GLOB '*[^0-9.]*' AND CAST(total_amount AS TEXT) NOT GLOB '*.*.*' AND CAST(total_amount AS TEXT) NOT GLOB '*.' AND (instr(CAST(total_amount AS TEXT), '.') = 0 OR length(CAST(total_amount AS TEXT)) - instr(CAST(total_amount AS TEXT), '.') <= 2) AND length(replace(CAST(total_amount AS TEXT), '.', '')) <= 13 THEN CAST(CAST(total_amount AS TEXT) AS INTEGER) * 100 + CASE WHEN instr(CAST(total_amount AS TEXT), '.') = 0 THEN 0 ELSE CAST(substr(CAST(total_amount AS TEXT) || '0', instr(CAST(total_amount AS TEXT), '.') + 1, 2) AS INTEGER) END END) AS bani
    FROM invoices)
WHERE status IN ('VALIDATED','SUBMITTED','QUEUED') AND bani > 1 AND due_date IS NOT NULL AND
      coalesce(CAST(currency AS TEXT), 'RON') = 'RON' AND last_paid_at IS NULL AND settled_on IS NULL;

CREATE TABLE IF NOT EXISTS invoice_open_unpaid_due_sums (
    company_id TEXT NOT NULL,
    due_date TEXT NOT NULL,
    bani INTEGER NOT NULL,
    invoice_count INTEGER NOT NULL,
    PRIMARY KEY (company_id, due_date)
) WITHOUT ROWID;

CREATE TABLE IF NOT EXISTS invoice_open_unpaid_totals (
    company_id TEXT PRIMARY KEY NOT NULL,
    bani INTEGER NOT NULL,
    invoice_count INTEGER NOT NULL
) WITHOUT ROWID;

-- Invoice by invoice, as the writes below add them (a SUM past 64 bits would
-- fail the migration; an addition turns real).
INSERT INTO invoice_open_unpaid_due_sums (company_id, due_date, bani, invoice_count)
SELECT company_id, due_date, bani, 1 FROM invoice_open_unpaid_rows WHERE true
ON CONFLICT (company_id, due_date) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1;
INSERT INTO invoice_open_unpaid_totals (company_id, bani, invoice_count)
SELECT company_id, bani, 1 FROM invoice_open_unpaid_rows WHERE true
ON CONFLICT (company_id) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1;

-- An invoice comes into the sums after its write, and leaves them before it:
-- the view reads the row as it then is.
CREATE TRIGGER invoice_open_unpaid_insert AFTER INSERT ON invoices
BEGIN
  INSERT INTO invoice_open_unpaid_due_sums (company_id, due_date, bani, invoice_count)
  SELECT company_id, due_date, bani, 1 FROM invoice_open_unpaid_rows WHERE id = NEW.id
  ON CONFLICT (company_id, due_date) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1;
  INSERT INTO invoice_open_unpaid_totals (company_id, bani, invoice_count)
  SELECT company_id, bani, 1 FROM invoice_open_unpaid_rows WHERE id = NEW.id
  ON CONFLICT (company_id) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1;
END;

CREATE TRIGGER invoice_open_unpaid_update_out
BEFORE UPDATE OF company_id, status, total_amount, due_date, currency, last_paid_at, settled_on ON invoices
BEGIN
  UPDATE invoice_open_unpaid_due_sums
  SET bani = bani - (SELECT bani FROM invoice_open_unpaid_rows WHERE id = OLD.id), invoice_count = invoice_count - 1
  WHERE (company_id, due_date) IN (SELECT company_id, due_date FROM invoice_open_unpaid_rows WHERE id = OLD.id);
  DELETE FROM invoice_open_unpaid_due_sums
  WHERE invoice_count = 0 AND (company_id, due_date) IN (SELECT company_id, due_date FROM invoice_open_unpaid_rows WHERE id = OLD.id);
  UPDATE invoice_open_unpaid_totals
  SET bani = bani - (SELECT bani FROM invoice_open_unpaid_rows WHERE id = OLD.id), invoice_count = invoice_count - 1
  WHERE company_id IN (SELECT company_id FROM invoice_open_unpaid_rows WHERE id = OLD.id);
END;

CREATE TRIGGER invoice_open_unpaid_update_in
AFTER UPDATE OF company_id, status, total_amount, due_date, currency, last_paid_at, settled_on ON invoices
BEGIN
  INSERT INTO invoice_open_unpaid_due_sums (company_id, due_date, bani, invoice_count)
  SELECT company_id, due_date, bani, 1 FROM invoice_open_unpaid_rows WHERE id = NEW.id
  ON CONFLICT (company_id, due_date) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1;
  INSERT INTO invoice_open_unpaid_totals (company_id, bani, invoice_count)
  SELECT company_id, bani, 1 FROM invoice_open_unpaid_rows WHERE id = NEW.id
  ON CONFLICT (company_id) DO UPDATE SET bani = bani + excluded.bani, invoice_count = invoice_count + 1;
END;

CREATE TRIGGER invoice_open_unpaid_delete BEFORE DELETE ON invoices
BEGIN
  UPDATE invoice_open_unpaid_due_sums
  SET bani = bani - (SELECT bani FROM invoice_open_unpaid_rows WHERE id = OLD.id), invoice_count = invoice_count - 1
  WHERE (company_id, due_date) IN (SELECT company_id, due_date FROM invoice_open_unpaid_rows WHERE id = OLD.id);
  DELETE FROM invoice_open_unpaid_due_sums
  WHERE invoice_count = 0 AND (company_id, due_date) IN (SELECT company_id, due_date FROM invoice_open_unpaid_rows WHERE id = OLD.id);
  UPDATE invoice_open_unpaid_totals
  SET bani = bani - (SELECT bani FROM invoice_open_unpaid_rows WHERE id = OLD.id), invoice_count = invoice_count - 1
  WHERE company_id IN (SELECT company_id FROM invoice_open_unpaid_rows WHERE id = OLD.id);
END;

-- The index the sums were read from before.
DROP INDEX IF EXISTS idx_invoices_open_unpaid;
