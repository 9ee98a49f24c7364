-- The comparison key of every partner's fiscal code (trimmed, upper-cased, one
-- leading RO removed), written by the program with each partner, so that one
-- company can hold a code only once.
ALTER TABLE contacts ADD COLUMN cui_key TEXT;

-- SQLite's trim() and upper() agree with the program's key only on printable
-- ASCII; other codes stay without a key until the program writes the partner.
UPDATE contacts
   SET cui_key = CASE WHEN substr(upper(trim(cui)), 1, 2) = 'RO'
                      THEN trim(substr(upper(trim(cui)), 3))
                      ELSE upper(trim(cui)) END
 WHERE cui IS NOT NULL AND cui NOT GLOB '*[^ -~]*';
UPDATE contacts SET cui_key = NULL WHERE cui_key = '';

-- Partners that already share a code stay as they are: the oldest keeps the
-- key, the later ones go without it.
UPDATE contacts
   SET cui_key = NULL
 WHERE cui_key IS NOT NULL
   AND EXISTS (SELECT 1 FROM contacts o
                WHERE o.company_id = contacts.company_id
                  AND o.cui_key = contacts.cui_key
                  AND (o.created_at < contacts.created_at
                       OR (o.created_at = contacts.created_at AND o.id < contacts.id)));

CREATE UNIQUE INDEX idx_contacts_company_cui_key ON contacts(company_id, cui_key) WHERE cui_key IS NOT NULL;
-- The partners whose code has no key yet, compared one by one.
CREATE INDEX idx_contacts_company_unkeyed ON contacts(company_id) WHERE cui_key IS NULL AND cui IS NOT NULL;
-- The partner list and the type-ahead search of one company walk this index
-- in name order and match name and code without reading whole rows.
CREATE INDEX idx_contacts_company_name ON contacts(company_id, legal_name, cui);
