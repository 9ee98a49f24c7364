-- The invoices' list finds a text typed anywhere in an invoice's number or
-- notes. A LIKE over every invoice of ten years read them all on each search;
-- a full-text table of the two texts, cut into trigrams, finds the invoices
-- that hold the typed text from its index (a text under three characters is
-- still looked for in every row of it). The matches are checked by the same
-- LIKE as before, so what is found does not change.
--
-- The full-text table's rows are numbered by invoice_search_rows, one number
-- per invoice that stays with it (an INTEGER PRIMARY KEY, which a VACUUM
-- keeps; an invoice's own rowid it may renumber). Triggers on the invoices
-- keep both in every writer's own transaction.
CREATE TABLE IF NOT EXISTS invoice_search_rows (
    search_rowid INTEGER PRIMARY KEY,
    invoice_id TEXT NOT NULL UNIQUE
);

CREATE VIRTUAL TABLE IF NOT EXISTS invoice_search USING fts5(full_number, notes, tokenize = 'trigram');

INSERT INTO invoice_search_rows (invoice_id) SELECT id FROM invoices ORDER BY rowid;
INSERT INTO invoice_search (rowid, full_number, notes)
    SELECT r.search_rowid, i.full_number, i.notes FROM invoice_search_rows r JOIN invoices i ON i.id = r.invoice_id;

CREATE TRIGGER IF NOT EXISTS invoice_search_insert AFTER INSERT ON invoices
BEGIN
  INSERT INTO invoice_search_rows (invoice_id) VALUES (NEW.id);
  INSERT INTO invoice_search (rowid, full_number, notes)
    SELECT search_rowid, NEW.full_number, NEW.notes FROM invoice_search_rows WHERE invoice_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS invoice_search_update AFTER UPDATE OF id, full_number, notes ON invoices
BEGIN
  DELETE FROM invoice_search WHERE rowid IN (SELECT search_rowid FROM invoice_search_rows WHERE invoice_id = OLD.id);
  DELETE FROM invoice_search_rows WHERE invoice_id = OLD.id;
  INSERT INTO invoice_search_rows (invoice_id) VALUES (NEW.id);
  INSERT INTO invoice_search (rowid, full_number, notes)
    SELECT search_rowid, NEW.full_number, NEW.notes FROM invoice_search_rows WHERE invoice_id = NEW.id;
END;

CREATE TRIGGER IF NOT EXISTS invoice_search_delete AFTER DELETE ON invoices
BEGIN
  DELETE FROM invoice_search WHERE rowid IN (SELECT search_rowid FROM invoice_search_rows WHERE invoice_id = OLD.id);
  DELETE FROM invoice_search_rows WHERE invoice_id = OLD.id;
END;
