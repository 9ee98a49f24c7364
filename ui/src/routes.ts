// The table of routes: every page of every subsystem is reached by one of these paths.
// `lazy` names the page chunk that is fetched the first time its route is shown.

export type RouteEntry = { path: string; titleKey: string; lazy?: string };

export const ROUTES: readonly RouteEntry[] = [
  { path: "/", titleKey: "shell.nav.overview" },
  { path: "/companies", titleKey: "shell.nav.companies" },
  { path: "/companies/new", titleKey: "shell.pages.companyNew" },
  { path: "/companies/$id", titleKey: "shell.pages.companyDetail" },
  { path: "/companies/$id/edit", titleKey: "shell.pages.companyEdit" },
  { path: "/invoices", titleKey: "shell.nav.invoicesIssued", lazy: "InvoicesPage" },
  { path: "/invoices/new", titleKey: "shell.pages.invoiceNew", lazy: "InvoiceNewPage" },
  { path: "/invoices/$id/edit", titleKey: "shell.pages.invoiceEdit", lazy: "InvoiceEditPage" },
  { path: "/invoices/$id", titleKey: "shell.pages.invoiceDetail", lazy: "InvoiceDetailPage" },
  { path: "/received", titleKey: "shell.nav.invoicesReceived" },
  { path: "/etransport", titleKey: "shell.nav.etransport", lazy: "EtransportPage" },
  { path: "/received/$id", titleKey: "shell.pages.receivedDetail", lazy: "ReceivedDetailPage" },
  { path: "/notifications", titleKey: "shell.pages.notifications", lazy: "NotificationsPage" },
  { path: "/contacts", titleKey: "shell.nav.contacts" },
  { path: "/payroll", titleKey: "shell.nav.payroll", lazy: "PayrollPage" },
  { path: "/assets", titleKey: "shell.nav.assets", lazy: "AssetsPage" },
  { path: "/dividends", titleKey: "shell.nav.dividends" },
  { path: "/products", titleKey: "shell.nav.products", lazy: "ProductsPage" },
  { path: "/receipts", titleKey: "shell.nav.receipts", lazy: "ReceiptsPage" },
  { path: "/vat-rates", titleKey: "shell.nav.vatRates" },
  { path: "/accounts", titleKey: "shell.nav.accounts", lazy: "AccountsPage" },
  { path: "/reports", titleKey: "shell.nav.reports", lazy: "ReportsPage" },
  { path: "/settings", titleKey: "shell.pages.settings", lazy: "SettingsPage" },
  { path: "/documents", titleKey: "shell.pages.documents", lazy: "DocumentsPage" },
  { path: "/help", titleKey: "shell.pages.help", lazy: "HelpPage" },
  { path: "/payments", titleKey: "shell.nav.payments", lazy: "PaymentsPage" },
  { path: "/recurring", titleKey: "shell.nav.recurring", lazy: "RecurringPage" },
  { path: "/contracts", titleKey: "shell.nav.contracts", lazy: "ContractsPage" },
  { path: "/quotes", titleKey: "shell.nav.quotes" },
  { path: "/orders", titleKey: "shell.nav.orders" },
  { path: "/declarations", titleKey: "shell.nav.declarations", lazy: "DeclarationsPage" },
  { path: "/ledger", titleKey: "shell.nav.ledger", lazy: "GlLedgerPage" },
  { path: "/bank", titleKey: "shell.nav.bank", lazy: "CashRegisterPage" },
  { path: "/bank-import", titleKey: "shell.pages.bankImport", lazy: "BankImportPage" },
  { path: "/stornate", titleKey: "shell.nav.credited" },
  { path: "/gestiuni", titleKey: "shell.nav.gestiuni" },
  { path: "/inventory", titleKey: "shell.nav.inventory", lazy: "InventoryPage" },
  { path: "/inventory-register", titleKey: "shell.nav.inventoryRegister", lazy: "InventoryRegisterPage" },
  { path: "/nir", titleKey: "shell.nav.nir", lazy: "NirPage" },
  { path: "/stock-transfer", titleKey: "shell.nav.stockTransfer" },
  { path: "/productie", titleKey: "shell.nav.productie", lazy: "ProductiePage" },
  { path: "/fiscal-receipts", titleKey: "shell.nav.fiscalReceipts", lazy: "FiscalReceiptsPage" },
  { path: "/users", titleKey: "shell.pages.users", lazy: "UsersPage" },
  { path: "/payment-instruments", titleKey: "shell.nav.paymentInstruments", lazy: "PaymentInstrumentsPage" },
  { path: "/deconturi", titleKey: "shell.nav.deconturi", lazy: "DeconturiPage" },
  { path: "/avize", titleKey: "shell.nav.avize" },
  { path: "/dezmembrari", titleKey: "shell.nav.dezmembrari" },
  { path: "/accruals", titleKey: "shell.nav.accruals" },
  { path: "/provisions", titleKey: "shell.nav.provisions" },
  { path: "/capital-goods", titleKey: "shell.nav.capitalGoods" },
];

/** The reports page's tabs, in the order of its tab bar. */
export const REPORT_VIEWS = [
  "tva",
  "etva",
  "d390",
  "d394",
  "d101",
  "d100",
  "D301",
  "D700",
  "D710",
  "salariu",
  "saft",
  "sales-journal",
  "purchase-journal",
  "accounting-export",
  "aging",
] as const;
export type ReportView = (typeof REPORT_VIEWS)[number];

/** Search of "/invoices": only `view` "storned" reaches the page; everything else is dropped. */
export function validateInvoicesSearch(search: Record<string, unknown>): { view?: "storned" } {
  return search.view === "storned" ? { view: "storned" } : {};
}

/** Search of "/reports": `view` reaches the page only when it names one of the tabs exactly. */
export function validateReportsSearch(search: Record<string, unknown>): { view?: ReportView } {
  const view = search.view;
  return typeof view === "string" && (REPORT_VIEWS as readonly string[]).includes(view)
    ? { view: view as ReportView }
    : {};
}

/** Search of a list the palette opens on a record: `q` is the list's search text. */
export function validateListSearch(search: Record<string, unknown>): { q?: string } {
  const q = search.q;
  return typeof q === "string" && q.trim() !== "" ? { q: q.slice(0, 200) } : {};
}
