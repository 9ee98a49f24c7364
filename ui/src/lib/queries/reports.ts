// The reports' queries: the ageing of receivables and payables, a month's VAT report, the
// dashboard's figures, and the archive's integrity check. They read what the documents
// wrote and keep it for a while (each its own freshness), so no write names them.

export const reportKeys = {
  aging: (companyId: string, direction: string, asOf: string) => ["aging", companyId, direction, asOf] as const,
  vatMonth: (year: number, month: number, companyId: string) => ["vatReport", year, month, companyId] as const,
  dashboardFigures: (companyId: string, month: string, trendTo: string) => ["dashboardFigures", companyId, month, trendTo] as const,
};

export const archiveKeys = {
  /** The check of a company's archived files against their stored hashes. */
  integrity: (companyId: string) => ["archive", "integrity", companyId] as const,
};
