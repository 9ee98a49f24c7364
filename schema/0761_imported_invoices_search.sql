-- An import writes thousands of invoices at once under the write lock, and the
-- trigger made the search rows of each one after the other, a statement per
-- invoice. It now leaves the invoices an import brings (those naming their
-- batch): the import makes their search rows itself, in one statement after
-- them, in the same transaction. Every other writer's invoices are kept by it
-- as before.
DROP TRIGGER IF EXISTS invoice_search_insert;

CREATE TRIGGER IF NOT EXISTS invoice_search_insert AFTER INSERT ON invoices WHEN NEW.imported_batch_id IS NULL
BEGIN
  INSERT INTO invoice_search_rows (invoice_id) VALUES (NEW.id);
  INSERT INTO invoice_search (rowid, full_number, notes)
    SELECT search_rowid, NEW.full_number, NEW.notes FROM invoice_search_rows WHERE invoice_id = NEW.id;
END;
