-- The day a received invoice is booked and declared on: its issue date, or the
-- first day of the first month still open when its own month had already
-- been declared (locked) before it came. NULL counts as the issue date.
ALTER TABLE received_invoices ADD COLUMN booked_on TEXT;
UPDATE received_invoices SET booked_on = issue_date;
