// The payments' queries: each invoice's payment summary (issued and received), the company's
// summaries the lists show, the payment instruments and the cash receipts. A payment changes
// what the invoice lists show of it too, so it makes them stale as well.

import { keepPreviousData, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";
import { invoicesChanged } from "./invoices";
import { receivedChanged } from "./received";

export const paymentKeys = {
  ...queryKeys.payments,
  /** Under it: every invoice's own summary, issued and received. */
  summaryAll: ["payments", "summary"] as const,
  receivedSummary: (invoiceId: string, companyId: string) => ["payments", "summary", "received", invoiceId, companyId] as const,
};
export const instrumentKeys = {
  list: (companyId: string) => ["paymentInstruments", companyId] as const,
};
export const receiptKeys = queryKeys.receipts;

/** A payment recorded or deleted: every summary it changes and the invoice lists that show its state. */
export function paymentsChanged(qc: QueryClient, companyId: string) {
  void qc.invalidateQueries({ queryKey: paymentKeys.summaries(companyId) });
  void qc.invalidateQueries({ queryKey: paymentKeys.summaryAll });
  void invoicesChanged(qc);
  void receivedChanged(qc);
}

export function usePaymentsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => paymentsChanged(qc, companyId);
}

/** An instrument (promissory note, cheque) added or its state changed: the company's list. */
export function useInstrumentsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: instrumentKeys.list(companyId) });
}

/** A cash receipt issued or cancelled: every receipts list; it pays an invoice, so the payments too. */
export function useReceiptsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => {
    void qc.invalidateQueries({ queryKey: receiptKeys.all });
    paymentsChanged(qc, companyId);
  };
}

// The reads of the payments' screens and cards, one hook per query.

/** How far one invoice is paid; nothing is asked before a company is chosen. */
export function usePaymentSummary(invoiceId: string, companyId: string | null) {
  return useQuery({
    queryKey: paymentKeys.summary(invoiceId, companyId ?? ""),
    queryFn: () => api.payments.summary(invoiceId, companyId!),
    enabled: companyId !== null,
  });
}

/** How far one received invoice is paid to its supplier. */
export function useReceivedPaymentSummary(invoiceId: string, companyId: string) {
  return useQuery({ queryKey: paymentKeys.receivedSummary(invoiceId, companyId), queryFn: () => api.receivedPayments.summary(invoiceId, companyId) });
}

/**
 * The payment state of the invoices a list shows (by their ids), once it knows them; under
 * the company's summaries key, so a payment makes it stale with the rest.
 */
export function usePaymentSummaries(companyId: string, invoiceIds: readonly string[] | undefined) {
  return useQuery({
    queryKey: [...paymentKeys.summaries(companyId), "of", invoiceIds ?? []],
    queryFn: () => api.payments.listSummaries(companyId, [...(invoiceIds ?? [])]),
    enabled: invoiceIds !== undefined,
    // The list changed (an invoice added): the screen keeps its rows with the summaries it has
    // until those of the new list come, a new invoice counting as unpaid meanwhile. Another
    // company's are no stand-in.
    placeholderData: (previous, query) => (query?.queryKey.includes(companyId) ? keepPreviousData(previous) : undefined),
  });
}

/** What the company's invoices have been paid in all, in lei: the list's "collected" card. */
export function usePaymentsCollected(companyId: string) {
  return useQuery({ queryKey: [...paymentKeys.summaries(companyId), "collected"], queryFn: () => api.payments.collected(companyId) });
}

export function useInstruments(companyId: string) {
  return useQuery({ queryKey: instrumentKeys.list(companyId), queryFn: () => api.paymentInstruments.list(companyId), staleTime: 30_000 });
}

export function useReceipts(companyId: string) {
  return useQuery({ queryKey: receiptKeys.list(companyId), queryFn: () => api.receipts.list(companyId) });
}
