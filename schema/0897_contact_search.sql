-- The pickers and the partner list find a partner by a text typed anywhere in
-- its name (letter case and diacritics aside: "stefan" finds "Ștefan") or its
-- fiscal code. Folding every name while walking the company's name index took
-- the whole walk when few partners matched; each partner now keeps its folded
-- name beside the name (search_name, which the walk compares without folding
-- again), and a full-text table of the folded name and the code, cut into
-- trigrams, finds the partners that hold a text of three characters or more
-- from its index. What is found is checked against the partner's own row as
-- before, so the matches do not change.
--
-- The folded name is the program's search_fold of the name; the writers store
-- it with the name, and the triggers below mend a row written without it, so
-- the key always follows the name whatever wrote it.
ALTER TABLE contacts ADD COLUMN search_name TEXT;
UPDATE contacts SET search_name = search_fold(legal_name);

-- The list and the pickers walk the company's partners in name order (the
-- code, then the row, between equal names) and compare the folded name and
-- the code without reading whole rows.
DROP INDEX idx_contacts_company_name;
CREATE INDEX idx_contacts_company_name ON contacts(company_id, legal_name, cui, search_name);

-- The full-text rows are numbered by contact_search_rows, one number per
-- partner that stays with it (an INTEGER PRIMARY KEY, which a VACUUM keeps; a
-- partner's own rowid it may renumber).
CREATE TABLE contact_search_rows (
    search_rowid INTEGER PRIMARY KEY,
    contact_id TEXT NOT NULL UNIQUE
);

CREATE VIRTUAL TABLE contact_search USING fts5(name, cui, tokenize = 'trigram');

INSERT INTO contact_search_rows (contact_id) SELECT id FROM contacts ORDER BY rowid;
INSERT INTO contact_search (rowid, name, cui)
    SELECT r.search_rowid, c.search_name, c.cui FROM contact_search_rows r JOIN contacts c ON c.id = r.contact_id;

-- A batch of an import writes its partners under the write lock all at once;
-- their full-text rows wait for short transactions of their own after it
-- (made one by one by the trigger, 50,000 partners held the lock a second
-- longer). The batch names its company here, in the transaction that writes
-- them: while a company is named, the partners written get no full-text rows,
-- its searches walk the name index (which finds the same partners), and the
-- program then writes the rows of every partner of the company that has none
-- and takes the name away.
CREATE TABLE contact_search_pending (
    company_id TEXT PRIMARY KEY
) WITHOUT ROWID;

CREATE TRIGGER contact_search_insert AFTER INSERT ON contacts
WHEN NOT EXISTS (SELECT 1 FROM contact_search_pending WHERE company_id = NEW.company_id)
BEGIN
  INSERT INTO contact_search_rows (contact_id) VALUES (NEW.id);
  INSERT INTO contact_search (rowid, name, cui)
    SELECT search_rowid, search_fold(NEW.legal_name), NEW.cui FROM contact_search_rows WHERE contact_id = NEW.id;
END;

CREATE TRIGGER contact_search_name_insert AFTER INSERT ON contacts WHEN NEW.search_name IS NOT search_fold(NEW.legal_name)
BEGIN
  UPDATE contacts SET search_name = search_fold(NEW.legal_name) WHERE id = NEW.id;
END;

CREATE TRIGGER contact_search_update AFTER UPDATE OF id, legal_name, cui, search_name ON contacts
WHEN NEW.id IS NOT OLD.id OR NEW.legal_name IS NOT OLD.legal_name OR NEW.cui IS NOT OLD.cui
  OR NEW.search_name IS NOT search_fold(NEW.legal_name)
BEGIN
  DELETE FROM contact_search WHERE rowid IN (SELECT search_rowid FROM contact_search_rows WHERE contact_id = OLD.id);
  UPDATE contact_search_rows SET contact_id = NEW.id WHERE contact_id = OLD.id;
  INSERT INTO contact_search (rowid, name, cui)
    SELECT search_rowid, search_fold(NEW.legal_name), NEW.cui FROM contact_search_rows WHERE contact_id = NEW.id;
  UPDATE contacts SET search_name = search_fold(NEW.legal_name)
   WHERE id = NEW.id AND search_name IS NOT search_fold(NEW.legal_name);
END;

CREATE TRIGGER contact_search_delete AFTER DELETE ON contacts
BEGIN
  DELETE FROM contact_search WHERE rowid IN (SELECT search_rowid FROM contact_search_rows WHERE contact_id = OLD.id);
  DELETE FROM contact_search_rows WHERE contact_id = OLD.id;
END;
