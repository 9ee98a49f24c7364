-- BNR rate to RON on the payment date, so that the settlement can book the exchange
-- difference (665 loss, 765 gain) against the invoice-date rate. NULL = no rate was
-- captured (RON, or older rows): no difference is posted and the invoice rate applies.
ALTER TABLE payments ADD COLUMN exchange_rate REAL;
ALTER TABLE received_invoice_payments ADD COLUMN exchange_rate REAL;
