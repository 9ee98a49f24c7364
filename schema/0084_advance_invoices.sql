-- Advance invoices: VAT is due when the advance is collected or paid.
-- A settlement links a final invoice to each advance it settles and keeps the
-- advance's own base, VAT and rate, because the reversal of the advance always
-- uses the rate of the advance, not the rate of the final delivery.
CREATE TABLE IF NOT EXISTS advance_invoice_settlements (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    final_invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    advance_invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    advance_base TEXT NOT NULL,
    advance_vat TEXT NOT NULL,
    advance_vat_rate TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(final_invoice_id, advance_invoice_id)
);

CREATE TABLE IF NOT EXISTS advance_received_settlements (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    final_received_id TEXT NOT NULL REFERENCES received_invoices(id) ON DELETE CASCADE,
    advance_received_id TEXT NOT NULL REFERENCES received_invoices(id) ON DELETE CASCADE,
    advance_base TEXT NOT NULL,
    advance_vat TEXT NOT NULL,
    advance_vat_rate TEXT NOT NULL,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(final_received_id, advance_received_id)
);

-- 'standard' or 'advance'; every existing invoice is a standard one.
ALTER TABLE invoices ADD COLUMN invoice_kind TEXT NOT NULL DEFAULT 'standard';
ALTER TABLE received_invoices ADD COLUMN is_advance INTEGER NOT NULL DEFAULT 0;

CREATE INDEX IF NOT EXISTS idx_adv_settlements_final
    ON advance_invoice_settlements(company_id, final_invoice_id);
CREATE INDEX IF NOT EXISTS idx_adv_settlements_advance
    ON advance_invoice_settlements(company_id, advance_invoice_id);
CREATE INDEX IF NOT EXISTS idx_adv_recv_settle_final
    ON advance_received_settlements(company_id, final_received_id);
CREATE INDEX IF NOT EXISTS idx_adv_recv_settle_advance
    ON advance_received_settlements(company_id, advance_received_id);
