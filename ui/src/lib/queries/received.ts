// The received invoices' queries: their keys (the list, an invoice, its lines and VAT lines,
// all under one prefix) and the refresh after a change. Screens ask through these, never with
// a key of their own.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";
import { declarationKeys } from "./declarations";
import { notificationsChanged } from "./notifications";
import { nirKeys } from "./stock";

export const receivedKeys = {
  ...queryKeys.received,
  lines: (id: string) => [...queryKeys.received.detail(id), "lines"] as const,
  vatLines: (id: string) => [...queryKeys.received.detail(id), "vatLines"] as const,
  /** The invoices a reception note may be taken from (a longer page than the list's). */
  nirSource: (companyId: string) => ["received", "nir-source", companyId] as const,
  /** The invoice a reception note names, read for its number and day. */
  forNote: (companyId: string, id: string | null) => ["received", "detail", companyId, id] as const,
  /** The supplier's advance invoices an invoice may settle, and the settlements it holds. */
  advanceCandidatesOf: (companyId: string) => ["received-advance-candidates", companyId] as const,
  advanceCandidates: (companyId: string, issuerCui: string, invoiceId: string) => ["received-advance-candidates", companyId, issuerCui, invoiceId] as const,
  advanceSettlements: (companyId: string, invoiceId: string) => ["received-advance-settlements", companyId, invoiceId] as const,
  /** The month's purchase journal in lei; under the prefix, so a change of a received invoice refreshes it. */
  journal: (companyId: string, dateFrom: string, dateTo: string) => ["received", "journal", companyId, dateFrom, dateTo] as const,
  /** How many a company received, issued between two days; under the prefix, so a change refreshes it. */
  count: (companyId: string, dateFrom: string, dateTo: string) => ["received", "count", companyId, dateFrom, dateTo] as const,
  /** The files kept apart and the totals to review; under the prefix, so a download refreshes it. */
  fileNotices: (companyId: string | null) => ["received", "file-notices", companyId] as const,
};

/** What the inbox keeps apart from the received invoices; nothing is asked without a company. */
export function useReceivedFileNotices(companyId: string | null) {
  return useQuery({
    queryKey: receivedKeys.fileNotices(companyId),
    enabled: companyId !== null,
    queryFn: () => api.received.fileNotices(companyId as string),
  });
}

/** Every received list and detail: after an SPV download, an import, or a change of one. */
export function receivedChanged(qc: QueryClient) {
  return qc.invalidateQueries({ queryKey: receivedKeys.all });
}

/** After a received invoice changes: every received list and detail, or one invoice with its lines. */
export function useReceivedRefresh() {
  const qc = useQueryClient();
  return {
    all: () => receivedChanged(qc),
    /** Invoices reviewed, approved, rejected or archived: every received view, and the unread SPV
     *  messages, since a processed invoice's message no longer counts among them. */
    statusMoved: async () => {
      await receivedChanged(qc);
      await notificationsChanged(qc);
    },
    detail: (id: string) => qc.invalidateQueries({ queryKey: receivedKeys.detail(id) }),
    /** A line's product or account chosen: the invoice with its lines, and whether it brings goods for a reception note. */
    lineBooked: async (id: string, companyId: string) => {
      await qc.invalidateQueries({ queryKey: receivedKeys.detail(id) });
      await qc.invalidateQueries({ queryKey: nirKeys.sources(companyId) });
    },
    /** The VAT of the received invoices read again from their XML: every received view and the company's D394. */
    reparsed: async (companyId: string) => {
      await receivedChanged(qc);
      await qc.invalidateQueries({ queryKey: declarationKeys.d394Of(companyId) });
    },
    /** An advance settled or released: the invoice's settlements, the candidates, every received view. */
    advanceSettled: (companyId: string, invoiceId: string) => {
      void qc.invalidateQueries({ queryKey: receivedKeys.advanceSettlements(companyId, invoiceId) });
      void qc.invalidateQueries({ queryKey: receivedKeys.advanceCandidatesOf(companyId) });
      void receivedChanged(qc);
    },
  };
}

/** The background download finished: the received lists and the last download's time. */
export async function spvSynced(qc: QueryClient) {
  await qc.invalidateQueries({ queryKey: queryKeys.settings.get("last_sync_at") });
  await qc.invalidateQueries({ queryKey: [...receivedKeys.all, "list"] });
}

/** The received invoice a reception note was made from; nothing is asked while the note names none. */
export function useReceivedForNote(companyId: string, invoiceId: string | null) {
  return useQuery({
    queryKey: receivedKeys.forNote(companyId, invoiceId),
    queryFn: () => api.received.get(invoiceId!, companyId),
    enabled: invoiceId !== null && invoiceId !== "",
    staleTime: 60_000,
  });
}

/** Every received invoice of a company, for the purchases journal; `enabled` false while no company is chosen. */
/** The month's purchase journal as the VAT return counts it: the received invoices booked in it, in lei. */
export function usePurchaseJournal(companyId: string, dateFrom: string, dateTo: string) {
  return useQuery({
    queryKey: receivedKeys.journal(companyId, dateFrom, dateTo),
    queryFn: () => api.journals.purchases(companyId, dateFrom, dateTo),
    enabled: companyId !== "",
  });
}

/** The company's received invoices a reception note may be taken from (one long page, newest first). */
export function useNirSources(companyId: string) {
  return useQuery({
    queryKey: receivedKeys.nirSource(companyId),
    queryFn: () => api.received.list({ companyId, page: { offset: 0, limit: 300 } }),
    staleTime: 30_000,
  });
}

/** How many received invoices of a company were issued between two days (both included): the
 *  backend's count, without a row; nothing is asked before a company is chosen. */
export function useReceivedCount(companyId: string, dateFrom: string, dateTo: string) {
  return useQuery({
    queryKey: receivedKeys.count(companyId, dateFrom, dateTo),
    queryFn: async () => (await api.received.list({ companyId, dateFrom, dateTo, page: { offset: 0, limit: 0 } })).total,
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}

/** The company's received invoices as the backend pages them; nothing is asked before a company is chosen. */
export function useReceivedList(
  filter: { companyId: string | null; page?: { offset: number; limit: number } },
  { staleTime = 30_000 }: { staleTime?: number } = {},
) {
  return useQuery({
    queryKey: receivedKeys.list(filter),
    queryFn: () => api.received.list(filter),
    enabled: filter.companyId !== null,
    staleTime,
  });
}

/** One received invoice; nothing is asked before a company is chosen, and a failure is shown, not asked again. */
export function useReceivedDetail(companyId: string | null, id: string) {
  return useQuery({
    queryKey: receivedKeys.detail(id),
    queryFn: () => api.received.get(id, companyId!),
    enabled: companyId !== null,
    retry: false,
  });
}

/** The lines of a received invoice; a failure is shown, not asked again. */
export function useReceivedLines(companyId: string, id: string) {
  return useQuery({ queryKey: receivedKeys.lines(id), queryFn: () => api.received.lines(id, companyId), retry: false });
}

/** The VAT lines of a received invoice; a failure is shown, not asked again. */
export function useReceivedVatLines(companyId: string, id: string) {
  return useQuery({ queryKey: receivedKeys.vatLines(id), queryFn: () => api.received.vatLines(id, companyId), retry: false });
}

/** A rate chosen for a reverse-charge line answers with the invoice's VAT lines: they are kept as they came. */
export function storeReceivedVatLines(qc: QueryClient, id: string, lines: Awaited<ReturnType<typeof api.received.vatLines>>) {
  qc.setQueryData(receivedKeys.vatLines(id), lines);
}

/** The supplier's advance invoices this one may settle (itself left out by the backend). */
export function useReceivedAdvanceCandidates(companyId: string | null, issuerCui: string, invoiceId: string) {
  return useQuery({
    queryKey: receivedKeys.advanceCandidates(companyId ?? "", issuerCui, invoiceId),
    queryFn: () => api.received.advanceCandidates(companyId!, issuerCui, invoiceId),
    enabled: companyId !== null && issuerCui !== "",
  });
}

/** The advances a received invoice settles, as the backend sends them; the screen types its rows. */
export function useReceivedAdvanceSettlements<R>(companyId: string | null, invoiceId: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: receivedKeys.advanceSettlements(companyId ?? "", invoiceId),
    queryFn: async () => (await api.advanceSettlements.listReceived(companyId!, invoiceId)) as R[],
    enabled: companyId !== null && enabled,
  });
}
