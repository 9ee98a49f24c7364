// Query keys of the shell and the core domains. A key starts with its domain word; keys
// match by prefix, so invalidating an `all` key refreshes every list and detail below it.

export const queryKeys = {
  companies: {
    all: ["companies"] as const,
    list: () => ["companies", "list"] as const,
    detail: (id: string) => ["companies", "detail", id] as const,
    // The ceiling statuses live outside the ["companies"] prefix: a company change does
    // not make them stale, their own five-minute freshness does.
    taxRegimeStatus: (companyId: string, year: number) => ["taxRegimeStatus", companyId, year] as const,
    vatRegistrationStatus: (companyId: string, year: number) => ["vatRegistrationStatus", companyId, year] as const,
  },
  contacts: {
    all: ["contacts"] as const,
    list: (filter: unknown) => ["contacts", "list", filter] as const,
    detail: (id: string) => ["contacts", "detail", id] as const,
    search: (companyId: string | null, query: string) => ["contacts", "search", companyId, query] as const,
  },
  invoices: {
    all: ["invoices"] as const,
    list: (filter: unknown) => ["invoices", "list", filter] as const,
    detail: (id: string) => ["invoices", "detail", id] as const,
  },
  received: {
    all: ["received"] as const,
    list: (filter: unknown) => ["received", "list", filter] as const,
    detail: (id: string) => ["received", "detail", id] as const,
  },
  notifications: {
    all: ["notifications"] as const,
    list: (onlyUnread: boolean, companyId?: string | null) => ["notifications", "list", onlyUnread, companyId ?? null] as const,
    unreadCount: (companyId?: string | null) => ["notifications", "unreadCount", companyId ?? null] as const,
  },
  certificates: {
    list: (companyId: string) => ["certificates", companyId] as const,
  },
  etransportDecls: (companyId: string) => ["etransportDecls", companyId] as const,
  invoiceValidation: {
    get: (invoiceId: string) => ["validation", invoiceId] as const,
  },
  payments: {
    summary: (invoiceId: string, companyId: string) => ["payments", "summary", invoiceId, companyId] as const,
    summaries: (companyId: string) => ["payment_summaries", companyId] as const,
  },
  products: {
    all: ["products"] as const,
    list: (companyId: string, query: unknown) => ["products", "list", companyId, query] as const,
    detail: (id: string) => ["products", "detail", id] as const,
    search: (companyId: string, text: string) => ["products", "search", companyId, text] as const,
    openingStockDate: (companyId: string) => ["products", "opening-stock-date", companyId] as const,
  },
  productGroups: {
    list: (companyId: string) => ["product-groups", companyId] as const,
  },
  accountMapping: {
    list: (companyId: string) => ["account-mapping", companyId] as const,
  },
  recurring: {
    list: (companyId: string) => ["recurringInvoices", companyId] as const,
  },
  contracts: {
    all: ["contracts"] as const,
    list: (companyId: string) => ["contracts", "list", companyId] as const,
    detail: (id: string) => ["contracts", "detail", id] as const,
    recurring: (contractId: string) => ["contracts", "recurring", contractId] as const,
  },
  quotes: {
    all: ["quotes"] as const,
    list: (companyId: string) => ["quotes", "list", companyId] as const,
    detail: (id: string) => ["quotes", "detail", id] as const,
  },
  orders: {
    all: ["orders"] as const,
    list: (companyId: string) => ["orders", "list", companyId] as const,
    detail: (id: string) => ["orders", "detail", id] as const,
  },
  vatReport: {
    get: (dateFrom: string, dateTo: string, companyId: string) => ["vatReport", dateFrom, dateTo, companyId] as const,
  },
  vatRates: {
    all: ["vatRates"] as const,
    list: (activeOnly: boolean) => ["vatRates", "list", activeOnly] as const,
    detail: (id: string) => ["vatRates", "detail", id] as const,
  },
  receipts: {
    all: ["receipts"] as const,
    list: (companyId: string) => ["receipts", "list", companyId] as const,
    detail: (id: string) => ["receipts", "detail", id] as const,
  },
  accounts: {
    all: ["accounts"] as const,
    list: (companyId: string) => ["accounts", "list", companyId] as const,
    detail: (id: string) => ["accounts", "detail", id] as const,
  },
  appInfo: ["appInfo"] as const,
  settings: {
    all: ["settings"] as const,
    get: (key: string) => ["settings", key] as const,
    dukValidator: ["settings", "duk-validator"] as const,
  },
  integrations: {
    smartbill: (companyId: string) => ["integrations", "smartbill", companyId] as const,
    smartbillPush: (invoiceId: string) => ["integrations", "smartbill-push", invoiceId] as const,
  },
  anaf: {
    auth: (companyId: string) => ["anaf", "auth", companyId] as const,
    testMode: ["settings", "use_anaf_test_env"] as const,
  },
  system: {
    archiveSize: ["archive-size"] as const,
    restoreSafetyCopy: ["restore-safety-copy"] as const,
    autostart: ["autostart"] as const,
    activityLog: ["activity-log"] as const,
  },
  auth: {
    status: ["auth", "status"] as const,
    users: ["auth", "users"] as const,
  },
} as const;
