-- Every invoice an import brings went into the index of its batch, under the
-- import's write lock. No read looks the invoices up by their batch: the one
-- that reads it asks whether an invoice it names by id came from an import.
-- The batch's deletion would look its invoices up to unlink them, but no
-- writer deletes a batch (it stays as the record of what was brought over).
DROP INDEX IF EXISTS idx_invoices_imported_batch;
