-- Two SPV synchronisations that race must not store the same ANAF message
-- twice. The notification of a message carries data = 'spv_msg_' || id and
-- is inserted with INSERT OR IGNORE, so a unique index on non-empty data
-- turns the second insert into a no-op. Rows without data stay free.
--
-- Files written before this index may already hold duplicates, on which
-- the index cannot be created. Keep the first-inserted row of each group
-- (lowest rowid) and drop the others; rows with NULL or empty data are
-- never touched.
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
