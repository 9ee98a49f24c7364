-- An SPV message claimed by a synchronisation pass whose intake has not
-- finished yet. A pass ends every claim it makes (taken in, not an invoice,
-- or given back); one a crash left open is given back at the next start, so
-- the message is downloaded again instead of being lost.
CREATE TABLE IF NOT EXISTS spv_claims_pending (
    notification_id TEXT PRIMARY KEY REFERENCES notifications(id) ON DELETE CASCADE,
    message_id TEXT NOT NULL,
    company_id TEXT NOT NULL,
    claimed_at INTEGER NOT NULL
);
