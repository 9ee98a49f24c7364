// The reports' queries: the ageing of receivables and payables, a month's VAT report, the
// dashboard's figures, and the archive's integrity check. They read what the documents
// wrote and keep it for a while (each its own freshness), so no write names them.

import { useQuery } from "@tanstack/react-query";
import { api } from "../api";
import type { AgingDirection } from "../api/accounting";

export const reportKeys = {
  aging: (companyId: string, direction: string, asOf: string) => ["aging", companyId, direction, asOf] as const,
  vatMonth: (year: number, month: number, companyId: string) => ["vatReport", year, month, companyId] as const,
  salesJournal: (companyId: string, dateFrom: string, dateTo: string) => ["vatReport", "salesJournal", companyId, dateFrom, dateTo] as const,
  dashboardFigures: (companyId: string, month: string, trendTo: string) => ["dashboardFigures", companyId, month, trendTo] as const,
};

export const archiveKeys = {
  /** The check of a company's archived files against their stored hashes. */
  integrity: (companyId: string) => ["archive", "integrity", companyId] as const,
  /** The same check as a card shows it (a few names and the counts); under the whole check's key. */
  integritySummary: (companyId: string, paths: number) => ["archive", "integrity", companyId, "summary", paths] as const,
};

/** The overview's ledger and ageing figures of a month, with the trend up to `trendTo`, read
 *  at one moment; fresh for five minutes, a failure is not asked again. */
export function useDashboardFigures(companyId: string, month: string, trendTo: string) {
  return useQuery({
    queryKey: reportKeys.dashboardFigures(companyId, month, trendTo),
    queryFn: () => api.reports.dashboardFigures(companyId, month, trendTo),
    staleTime: 300_000,
    retry: false,
  });
}

// The reads of the reports page, one hook per query.

/** The ageing of receivables or payables on a day; nothing is asked before a company is chosen. */
export function useAging(companyId: string, direction: AgingDirection, asOf: string) {
  return useQuery({
    queryKey: reportKeys.aging(companyId, direction, asOf),
    queryFn: () => api.reports.aging(companyId, direction, asOf),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}

/** A month's VAT report, asked by the month's first and last day. */
export function useVatMonthReport(companyId: string, year: number, month: number, dateFrom: string, dateTo: string) {
  return useQuery({
    queryKey: reportKeys.vatMonth(year, month, companyId),
    queryFn: () => api.reports.generateVatReport(dateFrom, dateTo, companyId),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}

/** The month's sales journal in lei, the invoices the VAT return counts. */
export function useSalesJournal(companyId: string, dateFrom: string, dateTo: string) {
  return useQuery({
    queryKey: reportKeys.salesJournal(companyId, dateFrom, dateTo),
    queryFn: () => api.journals.sales(companyId, dateFrom, dateTo),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}

/** The check of a company's archived files against their stored hashes. */
export function useArchiveIntegrity(companyId: string) {
  return useQuery({
    queryKey: archiveKeys.integrity(companyId),
    queryFn: () => api.archive.verifyIntegrity(companyId),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}

/** The check with at most `paths` names of missing and corrupted files, and their counts. */
export function useArchiveIntegritySummary(companyId: string, paths: number) {
  return useQuery({
    queryKey: archiveKeys.integritySummary(companyId, paths),
    queryFn: () => api.archive.integritySummary(companyId, paths),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}
