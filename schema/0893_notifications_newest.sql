-- The notifications' list is the 200 newest, all or only the unread, those of
-- one second in the order they were written. Each index holds them so (the
-- day descending, ties by rowid ascending): the list reads its 200 rows
-- instead of sorting every notification (50,000 unread SPV messages: 50-80 ms).
CREATE INDEX IF NOT EXISTS idx_notifications_newest ON notifications(created_at DESC);
CREATE INDEX IF NOT EXISTS idx_notifications_unread_newest ON notifications(is_read, created_at DESC);

-- Planned beside indexes that have statistics, an index without any looks
-- narrower than it is (ten rows a company): the table's statistics are taken
-- again now, in SQLite's bounded sample as the pool takes them, rather than
-- when a connection next closes.
PRAGMA analysis_limit = 400;
ANALYZE notifications;
