-- A reception note number is unique within its company and series, and the
-- database now holds to it. The old constraint let two notes without a series
-- share a number (NULL never equals NULL), and an installation may already keep
-- such pairs. The earliest note of each number stays in the index; the later
-- ones are marked and left out, so this script never fails on old data.
ALTER TABLE nir_documents ADD COLUMN legacy_duplicate_number INTEGER NOT NULL DEFAULT 0;

UPDATE nir_documents SET legacy_duplicate_number = 1
 WHERE EXISTS (SELECT 1 FROM nir_documents AS earlier
                WHERE earlier.company_id = nir_documents.company_id
                  AND COALESCE(earlier.nir_series, '') = COALESCE(nir_documents.nir_series, '')
                  AND earlier.nir_number = nir_documents.nir_number
                  AND earlier.rowid < nir_documents.rowid);

CREATE UNIQUE INDEX idx_nir_documents_company_series_number
    ON nir_documents(company_id, COALESCE(nir_series, ''), nir_number) WHERE legacy_duplicate_number = 0;
