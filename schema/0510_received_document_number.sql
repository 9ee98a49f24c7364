-- A received invoice's number as its supplier wrote it: the document's own
-- cbc:ID ("FA-101", "LC-2026-0457"), or the full number the source of an
-- import printed. The series and number columns keep the split the matching
-- and the reconciliation rely on; this is the number the program shows and
-- declares. Rows taken in before stay NULL until their archived XML is read
-- again at the next start (the empty text when it names none), and are
-- named by their series and number until then.
ALTER TABLE received_invoices ADD COLUMN document_number TEXT;
