-- Stock locations (gestiuni). Every existing company gets a default location
-- and every existing stock row is attached to it; stock is not recomputed.

CREATE TABLE IF NOT EXISTS gestiune (
    id                     TEXT NOT NULL PRIMARY KEY,
    company_id             TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    cod                    TEXT NOT NULL,
    denumire               TEXT NOT NULL,
    -- cantitativ_valorica (quantity and value) or global_valorica (value only)
    tip                    TEXT NOT NULL DEFAULT 'cantitativ_valorica',
    -- CMP, FIFO or LIFO
    metoda_evaluare        TEXT NOT NULL DEFAULT 'CMP',
    cont_stoc              TEXT NOT NULL DEFAULT '371',
    adresa                 TEXT,
    dispersata_teritorial  INTEGER NOT NULL DEFAULT 0,
    is_default             INTEGER NOT NULL DEFAULT 0,
    activ                  INTEGER NOT NULL DEFAULT 1,
    created_at             INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(company_id, cod)
);

-- The default location keeps the valuation method the company's products
-- already use (any one of them), CMP for a company without products.
INSERT OR IGNORE INTO gestiune
    (id, company_id, cod, denumire, tip, metoda_evaluare, cont_stoc, is_default, activ, created_at)
SELECT 'gest-default-' || c.id,
       c.id,
       'PRINCIPALA',
       'Gestiune principală',
       'cantitativ_valorica',
       COALESCE((SELECT p.valuation_method FROM products p WHERE p.company_id = c.id LIMIT 1), 'CMP'),
       '371',
       1,
       1,
       unixepoch()
FROM companies c;

ALTER TABLE stock_ledger ADD COLUMN gestiune_id TEXT REFERENCES gestiune(id);
UPDATE stock_ledger
SET gestiune_id = 'gest-default-' || company_id
WHERE gestiune_id IS NULL;

-- SAF-T reports the location of each movement line.
ALTER TABLE stock_movement_lines ADD COLUMN gestiune_id TEXT REFERENCES gestiune(id);
UPDATE stock_movement_lines
SET gestiune_id = 'gest-default-' || (SELECT sm.company_id
                                      FROM stock_movements sm
                                      WHERE sm.id = stock_movement_lines.movement_id)
WHERE gestiune_id IS NULL;

CREATE INDEX IF NOT EXISTS idx_stock_ledger_gestiune
    ON stock_ledger(company_id, product_id, gestiune_id, entry_date);
