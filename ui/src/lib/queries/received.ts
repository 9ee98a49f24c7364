// The received invoices' queries: their keys (the list, an invoice, its lines and VAT lines,
// all under one prefix) and the refresh after a change. Screens ask through these, never with
// a key of their own.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";
import { declarationKeys } from "./declarations";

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
  /** Every received invoice of a company, for the purchases journal; under the prefix, so a change refreshes it. */
  journal: (companyId: string) => ["received", "journal", companyId] as const,
};

/** Every received list and detail: after an SPV download, an import, or a change of one. */
export function receivedChanged(qc: QueryClient) {
  return qc.invalidateQueries({ queryKey: receivedKeys.all });
}

/** After a received invoice changes: every received list and detail, or one invoice with its lines. */
export function useReceivedRefresh() {
  const qc = useQueryClient();
  return {
    all: () => receivedChanged(qc),
    detail: (id: string) => qc.invalidateQueries({ queryKey: receivedKeys.detail(id) }),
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
export function useReceivedJournal(companyId: string, enabled: boolean) {
  return useQuery({ queryKey: receivedKeys.journal(companyId), queryFn: () => api.received.list({ companyId }), enabled });
}

/** The company's received invoices a reception note may be taken from (one long page, newest first). */
export function useNirSources(companyId: string) {
  return useQuery({
    queryKey: receivedKeys.nirSource(companyId),
    queryFn: () => api.received.list({ companyId, page: { offset: 0, limit: 300 } }),
    staleTime: 30_000,
  });
}
