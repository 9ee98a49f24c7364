-- The payables' ageing at a date weighs every invoice received up to it
-- against its payments up to it, as the receivables' did: each received
-- invoice now keeps, from its own payments, the same three figures the issued
-- invoices keep (see the migration that added them there): settled_on,
-- paid_bani and last_paid_at, with the same plain amounts, kept by triggers in
-- the writer's own transaction from the view that sums one invoice's payments
-- (its company's payments only, as the ageing counts them).
ALTER TABLE received_invoices ADD COLUMN settled_on TEXT;
ALTER TABLE received_invoices ADD COLUMN paid_bani INTEGER;
ALTER TABLE received_invoices ADD COLUMN last_paid_at TEXT;

-- A payment's amount: whether it is plain, and its bani when it is.
CREATE VIEW IF NOT EXISTS received_payment_plain_amounts AS
SELECT received_invoice_id, company_id, paid_at,
       a GLOB '[0-9]*' AND a NOT GLOB '*[^0-9.]*' AND a NOT GLOB '*.*.*' AND a NOT GLOB '*.'
             AND (instr(a, '.') = 0 OR length(a) - instr(a, '.') <= 2) AND length(replace(a, '.', '')) <= 13 AS plain,
       CASE WHEN a GLOB '[0-9]*' AND a NOT GLOB '*[^0-9.]*' AND a NOT GLOB '*.*.*' AND a NOT GLOB '*.'
             AND (instr(a, '.') = 0 OR length(a) - instr(a, '.') <= 2) AND length(replace(a, '.', '')) <= 13 THEN CAST(a AS INTEGER) * 100 +
             CASE WHEN instr(a, '.') = 0 THEN 0 ELSE CAST(substr(a || '0', instr(a, '.') + 1, 2) AS INTEGER) END END AS bani
FROM (SELECT received_invoice_id, company_id, paid_at, CAST(amount AS TEXT) AS a FROM received_invoice_payments);

-- A received invoice's three, as the triggers write them.
CREATE VIEW IF NOT EXISTS received_invoice_paid_state AS
SELECT x.received_invoice_id,
       CASE WHEN x.irregular > 0 OR NOT x.plain THEN NULL
            WHEN x.cents <= 1 THEN ''
            ELSE (SELECT min(w.paid_at) FROM (
                    SELECT p.paid_at, SUM(p.bani) OVER (ORDER BY p.paid_at) AS run FROM received_payment_plain_amounts p
                    WHERE p.received_invoice_id = x.received_invoice_id AND +p.company_id = x.company_id) w
                  WHERE x.cents - w.run <= 1) END AS settled_on,
       CASE WHEN x.irregular > 0 THEN NULL ELSE x.bani END AS paid_bani,
       x.last_paid_at
FROM (SELECT i.id AS received_invoice_id, i.company_id, i.plain, i.cents,
             (SELECT COUNT(*) FROM received_payment_plain_amounts p
              WHERE p.received_invoice_id = i.id AND +p.company_id = i.company_id AND NOT p.plain) AS irregular,
             (SELECT COALESCE(SUM(p.bani), 0) FROM received_payment_plain_amounts p
              WHERE p.received_invoice_id = i.id AND +p.company_id = i.company_id) AS bani,
             (SELECT max(p.paid_at) FROM received_payment_plain_amounts p
              WHERE p.received_invoice_id = i.id AND +p.company_id = i.company_id) AS last_paid_at
      FROM (SELECT id, company_id,
                   t GLOB '[0-9]*' AND t NOT GLOB '*[^0-9.]*' AND t NOT GLOB '*.*.*' AND t NOT GLOB '*.'
             AND (instr(t, '.') = 0 OR length(t) - instr(t, '.') <= 2) AND length(replace(t, '.', '')) <= 13 AS plain,
                   CASE WHEN t GLOB '[0-9]*' AND t NOT GLOB '*[^0-9.]*' AND t NOT GLOB '*.*.*' AND t NOT GLOB '*.'
             AND (instr(t, '.') = 0 OR length(t) - instr(t, '.') <= 2) AND length(replace(t, '.', '')) <= 13 THEN CAST(t AS INTEGER) * 100 +
             CASE WHEN instr(t, '.') = 0 THEN 0 ELSE CAST(substr(t || '0', instr(t, '.') + 1, 2) AS INTEGER) END END AS cents
            FROM (SELECT id, company_id, CAST(total_amount AS TEXT) AS t FROM received_invoices)) i) x;

UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) =
    (SELECT settled_on, paid_bani, last_paid_at FROM received_invoice_paid_state WHERE received_invoice_id = received_invoices.id);

CREATE TRIGGER received_paid_payment_insert AFTER INSERT ON received_invoice_payments
BEGIN
  UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM received_invoice_paid_state WHERE received_invoice_id = received_invoices.id)
  WHERE id = NEW.received_invoice_id;
END;

CREATE TRIGGER received_paid_payment_delete AFTER DELETE ON received_invoice_payments
BEGIN
  UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM received_invoice_paid_state WHERE received_invoice_id = received_invoices.id)
  WHERE id = OLD.received_invoice_id;
END;

CREATE TRIGGER received_paid_payment_update AFTER UPDATE OF received_invoice_id, company_id, amount, paid_at ON received_invoice_payments
BEGIN
  UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM received_invoice_paid_state WHERE received_invoice_id = received_invoices.id)
  WHERE id IN (OLD.received_invoice_id, NEW.received_invoice_id);
END;

-- A total or company changed: the figures are made again.
CREATE TRIGGER received_paid_total_update AFTER UPDATE OF total_amount, company_id ON received_invoices
WHEN NEW.total_amount IS NOT OLD.total_amount OR NEW.company_id IS NOT OLD.company_id
BEGIN
  UPDATE received_invoices SET (settled_on, paid_bani, last_paid_at) =
      (SELECT settled_on, paid_bani, last_paid_at FROM received_invoice_paid_state WHERE received_invoice_id = received_invoices.id)
  WHERE id = NEW.id;
END;

-- The received invoices that may be open at a date, with what the ageing
-- weighs them by: those paid off by then are the range of settled_on it skips.
CREATE INDEX IF NOT EXISTS idx_received_open
    ON received_invoices(company_id, settled_on, issue_date, issuer_cui, total_amount, currency, exchange_rate,
                         paid_bani, last_paid_at, id);
