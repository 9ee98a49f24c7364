-- The ageing of the issued invoices at a date weighs every invoice issued up
-- to it against its payments up to it: ten years hold some hundred thousand
-- of each, and all but the few still owed are paid off. Each invoice now
-- keeps, from its own payments, what lets the ageing step only the invoices
-- that may be open at the date and leave the payments of most of them unread:
--   settled_on   the day (the payment's paid_at) from which the payments
--                made up to it leave at most one ban open, and every later
--                day too; '' when the total itself is at most one ban; NULL
--                when not known (some payment or the total is no plain
--                amount, or the invoice is not paid off): the invoice is
--                then weighed at every date;
--   paid_bani    the sum of its payments in whole bani, NULL when not known
--                (some payment is no plain amount, or the sum was never made);
--   last_paid_at the latest paid_at of its payments, NULL when none.
-- A plain amount here: digits, optionally a point and one or two digits, at
-- most thirteen digits in all: never negative, so a sum of payments only
-- grows with the day. Anything else leaves the three unknown and the ageing
-- reads the invoice's payments themselves, as before.
-- Kept by the triggers below, in the writer's own transaction, from the view
-- that sums one invoice's payments (its company's payments only, as the
-- ageing counts them).
ALTER TABLE invoices ADD COLUMN settled_on TEXT;
ALTER TABLE invoices ADD COLUMN paid_bani INTEGER;
ALTER TABLE invoices ADD COLUMN last_paid_at TEXT;

-- A payment's amount: whether it is plain, and its bani when it is.
CREATE VIEW IF NOT EXISTS payment_plain_amounts AS
SELECT invoice_id, company_id, paid_at,
       a GLOB '[0-9]*' AND a NOT GLOB '*[^0-9.]*' AND a NOT GLOB '*.*.*' AND a NOT GLOB '*.'
             AND (instr(a, '.') = 0 OR length(a) - instr(a, '.') <= 2) AND length(replace(a, '.', '')) <= 13 AS plain,
       CASE WHEN a GLOB '[0-9]*' AND a NOT GLOB '*[^0-9.]*' AND a NOT GLOB '*.*.*' AND a NOT GLOB '*.'
             AND (instr(a, '.') = 0 OR length(a) - instr(a, '.') <= 2) AND length(replace(a, '.', '')) <= 13 THEN CAST(a AS INTEGER) * 100 +
             CASE WHEN instr(a, '.') = 0 THEN 0 ELSE CAST(substr(a || '0', instr(a, '.') + 1, 2) AS INTEGER) END END AS bani
FROM (SELECT invoice_id, company_id, paid_at, CAST(amount AS TEXT) AS a FROM payments);

-- An invoice's three, as the triggers write them.
CREATE VIEW IF NOT EXISTS invoice_paid_state AS
SELECT x.invoice_id,
       CASE WHEN x.irregular > 0 OR NOT x.plain THEN NULL
            WHEN x.cents <= 1 THEN ''
            ELSE (SELECT min(w.paid_at) FROM (
                    SELECT p.paid_at, SUM(p.bani) OVER (ORDER BY p.paid_at) AS run FROM payment_plain_amounts p
                    WHERE p.invoice_id = x.invoice_id AND +p.company_id = x.company_id) w
                  WHERE x.cents - w.run <= 1) END AS settled_on,
       CASE WHEN x.irregular > 0 THEN NULL ELSE x.bani END AS paid_bani,
       x.last_paid_at
FROM (SELECT i.id AS invoice_id, i.company_id, i.plain, i.cents,
             (SELECT COUNT(*) FROM payment_plain_amounts p
              WHERE p.invoice_id = i.id AND +p.company_id = i.company_id AND NOT p.plain) AS irregular,
             (SELECT COALESCE(SUM(p.bani), 0) FROM payment_plain_amounts p
              WHERE p.invoice_id = i.id AND +p.company_id = i.company_id) AS bani,
             (SELECT max(p.paid_at) FROM payment_plain_amounts p
              WHERE p.invoice_id = i.id AND +p.company_id = i.company_id) AS last_paid_at
      FROM (SELECT id, company_id,
                   t GLOB '[0-9]*' AND t NOT GLOB '*[^0-9.]*' AND t NOT GLOB '*.*.*' AND t NOT GLOB '*.'
             AND (instr(t, '.') = 0 OR length(t) - instr(t, '.') <= 2) AND length(replace(t, '.', '')) <= 13 AS plain,
                   CASE WHEN t GLOB '[0-9]*' AND t NOT GLOB '*[^0-9.]*' AND t NOT GLOB '*.*.*' AND t NOT GLOB '*.'
             AND (instr(t, '.') = 0 OR length(t) - instr(t, '.') <= 2) AND length(replace(t, '.', '')) <= 13 THEN CAST(t AS INTEGER) * 100 +
             CASE WHEN instr(t, '.') = 0 THEN 0 ELSE CAST(substr(t || '0', instr(t, '.') + 1, 2) AS INTEGER) END END AS cents
            FROM (SELECT id, company_id, CAST(total_amount AS TEXT) AS t FROM invoices)) i) x;

UPDATE invoices SET (settled_on, paid_bani, last_paid_at) =
    (SELECT settled_on, paid_bani, last_paid_at FROM invoice_paid_state WHERE invoice_id = invoices.id);

CREATE TRIGGER invoice_paid_payment_insert AFTER INSERT ON payments
BEGIN
  UPDATE invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM invoice_paid_state WHERE invoice_id = invoices.id)
  WHERE id = NEW.invoice_id;
END;

CREATE TRIGGER invoice_paid_payment_delete AFTER DELETE ON payments
BEGIN
  UPDATE invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM invoice_paid_state WHERE invoice_id = invoices.id)
  WHERE id = OLD.invoice_id;
END;

CREATE TRIGGER invoice_paid_payment_update AFTER UPDATE OF invoice_id, company_id, amount, paid_at ON payments
BEGIN
  UPDATE invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM invoice_paid_state WHERE invoice_id = invoices.id)
  WHERE id IN (OLD.invoice_id, NEW.invoice_id);
END;

-- A total or company changed (a draft's, mostly: the sums stay unknown until a payment).
CREATE TRIGGER invoice_paid_total_update AFTER UPDATE OF total_amount, company_id ON invoices
WHEN NEW.total_amount IS NOT OLD.total_amount OR NEW.company_id IS NOT OLD.company_id
BEGIN
  UPDATE invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM invoice_paid_state WHERE invoice_id = invoices.id)
  WHERE id = NEW.id;
END;

-- The owed invoices that may be open at a date, with what the ageing weighs
-- them by: those paid off by then are the range of settled_on it skips.
CREATE INDEX IF NOT EXISTS idx_invoices_open
    ON invoices(company_id, status, settled_on, issue_date, contact_id, due_date, total_amount, currency,
                exchange_rate, paid_bani, last_paid_at, id)
    WHERE status IN ('VALIDATED','SUBMITTED','QUEUED');
