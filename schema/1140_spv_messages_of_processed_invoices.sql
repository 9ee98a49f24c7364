-- Processing a received invoice (reviewed, approved, rejected, archived) reads
-- the SPV message that brought it, so the unread messages are those still to
-- process. The messages of the invoices processed before are read here, once:
-- they no longer count among the unread ones.
UPDATE notifications
   SET is_read = 1, read_at = unixepoch()
 WHERE notification_type = 'SPV_MESSAGE'
   AND is_read = 0
   AND data IN (SELECT 'spv_msg_' || anaf_download_id
                  FROM received_invoices
                 WHERE status <> 'NEW' AND anaf_download_id IS NOT NULL);
