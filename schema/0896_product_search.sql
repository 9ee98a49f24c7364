-- The pickers find a product by a text typed anywhere in its name (letter
-- case and diacritics aside: "surub" finds "Șurub") or its code. Folding every
-- name of the company at each keystroke read and folded the whole catalogue;
-- each product now keeps its folded name beside the name (search_name, which
-- a name walk compares without folding again), and a full-text table of the
-- folded name and the code, cut into trigrams, finds the products that hold a
-- text of three characters or more from its index. What is found is checked
-- against the product's own row as before, so the matches do not change.
--
-- The folded name is the program's search_fold of the name; the writers store
-- it with the name, and the triggers below mend a row written without it, so
-- the key always follows the name whatever wrote it.
ALTER TABLE products ADD COLUMN search_name TEXT;
UPDATE products SET search_name = search_fold(name);

-- A picker's page walks the company's products in name order and compares
-- the folded name and the code without reading the rows it passes.
CREATE INDEX idx_products_company_name ON products(company_id, name, id, search_name, code);

-- The full-text rows are numbered by product_search_rows, one number per
-- product that stays with it (an INTEGER PRIMARY KEY, which a VACUUM keeps; a
-- product's own rowid it may renumber).
CREATE TABLE product_search_rows (
    search_rowid INTEGER PRIMARY KEY,
    product_id TEXT NOT NULL UNIQUE
);

CREATE VIRTUAL TABLE product_search USING fts5(name, code, tokenize = 'trigram');

INSERT INTO product_search_rows (product_id) SELECT id FROM products ORDER BY rowid;
INSERT INTO product_search (rowid, name, code)
    SELECT r.search_rowid, p.search_name, p.code FROM product_search_rows r JOIN products p ON p.id = r.product_id;

-- A batch of an import writes its products under the write lock all at once;
-- their full-text rows wait for short transactions of their own after it
-- (made one by one by the trigger, 50,000 partners held the lock a second
-- longer). The batch names its company here, in the transaction that writes
-- them: while a company is named, the products written get no full-text rows,
-- its searches walk the name index (which finds the same products), and the
-- program then writes the rows of every product of the company that has none
-- and takes the name away.
CREATE TABLE product_search_pending (
    company_id TEXT PRIMARY KEY
) WITHOUT ROWID;

CREATE TRIGGER product_search_insert AFTER INSERT ON products
WHEN NOT EXISTS (SELECT 1 FROM product_search_pending WHERE company_id = NEW.company_id)
BEGIN
  INSERT INTO product_search_rows (product_id) VALUES (NEW.id);
  INSERT INTO product_search (rowid, name, code)
    SELECT search_rowid, search_fold(NEW.name), NEW.code FROM product_search_rows WHERE product_id = NEW.id;
END;

CREATE TRIGGER product_search_name_insert AFTER INSERT ON products WHEN NEW.search_name IS NOT search_fold(NEW.name)
BEGIN
  UPDATE products SET search_name = search_fold(NEW.name) WHERE id = NEW.id;
END;

CREATE TRIGGER product_search_update AFTER UPDATE OF id, name, code, search_name ON products
WHEN NEW.id IS NOT OLD.id OR NEW.name IS NOT OLD.name OR NEW.code IS NOT OLD.code
  OR NEW.search_name IS NOT search_fold(NEW.name)
BEGIN
  DELETE FROM product_search WHERE rowid IN (SELECT search_rowid FROM product_search_rows WHERE product_id = OLD.id);
  UPDATE product_search_rows SET product_id = NEW.id WHERE product_id = OLD.id;
  INSERT INTO product_search (rowid, name, code)
    SELECT search_rowid, search_fold(NEW.name), NEW.code FROM product_search_rows WHERE product_id = NEW.id;
  UPDATE products SET search_name = search_fold(NEW.name)
   WHERE id = NEW.id AND search_name IS NOT search_fold(NEW.name);
END;

CREATE TRIGGER product_search_delete AFTER DELETE ON products
BEGIN
  DELETE FROM product_search WHERE rowid IN (SELECT search_rowid FROM product_search_rows WHERE product_id = OLD.id);
  DELETE FROM product_search_rows WHERE product_id = OLD.id;
END;
