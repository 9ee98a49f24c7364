-- An import writes each of its invoices' lines and its event under the one
-- write lock, and each of them went into the unique index of its id beside
-- the index of its invoice: for 50,000 invoices some 7 MiB of the commit. No
-- read needs those indexes: no statement looks a line or an event up by its
-- id, both are read, changed and deleted through their invoice, and each id
-- is made new and unique by the writer that inserts it. The two tables are
-- built again without them, each row keeping its row number (the intra-EU
-- lines are ordered by it) and its columns as they were, with the indexes of
-- their invoice.
CREATE TABLE invoice_line_items_rebuilt (
    id TEXT,
    invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    quantity TEXT NOT NULL,
    unit TEXT NOT NULL,
    unit_price TEXT NOT NULL,
    vat_rate TEXT NOT NULL,
    vat_category TEXT NOT NULL,
    subtotal_amount TEXT NOT NULL,
    vat_amount TEXT NOT NULL,
    total_amount TEXT NOT NULL,
    cpv_code TEXT,
    art331_code TEXT,
    revenue_kind TEXT NOT NULL DEFAULT 'goods'
);
INSERT INTO invoice_line_items_rebuilt (rowid, id, invoice_id, position, name, description, quantity, unit, unit_price,
    vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind)
  SELECT rowid, id, invoice_id, position, name, description, quantity, unit, unit_price,
    vat_rate, vat_category, subtotal_amount, vat_amount, total_amount, cpv_code, art331_code, revenue_kind
  FROM invoice_line_items ORDER BY rowid;
DROP TABLE invoice_line_items;
ALTER TABLE invoice_line_items_rebuilt RENAME TO invoice_line_items;
CREATE INDEX idx_lines_invoice ON invoice_line_items(invoice_id);

CREATE TABLE invoice_events_rebuilt (
    id TEXT,
    invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    event_type TEXT NOT NULL,
    message TEXT NOT NULL,
    metadata TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);
INSERT INTO invoice_events_rebuilt (rowid, id, invoice_id, event_type, message, metadata, created_at)
  SELECT rowid, id, invoice_id, event_type, message, metadata, created_at FROM invoice_events ORDER BY rowid;
DROP TABLE invoice_events;
ALTER TABLE invoice_events_rebuilt RENAME TO invoice_events;
CREATE INDEX idx_events_invoice ON invoice_events(invoice_id, created_at);
