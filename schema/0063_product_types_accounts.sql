-- Product types (marfa, produs_finit, materie_prima, material_consumabil,
-- serviciu) drive a product's default ledger accounts. account_mapping only
-- holds per-company overrides; without a row the built-in defaults apply,
-- so nothing is seeded.

CREATE TABLE product_groups (
    id          TEXT PRIMARY KEY NOT NULL,
    company_id  TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    name        TEXT NOT NULL,
    created_at  INTEGER NOT NULL
);

CREATE TABLE account_mapping (
    id               TEXT PRIMARY KEY NOT NULL,
    company_id       TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    product_type     TEXT NOT NULL,
    -- NULL = use the type's default account
    stock_account    TEXT,
    expense_account  TEXT,
    income_account   TEXT,
    uses_stock       INTEGER NOT NULL DEFAULT 1,
    retail_capable   INTEGER NOT NULL DEFAULT 0,
    updated_at       INTEGER NOT NULL,
    UNIQUE(company_id, product_type)
);

ALTER TABLE products ADD COLUMN product_type TEXT NOT NULL DEFAULT 'marfa';
-- optional group, no foreign key
ALTER TABLE products ADD COLUMN product_group_id TEXT;

CREATE INDEX idx_product_groups_company ON product_groups(company_id);
CREATE INDEX idx_account_mapping_company ON account_mapping(company_id);

-- Products already flagged as services become type serviciu; the rest stay marfa.
UPDATE products SET product_type = 'serviciu' WHERE is_service = 1;
