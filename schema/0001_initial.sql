-- Core schema: settings, companies with their ANAF authorisations, partners,
-- issued invoices with lines and history, received invoices, notifications
-- and the audit trail.
-- The connection already runs with these options; stating them keeps the
-- script self-describing.
PRAGMA foreign_keys = ON;
PRAGMA journal_mode = WAL;

-- Global key/value preferences and integration options.
CREATE TABLE IF NOT EXISTS settings (
    key TEXT PRIMARY KEY,
    value TEXT NOT NULL,
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- The companies whose books this installation keeps.
CREATE TABLE IF NOT EXISTS companies (
    id TEXT PRIMARY KEY,
    cui TEXT NOT NULL UNIQUE,
    legal_name TEXT NOT NULL,
    trade_name TEXT,
    registry_number TEXT,
    vat_payer INTEGER NOT NULL DEFAULT 1,
    address TEXT NOT NULL,
    city TEXT NOT NULL,
    county TEXT NOT NULL,
    postal_code TEXT,
    country TEXT NOT NULL DEFAULT 'RO',
    email TEXT,
    phone TEXT,
    iban TEXT,
    bank_name TEXT,
    is_active INTEGER NOT NULL DEFAULT 1,
    spv_enabled INTEGER NOT NULL DEFAULT 0,
    invoice_series TEXT NOT NULL DEFAULT 'FACT',
    last_invoice_number INTEGER NOT NULL DEFAULT 0,
    logo_path TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Metadata of a company's ANAF authorisation; the tokens themselves stay in
-- the OS credential store under keychain_ref.
CREATE TABLE IF NOT EXISTS certificates (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    keychain_ref TEXT NOT NULL UNIQUE,
    issued_at INTEGER NOT NULL,
    expires_at INTEGER NOT NULL,
    refreshable_until INTEGER NOT NULL,
    is_active INTEGER NOT NULL DEFAULT 1,
    last_refreshed_at INTEGER,
    last_used_at INTEGER,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Customers and suppliers of a company (contact_type CUSTOMER, SUPPLIER or BOTH).
CREATE TABLE IF NOT EXISTS contacts (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    contact_type TEXT NOT NULL,
    cui TEXT,
    legal_name TEXT NOT NULL,
    vat_payer INTEGER NOT NULL DEFAULT 0,
    address TEXT,
    city TEXT,
    county TEXT,
    country TEXT NOT NULL DEFAULT 'RO',
    email TEXT,
    phone TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Issued invoices. The company reference has no delete action on purpose:
-- a company that has issued invoices cannot be deleted.
CREATE TABLE IF NOT EXISTS invoices (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id),
    contact_id TEXT NOT NULL REFERENCES contacts(id),
    series TEXT NOT NULL,
    number INTEGER NOT NULL,
    full_number TEXT NOT NULL,
    issue_date TEXT NOT NULL,
    due_date TEXT NOT NULL,
    currency TEXT NOT NULL DEFAULT 'RON',
    exchange_rate REAL,
    subtotal_amount REAL NOT NULL,
    vat_amount REAL NOT NULL,
    total_amount REAL NOT NULL,
    status TEXT NOT NULL DEFAULT 'DRAFT',
    anaf_upload_id TEXT,
    anaf_index TEXT,
    anaf_submitted_at INTEGER,
    anaf_validated_at INTEGER,
    anaf_rejected_at INTEGER,
    xml_path TEXT,
    pdf_path TEXT,
    signature_xml_path TEXT,
    rejection_reason TEXT,
    rejection_code TEXT,
    notes TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch()),
    updated_at INTEGER NOT NULL DEFAULT (unixepoch()),
    UNIQUE(company_id, series, number)
);

-- Lines of an issued invoice, in position order.
CREATE TABLE IF NOT EXISTS invoice_line_items (
    id TEXT PRIMARY KEY,
    invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    position INTEGER NOT NULL,
    name TEXT NOT NULL,
    description TEXT,
    quantity REAL NOT NULL,
    unit TEXT NOT NULL,
    unit_price REAL NOT NULL,
    vat_rate REAL NOT NULL,
    vat_category TEXT NOT NULL,
    subtotal_amount REAL NOT NULL,
    vat_amount REAL NOT NULL,
    total_amount REAL NOT NULL,
    cpv_code TEXT
);

-- History of an issued invoice.
CREATE TABLE IF NOT EXISTS invoice_events (
    id TEXT PRIMARY KEY,
    invoice_id TEXT NOT NULL REFERENCES invoices(id) ON DELETE CASCADE,
    event_type TEXT NOT NULL,
    message TEXT NOT NULL,
    metadata TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Supplier invoices received through the SPV or imported; anaf_download_id
-- identifies the delivery, so the same invoice is never stored twice.
CREATE TABLE IF NOT EXISTS received_invoices (
    id TEXT PRIMARY KEY,
    company_id TEXT NOT NULL REFERENCES companies(id) ON DELETE CASCADE,
    anaf_download_id TEXT NOT NULL UNIQUE,
    anaf_index TEXT,
    issuer_cui TEXT NOT NULL,
    issuer_name TEXT NOT NULL,
    series TEXT,
    number TEXT,
    total_amount REAL NOT NULL,
    currency TEXT NOT NULL,
    issue_date TEXT NOT NULL,
    xml_path TEXT NOT NULL,
    pdf_path TEXT,
    status TEXT NOT NULL DEFAULT 'NEW',
    downloaded_at INTEGER NOT NULL DEFAULT (unixepoch()),
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- In-application notifications, shared by all companies.
CREATE TABLE IF NOT EXISTS notifications (
    id TEXT PRIMARY KEY,
    notification_type TEXT NOT NULL,
    title TEXT NOT NULL,
    body TEXT NOT NULL,
    data TEXT,
    is_read INTEGER NOT NULL DEFAULT 0,
    read_at INTEGER,
    os_notification_shown INTEGER NOT NULL DEFAULT 0,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

-- Audit trail of user and system actions.
CREATE TABLE IF NOT EXISTS audit_log (
    id TEXT PRIMARY KEY,
    action TEXT NOT NULL,
    entity_type TEXT NOT NULL,
    entity_id TEXT NOT NULL,
    metadata TEXT,
    created_at INTEGER NOT NULL DEFAULT (unixepoch())
);

CREATE INDEX IF NOT EXISTS idx_companies_active ON companies(is_active);
CREATE INDEX IF NOT EXISTS idx_companies_cui ON companies(cui);
CREATE INDEX IF NOT EXISTS idx_certs_company ON certificates(company_id);
CREATE INDEX IF NOT EXISTS idx_certs_expires ON certificates(expires_at);
CREATE INDEX IF NOT EXISTS idx_contacts_company ON contacts(company_id);
CREATE INDEX IF NOT EXISTS idx_contacts_cui ON contacts(cui);
CREATE INDEX IF NOT EXISTS idx_invoices_company_status ON invoices(company_id, status);
CREATE INDEX IF NOT EXISTS idx_invoices_anaf_upload ON invoices(anaf_upload_id);
CREATE INDEX IF NOT EXISTS idx_invoices_issue_date ON invoices(issue_date);
CREATE INDEX IF NOT EXISTS idx_lines_invoice ON invoice_line_items(invoice_id);
CREATE INDEX IF NOT EXISTS idx_events_invoice ON invoice_events(invoice_id, created_at);
CREATE INDEX IF NOT EXISTS idx_received_company_status ON received_invoices(company_id, status);
CREATE INDEX IF NOT EXISTS idx_notif_unread ON notifications(is_read, created_at);
CREATE INDEX IF NOT EXISTS idx_audit_created ON audit_log(created_at);
CREATE INDEX IF NOT EXISTS idx_audit_entity ON audit_log(entity_type, entity_id);
