-- One row per invoice sent to SmartBill, marked before the request leaves, so
-- that an invoice is never issued there twice: SENDING while the request is
-- out (or when the program stopped during it), PUSHED with SmartBill's number
-- and link once it answered, UNCONFIRMED when its answer could not be read.
CREATE TABLE IF NOT EXISTS smartbill_pushes (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    invoice_id TEXT NOT NULL UNIQUE REFERENCES invoices(id) ON DELETE CASCADE,
    state TEXT NOT NULL CHECK (state IN ('SENDING', 'PUSHED', 'UNCONFIRMED')),
    number TEXT,
    url TEXT,
    started_at INTEGER NOT NULL,
    finished_at INTEGER
);

CREATE INDEX IF NOT EXISTS idx_smartbill_pushes_company ON smartbill_pushes(company_id);
