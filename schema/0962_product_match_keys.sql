-- A received line is matched to the company's product of the same code or bar
-- code, else to its one active product of the same name, letter case, the
-- Romanian diacritics and spacing aside. Each product now keeps those keys
-- beside its name and codes (name_match_key, code_match_key), so that a line
-- finds its candidates through an index instead of a pass over the catalogue
-- that folded every name again. The writers store the keys with the name and
-- the codes; the triggers below mend a row written without them.
ALTER TABLE products ADD COLUMN match_name TEXT;
ALTER TABLE products ADD COLUMN match_code TEXT;
ALTER TABLE products ADD COLUMN match_barcode TEXT;
UPDATE products SET match_name = name_match_key(name), match_code = code_match_key(code),
                    match_barcode = code_match_key(barcode);

CREATE INDEX idx_products_match_name ON products(company_id, match_name);
CREATE INDEX idx_products_match_code ON products(company_id, match_code) WHERE match_code IS NOT NULL;
CREATE INDEX idx_products_match_barcode ON products(company_id, match_barcode) WHERE match_barcode IS NOT NULL;

CREATE TRIGGER product_match_keys_insert AFTER INSERT ON products
WHEN NEW.match_name IS NOT name_match_key(NEW.name) OR NEW.match_code IS NOT code_match_key(NEW.code)
  OR NEW.match_barcode IS NOT code_match_key(NEW.barcode)
BEGIN
  UPDATE products SET match_name = name_match_key(NEW.name), match_code = code_match_key(NEW.code),
                      match_barcode = code_match_key(NEW.barcode)
   WHERE id = NEW.id;
END;

CREATE TRIGGER product_match_keys_update AFTER UPDATE OF name, code, barcode, match_name, match_code, match_barcode
ON products
WHEN NEW.match_name IS NOT name_match_key(NEW.name) OR NEW.match_code IS NOT code_match_key(NEW.code)
  OR NEW.match_barcode IS NOT code_match_key(NEW.barcode)
BEGIN
  UPDATE products SET match_name = name_match_key(NEW.name), match_code = code_match_key(NEW.code),
                      match_barcode = code_match_key(NEW.barcode)
   WHERE id = NEW.id;
END;
