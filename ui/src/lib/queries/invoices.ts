// The invoices' queries: their keys (every one under the "invoices" prefix but the validation
// and the advances' own), the reads the lists and the screens beside them share, and what a
// change of an invoice makes stale.

import { keepPreviousData, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";
import type { InvoiceFilter } from "../api/invoices";

export const invoiceKeys = {
  ...queryKeys.invoices,
  nextNumber: (companyId: string | null) => ["invoices", "nextNumber", companyId] as const,
  picker: (companyId: string | null, query: string) => ["invoices", "picker", companyId, query] as const,
  /** The invoices a delivery note may be tied to. */
  avizLink: (companyId: string) => ["invoices", "aviz-link", companyId] as const,
  /** An invoice read whole to be saved as a template. */
  forTemplate: (id: string) => ["invoices", "forTemplate", id] as const,
  /** A day's invoices, beside the fiscal receipts' report of that day. */
  ofDay: (companyId: string, day: string) => ["invoices", companyId, day] as const,
  validationAll: ["validation"] as const,
  validation: queryKeys.invoiceValidation.get,
  /** The client's advance invoices an invoice may settle, and the settlements it holds. */
  advancesOf: (companyId: string) => ["advance-invoices", companyId] as const,
  advances: (companyId: string, contactId: string) => ["advance-invoices", companyId, contactId] as const,
  advanceSettlements: (companyId: string, invoiceId: string) => ["advance-settlements", companyId, invoiceId] as const,
};

/** Every invoice list, page, picker and detail. */
export function invoicesChanged(qc: QueryClient) {
  return qc.invalidateQueries({ queryKey: invoiceKeys.all });
}

export function useInvoicesRefresh() {
  const qc = useQueryClient();
  return {
    /** An invoice created, changed, sent, cancelled or deleted; a document that makes one. */
    all: () => invoicesChanged(qc),
    /** A saved invoice: every invoice view and every invoice's validation. */
    saved: async () => {
      await invoicesChanged(qc);
      await qc.invalidateQueries({ queryKey: invoiceKeys.validationAll });
    },
    /** An advance settled or released: the invoice's settlements, the candidates, every invoice view. */
    advanceSettled: (companyId: string, invoiceId: string) => {
      void qc.invalidateQueries({ queryKey: invoiceKeys.advanceSettlements(companyId, invoiceId) });
      void qc.invalidateQueries({ queryKey: invoiceKeys.advancesOf(companyId) });
      void invoicesChanged(qc);
    },
  };
}

/** The company's invoices as the backend pages them; nothing is asked before a company is chosen. */
export function useInvoiceList(
  filter: InvoiceFilter & { companyId: string | null },
  { staleTime = 30_000, enabled = true }: { staleTime?: number; enabled?: boolean } = {},
) {
  return useQuery({
    queryKey: invoiceKeys.list(filter),
    queryFn: () => api.invoices.list(filter),
    enabled: filter.companyId !== null && enabled,
    staleTime,
  });
}

/** The working list's brief rows (see `InvoiceListRow`), under the lists' key. */
export function useInvoiceListRows(filter: InvoiceFilter & { companyId: string | null }, { staleTime = 30_000 }: { staleTime?: number } = {}) {
  const brief = { ...filter, brief: true as const };
  return useQuery({
    queryKey: invoiceKeys.list(brief),
    queryFn: () => api.invoices.listRows(brief),
    enabled: filter.companyId !== null,
    staleTime,
  });
}

/** ANAF's answer moved invoices' states (the backend's event): the lists and, when named, the invoice. */
export async function invoiceStatusChanged(qc: QueryClient, invoiceId?: string) {
  await qc.invalidateQueries({ queryKey: [...invoiceKeys.all, "list"] });
  if (invoiceId) await qc.invalidateQueries({ queryKey: invoiceKeys.detail(invoiceId) });
}

/** The invoices a picker offers for the typed text (number or partner), the first ones only. */
export function useInvoicePicker(companyId: string | null, query: string, limit: number, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: invoiceKeys.picker(companyId, query),
    queryFn: () => api.invoices.list({ companyId: companyId!, query: query || undefined, page: { offset: 0, limit } }),
    enabled,
    staleTime: 30_000,
  });
}

/** The validated invoices of a day, that a fiscal receipts' report may name. */
export function useInvoicesOfDay(companyId: string, day: string) {
  return useQuery({
    queryKey: invoiceKeys.ofDay(companyId, day),
    queryFn: () => api.invoices.list({ companyId, dateFrom: day, dateTo: day, statuses: ["VALIDATED"] }),
  });
}

/** An invoice read whole (its lines too), to be saved as a recurring template. */
export function useInvoiceForTemplate(companyId: string, invoiceId: string) {
  return useQuery({ queryKey: invoiceKeys.forTemplate(invoiceId), queryFn: () => api.invoices.get(invoiceId, companyId) });
}

/** One invoice with its lines; nothing is asked before a company is chosen, and a failure is
 *  shown, not asked again. `staleTime: 0` for the invoice's page, whose status moves in the
 *  background (submission, status polling). */
export function useInvoiceDetail(companyId: string | null, id: string, { staleTime }: { staleTime?: number } = {}) {
  return useQuery({
    queryKey: invoiceKeys.detail(id),
    queryFn: () => api.invoices.get(id, companyId!),
    enabled: companyId !== null,
    retry: false,
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}

/** The number the next invoice of the company takes; read afresh each time the form opens. */
export function useNextInvoiceNumber(companyId: string | null) {
  return useQuery({
    queryKey: invoiceKeys.nextNumber(companyId),
    queryFn: () => api.companies.getNextInvoiceNumber(companyId!),
    enabled: companyId !== null,
    retry: false,
    gcTime: 0,
  });
}

/** What stands in the way of sending a saved draft; asked only for a saved one. */
export function useInvoiceValidation(invoiceId: string, companyId: string, { enabled }: { enabled: boolean }) {
  return useQuery({
    queryKey: invoiceKeys.validation(invoiceId),
    queryFn: () => api.invoices.validateDraft(invoiceId, companyId),
    enabled,
    staleTime: 30_000,
    retry: false,
  });
}

/** The client's validated advance invoices an invoice may settle (the invoice itself left out). */
export function useAdvanceCandidates(companyId: string | null, contactId: string, invoiceId: string) {
  return useQuery({
    queryKey: invoiceKeys.advances(companyId ?? "", contactId),
    // The key names the client, not the invoice: the fetch keeps every advance of the client,
    // and each invoice leaves itself out on reading.
    queryFn: async () => {
      const page = await api.invoices.list({ companyId, statuses: ["VALIDATED"], page: { offset: 0, limit: 10000 } });
      return page.items.filter((i) => i.invoiceKind === "advance" && i.contactId === contactId);
    },
    select: (advances) => advances.filter((i) => i.id !== invoiceId),
    enabled: companyId !== null && contactId !== "",
  });
}

/** The advances a final invoice settles, as the backend sends them; the screen types its rows. */
export function useAdvanceSettlements<R>(companyId: string | null, invoiceId: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: invoiceKeys.advanceSettlements(companyId ?? "", invoiceId),
    queryFn: async () => (await api.advanceSettlements.list(companyId!, invoiceId)) as R[],
    enabled: companyId !== null && enabled,
  });
}

/** One invoice with its lines for a command that needs it now, from the cache when it is fresh. */
export function fetchInvoice(qc: QueryClient, companyId: string, id: string) {
  return qc.fetchQuery({ queryKey: invoiceKeys.detail(id), queryFn: () => api.invoices.get(id, companyId) });
}

/** The validated invoices a delivery note may be tied to (the first 500). */
export function useAvizLinkInvoices(companyId: string) {
  return useQuery({
    queryKey: invoiceKeys.avizLink(companyId),
    queryFn: () => api.invoices.list({ companyId, statuses: ["VALIDATED"], page: { offset: 0, limit: 500 } }),
    staleTime: 30_000,
  });
}

// The reports' reads of a month's invoices: a busy month holds thousands of them, and none of
// its screens reads them all. They are counted by the backend (pages of no rows) and listed a
// page at a time.

/** The statuses of the invoices the VAT return counts: sent to ANAF, validated by it, or credited since. */
export const DECLARED_STATUSES: readonly string[] = ["QUEUED", "SUBMITTED", "VALIDATED", "STORNED"];

/** The rows of the month's invoice table on one page. */
export const MONTH_TABLE_PAGE = 50;

/** The month's invoices of every status, and those the VAT return counts (a draft, a rejected or a cancelled one is not). */
export type MonthInvoiceCounts = { all: number; counted: number };

/** Both counts of a month, asked as two pages of no rows: the backend answers their totals alone. */
export async function fetchMonthInvoiceCounts(companyId: string, dateFrom: string, dateTo: string): Promise<MonthInvoiceCounts> {
  const none = { offset: 0, limit: 0 };
  const [all, counted] = await Promise.all([
    api.invoices.list({ companyId, dateFrom, dateTo, page: none }),
    api.invoices.list({ companyId, dateFrom, dateTo, statuses: [...DECLARED_STATUSES], page: none }),
  ]);
  return { all: all.total, counted: counted.total };
}

/** The counts of the month; the page and its tabs share the one cached answer. */
export function useMonthInvoiceCounts(companyId: string | null, dateFrom: string, dateTo: string) {
  return useQuery({
    queryKey: invoiceKeys.list({ companyId: companyId ?? "", dateFrom, dateTo, counts: true }),
    queryFn: () => fetchMonthInvoiceCounts(companyId ?? "", dateFrom, dateTo),
    enabled: !!companyId,
  });
}

/** One page (1-based) of the month's invoices of every status, in list order. */
export function fetchMonthInvoicePage(companyId: string, dateFrom: string, dateTo: string, page: number) {
  return api.invoices.list({ companyId, dateFrom, dateTo, page: { offset: (Math.max(1, page) - 1) * MONTH_TABLE_PAGE, limit: MONTH_TABLE_PAGE } });
}

/** A page of the month's invoices; the page shown stays while the next is read. */
export function useMonthInvoicePage(companyId: string, dateFrom: string, dateTo: string, page: number) {
  return useQuery({
    queryKey: invoiceKeys.list({ companyId, dateFrom, dateTo, tablePage: page }),
    queryFn: () => fetchMonthInvoicePage(companyId, dateFrom, dateTo, page),
    enabled: companyId !== "",
    placeholderData: keepPreviousData,
  });
}
