-- A credit note now refers to the invoice it reverses by id. Until now the
-- link was only the marker "STORNO_OF:<full number>[|more text]" at the
-- start of the credit note's notes; the marker stays, and the application
-- still reads it for credit notes whose reference could not be resolved.
ALTER TABLE invoices ADD COLUMN storno_of_invoice_id TEXT REFERENCES invoices(id);

CREATE INDEX IF NOT EXISTS idx_invoices_storno_of ON invoices(storno_of_invoice_id);

-- Resolve the marker: the text after "STORNO_OF:" up to the first "|",
-- without line breaks and surrounding blanks, is the full number of an
-- invoice of the same company. No match leaves the reference NULL.
UPDATE invoices
SET storno_of_invoice_id = (
    SELECT target.id
    FROM invoices AS target
    WHERE target.company_id = invoices.company_id
      AND target.full_number = trim(replace(replace(
            CASE
                WHEN instr(substr(invoices.notes, 11), '|') > 0
                    THEN substr(substr(invoices.notes, 11), 1,
                                instr(substr(invoices.notes, 11), '|') - 1)
                ELSE substr(invoices.notes, 11)
            END,
            char(10), ''), char(13), ''))
    LIMIT 1
)
WHERE notes LIKE 'STORNO_OF:%';
