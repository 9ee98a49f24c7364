-- A count of the writes to each month's journals, per company: a journal
-- inserted, deleted or moved counts in its month (both months for a move),
-- and a journal removal that found no journal (a document deleted before it
-- was ever posted) counts in the month ''. A long reader of the books (the
-- month's generation, the audit file) reads these counts in its snapshot and
-- again in its short write transaction: counts that moved mean some writer
-- touched those journals meanwhile, while writers of anything else (a partner
-- saved) leave them as they are.
CREATE TABLE IF NOT EXISTS gl_journal_changes (
    company_id TEXT NOT NULL,
    period TEXT NOT NULL,
    changes INTEGER NOT NULL DEFAULT 0,
    PRIMARY KEY (company_id, period)
) WITHOUT ROWID;

CREATE TRIGGER IF NOT EXISTS gl_journal_changes_insert AFTER INSERT ON gl_journal
BEGIN
  INSERT INTO gl_journal_changes (company_id, period, changes)
    VALUES (NEW.company_id, substr(NEW.transaction_date, 1, 7), 1)
    ON CONFLICT (company_id, period) DO UPDATE SET changes = changes + 1;
END;

CREATE TRIGGER IF NOT EXISTS gl_journal_changes_delete AFTER DELETE ON gl_journal
BEGIN
  INSERT INTO gl_journal_changes (company_id, period, changes)
    SELECT OLD.company_id, substr(OLD.transaction_date, 1, 7), 1
    WHERE EXISTS (SELECT 1 FROM companies WHERE id = OLD.company_id)
    ON CONFLICT (company_id, period) DO UPDATE SET changes = changes + 1;
END;

CREATE TRIGGER IF NOT EXISTS gl_journal_changes_move AFTER UPDATE OF company_id, transaction_date ON gl_journal
BEGIN
  INSERT INTO gl_journal_changes (company_id, period, changes)
    VALUES (OLD.company_id, substr(OLD.transaction_date, 1, 7), 1)
    ON CONFLICT (company_id, period) DO UPDATE SET changes = changes + 1;
  INSERT INTO gl_journal_changes (company_id, period, changes)
    VALUES (NEW.company_id, substr(NEW.transaction_date, 1, 7), 1)
    ON CONFLICT (company_id, period) DO UPDATE SET changes = changes + 1;
END;

CREATE TRIGGER IF NOT EXISTS gl_journal_changes_company_delete AFTER DELETE ON companies
BEGIN
  DELETE FROM gl_journal_changes WHERE company_id = OLD.id;
END;
