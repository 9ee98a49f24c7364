-- SmartBill's next number of the invoice's series, read just before the push
-- left: the number SmartBill gives the invoice if it took it. With it an
-- unconfirmed push is settled by asking SmartBill (is the series still there,
-- or does that number hold an invoice of this total?) instead of by sending
-- the invoice again.
ALTER TABLE smartbill_pushes ADD COLUMN series_next TEXT;
