-- A product code is unique within its company, and the database now holds to it.
-- The check before each write used to run apart from the write, so an installation
-- may already keep products that share a code. The earliest product of each code
-- stays in the index; the later ones are marked and left out, so this script never
-- fails on old data. The editor still refuses their shared code until each gets a
-- code of its own, which clears the mark.
ALTER TABLE products ADD COLUMN legacy_duplicate_code INTEGER NOT NULL DEFAULT 0;

UPDATE products SET legacy_duplicate_code = 1
 WHERE code IS NOT NULL AND code <> ''
   AND EXISTS (SELECT 1 FROM products AS earlier
                WHERE earlier.company_id = products.company_id
                  AND earlier.code = products.code
                  AND earlier.rowid < products.rowid);

CREATE UNIQUE INDEX idx_products_company_code ON products(company_id, code)
 WHERE code IS NOT NULL AND code <> '' AND legacy_duplicate_code = 0;
