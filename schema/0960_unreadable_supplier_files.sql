-- The supplier files of the SPV inbox that cannot be read as an invoice (no
-- number, no supplier code, an XML that does not parse, a total that is not
-- a number): each kept with its raw archive and listed apart, never booked.
CREATE TABLE IF NOT EXISTS unreadable_received_files (
    id               TEXT PRIMARY KEY NOT NULL,
    company_id       TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    anaf_download_id TEXT NOT NULL,
    anaf_index       TEXT,
    message_date     TEXT,
    -- the message's folder: original.zip as downloaded, invoice.xml when the archive held one
    archive_path     TEXT NOT NULL,
    xml_path         TEXT,
    archive_sha256   TEXT NOT NULL,
    archive_size     INTEGER NOT NULL,
    reason           TEXT NOT NULL,
    created_at       INTEGER NOT NULL,
    UNIQUE(company_id, anaf_download_id)
);

-- A received invoice whose payable total disagrees with its lines: why, as
-- the intake found it. Such an invoice is kept, and booked only once the user
-- has reviewed it (its status moved on from NEW).
ALTER TABLE received_invoices ADD COLUMN total_check TEXT;
