-- The parts of an import batch's commit already written. A large batch is
-- committed in parts, each its own short write transaction, so the other
-- clients' saves go on between them; each part's row is written in the same
-- transaction as what the part made, and names the last staged row of each
-- table committed so far (NULL: none yet). A commit stopped part-way resumes
-- after them and never makes a row twice; the batch becomes COMMITTED only
-- once its last part is written. report_json is the part's share of the
-- commit's answer (counts, errors, warnings), merged when the batch is done.
CREATE TABLE import_commit_part (
    batch_id        TEXT NOT NULL REFERENCES import_batch(id) ON DELETE CASCADE,
    part            INTEGER NOT NULL,
    account_through TEXT,
    contact_through TEXT,
    product_through TEXT,
    invoice_through TEXT,
    report_json     TEXT NOT NULL,
    committed_at    INTEGER NOT NULL,
    PRIMARY KEY (batch_id, part)
) WITHOUT ROWID;
