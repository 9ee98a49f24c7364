-- Production: bills of materials and production orders. Consumption posts
-- 601 = 301 and 602 = 302, the output 345 = 711; here 345 takes the
-- material cost only.

CREATE TABLE IF NOT EXISTS bom (
    id          TEXT NOT NULL PRIMARY KEY,
    company_id  TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    -- the finished product
    product_id  TEXT NOT NULL REFERENCES products(id),
    name        TEXT NOT NULL,
    -- units one standard run produces
    output_qty  TEXT NOT NULL DEFAULT '1',
    active      INTEGER NOT NULL DEFAULT 1,
    created_at  INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS bom_lines (
    id                    TEXT NOT NULL PRIMARY KEY,
    bom_id                TEXT NOT NULL REFERENCES bom(id) ON DELETE CASCADE,
    component_product_id  TEXT NOT NULL REFERENCES products(id),
    -- consumed per output_qty units produced
    qty                   TEXT NOT NULL,
    um                    TEXT,
    line_no               INTEGER NOT NULL
);

CREATE TABLE IF NOT EXISTS productie_orders (
    id                   TEXT NOT NULL PRIMARY KEY,
    company_id           TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    bom_id               TEXT NOT NULL REFERENCES bom(id),
    -- copy of the finished product for queries, no foreign key
    product_id           TEXT NOT NULL,
    gestiune_id          TEXT NOT NULL REFERENCES gestiune(id),
    qty_produced         TEXT NOT NULL,
    production_date      TEXT NOT NULL,
    -- component quantities at their valued unit cost (FIFO, CMP or LIFO)
    total_material_cost  TEXT NOT NULL,
    -- total_material_cost / qty_produced
    unit_cost            TEXT NOT NULL,
    status               TEXT NOT NULL DEFAULT 'finalized',
    notes                TEXT,
    created_at           INTEGER NOT NULL
);

CREATE INDEX IF NOT EXISTS idx_bom_company ON bom(company_id);
CREATE INDEX IF NOT EXISTS idx_bom_lines_bom ON bom_lines(bom_id);
CREATE INDEX IF NOT EXISTS idx_productie_orders_company_date
    ON productie_orders(company_id, production_date);
