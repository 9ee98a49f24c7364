-- The ageing's totals at a day: the open lei invoices not paid at all whose
-- total is a plain amount and whose due date is a real day are summed by the
-- database, one range of due dates (one bucket of days past due) at a time,
-- without a row of them reaching the program; only the others (another
-- currency, a total or a due date of another form, a payment) are weighed
-- one by one as before.
-- Two expressions are kept in the index below, so that the sums read them
-- from it instead of working them out again at each row:
--   the total in whole bani when it is a plain amount (digits, optionally a
--   point and one or two digits, at most thirteen digits in all, as the
--   invoice's paid state reads it), NULL for any other total;
--   the due date when it is a real day written YYYY-MM-DD (a text that then
--   orders as the days do), NULL for any other.
CREATE INDEX IF NOT EXISTS idx_invoices_open_unpaid
    ON invoices(company_id, status,
                (CASE WHEN CAST(due_date AS TEXT) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND substr(due_date, 6, 2) BETWEEN '01' AND '12' AND substr(due_date, 9, 2) BETWEEN '01' AND CASE substr(due_date, 6, 2) WHEN '02' THEN CASE WHEN CAST(substr(due_date, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(due_date, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(due_date, 1, 4) AS INTEGER) % 400 = 0) THEN '29' ELSE '28' END WHEN '04' THEN '30' WHEN '06' THEN '30' WHEN '09' THEN '30' WHEN '11' THEN '30' ELSE '31' END THEN CAST(due_date AS TEXT) END),
                settled_on, issue_date,
                (CASE WHEN CAST(total_amount AS TEXT) GLOB '[0-9]*' AND CAST(total_amount AS TEXT) NOT GLOB '*[^0-9.]*' AND CAST(total_amount AS TEXT) NOT GLOB '*.*.*' AND CAST(total_amount AS TEXT) NOT GLOB '*.' AND (instr(CAST(total_amount AS TEXT), '.') = 0 OR length(CAST(total_amount AS TEXT)) - instr(CAST(total_amount AS TEXT), '.') <= 2) AND length(replace(CAST(total_amount AS TEXT), '.', '')) <= 13 THEN CAST(CAST(total_amount AS TEXT) AS INTEGER) * 100 + CASE WHEN instr(CAST(total_amount AS TEXT), '.') = 0 THEN 0 ELSE CAST(substr(CAST(total_amount AS TEXT) || '0', instr(CAST(total_amount AS TEXT), '.') + 1, 2) AS INTEGER) END END))
    WHERE status IN ('VALIDATED','SUBMITTED','QUEUED') AND
          (CASE WHEN CAST(total_amount AS TEXT) GLOB '[0-9]*' AND CAST(total_amount AS TEXT) NOT GLOB '*[^0-9.]*' AND CAST(total_amount AS TEXT) NOT GLOB '*.*.*' AND CAST(total_amount AS TEXT) NOT GLOB '*.' AND (instr(CAST(total_amount AS TEXT), '.') = 0 OR length(CAST(total_amount AS TEXT)) - instr(CAST(total_amount AS TEXT), '.') <= 2) AND length(replace(CAST(total_amount AS TEXT), '.', '')) <= 13 THEN CAST(CAST(total_amount AS TEXT) AS INTEGER) * 100 + CASE WHEN instr(CAST(total_amount AS TEXT), '.') = 0 THEN 0 ELSE CAST(substr(CAST(total_amount AS TEXT) || '0', instr(CAST(total_amount AS TEXT), '.') + 1, 2) AS INTEGER) END END) IS NOT NULL AND
          (CASE WHEN CAST(due_date AS TEXT) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND substr(due_date, 6, 2) BETWEEN '01' AND '12' AND substr(due_date, 9, 2) BETWEEN '01' AND CASE substr(due_date, 6, 2) WHEN '02' THEN CASE WHEN CAST(substr(due_date, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(due_date, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(due_date, 1, 4) AS INTEGER) % 400 = 0) THEN '29' ELSE '28' END WHEN '04' THEN '30' WHEN '06' THEN '30' WHEN '09' THEN '30' WHEN '11' THEN '30' ELSE '31' END THEN CAST(due_date AS TEXT) END) IS NOT NULL AND
          coalesce(CAST(currency AS TEXT), 'RON') = 'RON' AND last_paid_at IS NULL;

-- The other owed invoices, with what the ageing weighs them by.
CREATE INDEX IF NOT EXISTS idx_invoices_open_irregular
    ON invoices(company_id, status, settled_on, issue_date, contact_id, due_date, total_amount, currency,
                exchange_rate, paid_bani, last_paid_at, id)
    WHERE status IN ('VALIDATED','SUBMITTED','QUEUED') AND
          ((CASE WHEN CAST(total_amount AS TEXT) GLOB '[0-9]*' AND CAST(total_amount AS TEXT) NOT GLOB '*[^0-9.]*' AND CAST(total_amount AS TEXT) NOT GLOB '*.*.*' AND CAST(total_amount AS TEXT) NOT GLOB '*.' AND (instr(CAST(total_amount AS TEXT), '.') = 0 OR length(CAST(total_amount AS TEXT)) - instr(CAST(total_amount AS TEXT), '.') <= 2) AND length(replace(CAST(total_amount AS TEXT), '.', '')) <= 13 THEN CAST(CAST(total_amount AS TEXT) AS INTEGER) * 100 + CASE WHEN instr(CAST(total_amount AS TEXT), '.') = 0 THEN 0 ELSE CAST(substr(CAST(total_amount AS TEXT) || '0', instr(CAST(total_amount AS TEXT), '.') + 1, 2) AS INTEGER) END END) IS NULL OR
           (CASE WHEN CAST(due_date AS TEXT) GLOB '[0-9][0-9][0-9][0-9]-[0-9][0-9]-[0-9][0-9]' AND substr(due_date, 6, 2) BETWEEN '01' AND '12' AND substr(due_date, 9, 2) BETWEEN '01' AND CASE substr(due_date, 6, 2) WHEN '02' THEN CASE WHEN CAST(substr(due_date, 1, 4) AS INTEGER) % 4 = 0 AND (CAST(substr(due_date, 1, 4) AS INTEGER) % 100 <> 0 OR CAST(substr(due_date, 1, 4) AS INTEGER) % 400 = 0) THEN '29' ELSE '28' END WHEN '04' THEN '30' WHEN '06' THEN '30' WHEN '09' THEN '30' WHEN '11' THEN '30' ELSE '31' END THEN CAST(due_date AS TEXT) END) IS NULL OR
           coalesce(CAST(currency AS TEXT), 'RON') <> 'RON' OR last_paid_at IS NOT NULL);
