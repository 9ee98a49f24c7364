-- A notification about one company's documents names that company, so the
-- company's dashboard and notifications list show only its own beside the
-- installation's (a sync gone stale, a certificate), which name none.
ALTER TABLE notifications ADD COLUMN company_id TEXT;

-- The SPV messages written before: the company of the invoice each brought,
-- else the company whose pass claimed it and has not settled it yet. A message
-- that brought no invoice and is no longer claimed stays the installation's.
UPDATE notifications
   SET company_id = (SELECT r.company_id FROM received_invoices r
                      WHERE 'spv_msg_' || r.anaf_download_id = notifications.data)
 WHERE notification_type = 'SPV_MESSAGE' AND data LIKE 'spv_msg_%';
UPDATE notifications
   SET company_id = (SELECT p.company_id FROM spv_claims_pending p WHERE p.notification_id = notifications.id)
 WHERE notification_type = 'SPV_MESSAGE' AND company_id IS NULL;
-- A received invoice booked in a later month names the invoice.
UPDATE notifications
   SET company_id = (SELECT r.company_id FROM received_invoices r
                      WHERE 'received_booked_later:' || r.id = notifications.data)
 WHERE notification_type = 'received_booked_later';
