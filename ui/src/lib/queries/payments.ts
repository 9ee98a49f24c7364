// The payments' queries: each invoice's payment summary (issued and received), the company's
// summaries the lists show, the payment instruments and the cash receipts. A payment changes
// what the invoice lists show of it too, so it makes them stale as well.

import { useQueryClient, type QueryClient } from "@tanstack/react-query";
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
