-- The stock card's totals kept beside its rows, so that a page of a card of
-- years of movements costs the page and not every row of the card. Per
-- company, product and location (gestiune_key: the location's id, '' for the
-- rows kept without one): the rows, what came in and what went out, the
-- quantities in millionths and the values in bani, and how many rows carry a
-- quantity or a value that is not in the form the stock writers store
-- ("12.500000", "-3.25"; at most 18 digits). Those add nothing here and the
-- card then adds its rows up itself, exactly, so a stored sum never stands in
-- for them.
--
-- Triggers on the rows keep the sums in the transaction of every writer: a
-- movement recorded, a card valued again, a document edited or deleted, a
-- product or a company removed.
CREATE TABLE IF NOT EXISTS stock_card_sums (
    company_id TEXT NOT NULL,
    product_id TEXT NOT NULL,
    gestiune_key TEXT NOT NULL,
    rows INTEGER NOT NULL DEFAULT 0,
    in_qty INTEGER NOT NULL DEFAULT 0,
    in_value INTEGER NOT NULL DEFAULT 0,
    out_qty INTEGER NOT NULL DEFAULT 0,
    out_value INTEGER NOT NULL DEFAULT 0,
    irregular INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, product_id, gestiune_key)
) WITHOUT ROWID;

-- Each row's part of its sums, as the triggers below count it: one row, its
-- quantity in millionths and its value in bani when both are in the stored
-- form, else nothing and one irregular row.
CREATE VIEW IF NOT EXISTS stock_ledger_amounts AS
SELECT company_id, product_id, gestiune_key, 1 AS rows,
       CASE WHEN incoming AND ok THEN q ELSE 0 END AS in_qty, CASE WHEN incoming AND ok THEN v ELSE 0 END AS in_value,
       CASE WHEN NOT incoming AND ok THEN q ELSE 0 END AS out_qty, CASE WHEN NOT incoming AND ok THEN v ELSE 0 END AS out_value,
       NOT ok AS irregular
FROM (SELECT *, q IS NOT NULL AND v IS NOT NULL AS ok FROM (
  SELECT stock_ledger.company_id AS company_id, stock_ledger.product_id AS product_id,
         COALESCE(stock_ledger.gestiune_id, '') AS gestiune_key, stock_ledger.direction = 'IN' AS incoming,
         CASE WHEN typeof(stock_ledger.qty) = 'text' AND stock_ledger.qty GLOB '*[0-9].[0-9][0-9][0-9][0-9][0-9][0-9]' AND length(stock_ledger.qty) <= 19
           AND (CASE WHEN substr(stock_ledger.qty, 1, 1) = '-' THEN substr(stock_ledger.qty, 2) ELSE stock_ledger.qty END) NOT GLOB '*[^0-9.]*'
           AND instr(substr(stock_ledger.qty, 1, length(stock_ledger.qty) - 7), '.') = 0
           THEN CAST(replace(stock_ledger.qty, '.', '') AS INTEGER) END AS q,
         CASE WHEN typeof(stock_ledger.value) = 'text' AND stock_ledger.value GLOB '*[0-9].[0-9][0-9]' AND length(stock_ledger.value) <= 19
           AND (CASE WHEN substr(stock_ledger.value, 1, 1) = '-' THEN substr(stock_ledger.value, 2) ELSE stock_ledger.value END) NOT GLOB '*[^0-9.]*'
           AND instr(substr(stock_ledger.value, 1, length(stock_ledger.value) - 3), '.') = 0
           THEN CAST(replace(stock_ledger.value, '.', '') AS INTEGER) END AS v FROM stock_ledger));

INSERT INTO stock_card_sums (company_id, product_id, gestiune_key, rows, in_qty, in_value, out_qty, out_value, irregular)
SELECT company_id, product_id, gestiune_key, SUM(rows), SUM(in_qty), SUM(in_value), SUM(out_qty), SUM(out_value),
       SUM(irregular)
FROM stock_ledger_amounts
GROUP BY company_id, product_id, gestiune_key;

CREATE TRIGGER IF NOT EXISTS stock_card_sums_insert AFTER INSERT ON stock_ledger
BEGIN
  INSERT INTO stock_card_sums (company_id, product_id, gestiune_key, rows, in_qty, in_value, out_qty, out_value, irregular)
    SELECT company_id, product_id, gestiune_key, 1 AS rows,
           CASE WHEN incoming AND ok THEN q ELSE 0 END AS in_qty, CASE WHEN incoming AND ok THEN v ELSE 0 END AS in_value,
           CASE WHEN NOT incoming AND ok THEN q ELSE 0 END AS out_qty, CASE WHEN NOT incoming AND ok THEN v ELSE 0 END AS out_value,
           NOT ok AS irregular
    FROM (SELECT *, q IS NOT NULL AND v IS NOT NULL AS ok FROM (
      SELECT NEW.company_id AS company_id, NEW.product_id AS product_id,
             COALESCE(NEW.gestiune_id, '') AS gestiune_key, NEW.direction = 'IN' AS incoming,
             CASE WHEN typeof(NEW.qty) = 'text' AND NEW.qty GLOB '*[0-9].[0-9][0-9][0-9][0-9][0-9][0-9]' AND length(NEW.qty) <= 19
               AND (CASE WHEN substr(NEW.qty, 1, 1) = '-' THEN substr(NEW.qty, 2) ELSE NEW.qty END) NOT GLOB '*[^0-9.]*'
               AND instr(substr(NEW.qty, 1, length(NEW.qty) - 7), '.') = 0
               THEN CAST(replace(NEW.qty, '.', '') AS INTEGER) END AS q,
             CASE WHEN typeof(NEW.value) = 'text' AND NEW.value GLOB '*[0-9].[0-9][0-9]' AND length(NEW.value) <= 19
               AND (CASE WHEN substr(NEW.value, 1, 1) = '-' THEN substr(NEW.value, 2) ELSE NEW.value END) NOT GLOB '*[^0-9.]*'
               AND instr(substr(NEW.value, 1, length(NEW.value) - 3), '.') = 0
               THEN CAST(replace(NEW.value, '.', '') AS INTEGER) END AS v)) WHERE true
    ON CONFLICT (company_id, product_id, gestiune_key) DO UPDATE SET
      rows = rows + excluded.rows, in_qty = in_qty + excluded.in_qty, in_value = in_value + excluded.in_value,
      out_qty = out_qty + excluded.out_qty, out_value = out_value + excluded.out_value,
      irregular = irregular + excluded.irregular;
END;

-- A row removed (on its own, or with its product or company) leaves its sums;
-- a location left without rows has none.
CREATE TRIGGER IF NOT EXISTS stock_card_sums_delete AFTER DELETE ON stock_ledger
BEGIN
  UPDATE stock_card_sums SET rows = stock_card_sums.rows - a.rows, in_qty = stock_card_sums.in_qty - a.in_qty,
      in_value = stock_card_sums.in_value - a.in_value, out_qty = stock_card_sums.out_qty - a.out_qty,
      out_value = stock_card_sums.out_value - a.out_value, irregular = stock_card_sums.irregular - a.irregular
    FROM (SELECT company_id, product_id, gestiune_key, 1 AS rows,
             CASE WHEN incoming AND ok THEN q ELSE 0 END AS in_qty, CASE WHEN incoming AND ok THEN v ELSE 0 END AS in_value,
             CASE WHEN NOT incoming AND ok THEN q ELSE 0 END AS out_qty, CASE WHEN NOT incoming AND ok THEN v ELSE 0 END AS out_value,
             NOT ok AS irregular
      FROM (SELECT *, q IS NOT NULL AND v IS NOT NULL AS ok FROM (
        SELECT OLD.company_id AS company_id, OLD.product_id AS product_id,
               COALESCE(OLD.gestiune_id, '') AS gestiune_key, OLD.direction = 'IN' AS incoming,
               CASE WHEN typeof(OLD.qty) = 'text' AND OLD.qty GLOB '*[0-9].[0-9][0-9][0-9][0-9][0-9][0-9]' AND length(OLD.qty) <= 19
                 AND (CASE WHEN substr(OLD.qty, 1, 1) = '-' THEN substr(OLD.qty, 2) ELSE OLD.qty END) NOT GLOB '*[^0-9.]*'
                 AND instr(substr(OLD.qty, 1, length(OLD.qty) - 7), '.') = 0
                 THEN CAST(replace(OLD.qty, '.', '') AS INTEGER) END AS q,
               CASE WHEN typeof(OLD.value) = 'text' AND OLD.value GLOB '*[0-9].[0-9][0-9]' AND length(OLD.value) <= 19
                 AND (CASE WHEN substr(OLD.value, 1, 1) = '-' THEN substr(OLD.value, 2) ELSE OLD.value END) NOT GLOB '*[^0-9.]*'
                 AND instr(substr(OLD.value, 1, length(OLD.value) - 3), '.') = 0
                 THEN CAST(replace(OLD.value, '.', '') AS INTEGER) END AS v))) AS a
    WHERE stock_card_sums.company_id = a.company_id AND stock_card_sums.product_id = a.product_id
      AND stock_card_sums.gestiune_key = a.gestiune_key;
  DELETE FROM stock_card_sums WHERE company_id = OLD.company_id AND product_id = OLD.product_id
    AND gestiune_key = COALESCE(OLD.gestiune_id, '') AND rows = 0;
END;

-- A row changed in place (a card valued again changes its values) leaves the
-- sums with its old figures and joins them with its new ones; a change that
-- touches none of the figures counted costs nothing.
CREATE TRIGGER IF NOT EXISTS stock_card_sums_update
AFTER UPDATE OF company_id, product_id, gestiune_id, direction, qty, value ON stock_ledger
WHEN OLD.company_id IS NOT NEW.company_id OR OLD.product_id IS NOT NEW.product_id
  OR OLD.gestiune_id IS NOT NEW.gestiune_id OR OLD.direction IS NOT NEW.direction OR OLD.qty IS NOT NEW.qty
  OR OLD.value IS NOT NEW.value
BEGIN
  UPDATE stock_card_sums SET rows = stock_card_sums.rows - a.rows, in_qty = stock_card_sums.in_qty - a.in_qty,
      in_value = stock_card_sums.in_value - a.in_value, out_qty = stock_card_sums.out_qty - a.out_qty,
      out_value = stock_card_sums.out_value - a.out_value, irregular = stock_card_sums.irregular - a.irregular
    FROM (SELECT company_id, product_id, gestiune_key, 1 AS rows,
             CASE WHEN incoming AND ok THEN q ELSE 0 END AS in_qty, CASE WHEN incoming AND ok THEN v ELSE 0 END AS in_value,
             CASE WHEN NOT incoming AND ok THEN q ELSE 0 END AS out_qty, CASE WHEN NOT incoming AND ok THEN v ELSE 0 END AS out_value,
             NOT ok AS irregular
      FROM (SELECT *, q IS NOT NULL AND v IS NOT NULL AS ok FROM (
        SELECT OLD.company_id AS company_id, OLD.product_id AS product_id,
               COALESCE(OLD.gestiune_id, '') AS gestiune_key, OLD.direction = 'IN' AS incoming,
               CASE WHEN typeof(OLD.qty) = 'text' AND OLD.qty GLOB '*[0-9].[0-9][0-9][0-9][0-9][0-9][0-9]' AND length(OLD.qty) <= 19
                 AND (CASE WHEN substr(OLD.qty, 1, 1) = '-' THEN substr(OLD.qty, 2) ELSE OLD.qty END) NOT GLOB '*[^0-9.]*'
                 AND instr(substr(OLD.qty, 1, length(OLD.qty) - 7), '.') = 0
                 THEN CAST(replace(OLD.qty, '.', '') AS INTEGER) END AS q,
               CASE WHEN typeof(OLD.value) = 'text' AND OLD.value GLOB '*[0-9].[0-9][0-9]' AND length(OLD.value) <= 19
                 AND (CASE WHEN substr(OLD.value, 1, 1) = '-' THEN substr(OLD.value, 2) ELSE OLD.value END) NOT GLOB '*[^0-9.]*'
                 AND instr(substr(OLD.value, 1, length(OLD.value) - 3), '.') = 0
                 THEN CAST(replace(OLD.value, '.', '') AS INTEGER) END AS v))) AS a
    WHERE stock_card_sums.company_id = a.company_id AND stock_card_sums.product_id = a.product_id
      AND stock_card_sums.gestiune_key = a.gestiune_key;
  DELETE FROM stock_card_sums WHERE company_id = OLD.company_id AND product_id = OLD.product_id
    AND gestiune_key = COALESCE(OLD.gestiune_id, '') AND rows = 0;
  INSERT INTO stock_card_sums (company_id, product_id, gestiune_key, rows, in_qty, in_value, out_qty, out_value, irregular)
    SELECT company_id, product_id, gestiune_key, 1 AS rows,
           CASE WHEN incoming AND ok THEN q ELSE 0 END AS in_qty, CASE WHEN incoming AND ok THEN v ELSE 0 END AS in_value,
           CASE WHEN NOT incoming AND ok THEN q ELSE 0 END AS out_qty, CASE WHEN NOT incoming AND ok THEN v ELSE 0 END AS out_value,
           NOT ok AS irregular
    FROM (SELECT *, q IS NOT NULL AND v IS NOT NULL AS ok FROM (
      SELECT NEW.company_id AS company_id, NEW.product_id AS product_id,
             COALESCE(NEW.gestiune_id, '') AS gestiune_key, NEW.direction = 'IN' AS incoming,
             CASE WHEN typeof(NEW.qty) = 'text' AND NEW.qty GLOB '*[0-9].[0-9][0-9][0-9][0-9][0-9][0-9]' AND length(NEW.qty) <= 19
               AND (CASE WHEN substr(NEW.qty, 1, 1) = '-' THEN substr(NEW.qty, 2) ELSE NEW.qty END) NOT GLOB '*[^0-9.]*'
               AND instr(substr(NEW.qty, 1, length(NEW.qty) - 7), '.') = 0
               THEN CAST(replace(NEW.qty, '.', '') AS INTEGER) END AS q,
             CASE WHEN typeof(NEW.value) = 'text' AND NEW.value GLOB '*[0-9].[0-9][0-9]' AND length(NEW.value) <= 19
               AND (CASE WHEN substr(NEW.value, 1, 1) = '-' THEN substr(NEW.value, 2) ELSE NEW.value END) NOT GLOB '*[^0-9.]*'
               AND instr(substr(NEW.value, 1, length(NEW.value) - 3), '.') = 0
               THEN CAST(replace(NEW.value, '.', '') AS INTEGER) END AS v)) WHERE true
    ON CONFLICT (company_id, product_id, gestiune_key) DO UPDATE SET
      rows = rows + excluded.rows, in_qty = in_qty + excluded.in_qty, in_value = in_value + excluded.in_value,
      out_qty = out_qty + excluded.out_qty, out_value = out_value + excluded.out_value,
      irregular = irregular + excluded.irregular;
END;

-- The card over every location is read in its order through this index alone
-- (the page's place is found by walking the index, not the rows); it serves
-- every read the narrower index on the date alone served.
CREATE INDEX IF NOT EXISTS idx_stock_ledger_card
    ON stock_ledger(company_id, product_id, entry_date, seq, created_at);
DROP INDEX IF EXISTS idx_stock_ledger_product;
