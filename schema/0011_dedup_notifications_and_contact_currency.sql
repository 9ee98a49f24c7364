-- Repair of notification duplicates: of each group of notifications with
-- the same non-empty data only the first-inserted row (lowest rowid) stays;
-- rows with NULL or empty data are kept. Then make sure the unique index
-- exists.
DELETE FROM notifications
WHERE data IS NOT NULL AND data != ''
  AND rowid NOT IN (
      SELECT min(rowid)
      FROM notifications
      WHERE data IS NOT NULL AND data != ''
      GROUP BY data
  );

CREATE UNIQUE INDEX IF NOT EXISTS idx_notifications_data_unique
    ON notifications(data)
    WHERE data IS NOT NULL AND data != '';

-- Invoicing currency of a partner (ISO 4217); NULL means RON.
ALTER TABLE contacts ADD COLUMN currency TEXT;
