-- Barcode (EAN-13 or GTIN), the preferred key for matching products across systems.
-- Existing products get NULL; the index covers only products that have one.
ALTER TABLE products ADD COLUMN barcode TEXT;

CREATE INDEX idx_products_barcode ON products(company_id, barcode) WHERE barcode IS NOT NULL;
