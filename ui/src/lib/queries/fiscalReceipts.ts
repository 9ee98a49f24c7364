// The fiscal receipts' (Z reports') queries: a company's reports and one report, under the
// company's prefix, so a change makes both stale.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";

export const fiscalReceiptKeys = {
  list: (companyId: string) => ["fiscalReceipts", companyId] as const,
  detail: (companyId: string, id: string) => ["fiscalReceipts", companyId, id] as const,
};

/** A report saved, posted, its VAT split or deleted: the company's reports and each one's detail. */
export function useFiscalReceiptsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: fiscalReceiptKeys.list(companyId) });
}

export function useFiscalReceipts(companyId: string) {
  return useQuery({ queryKey: fiscalReceiptKeys.list(companyId), queryFn: () => api.fiscalReceipts.list(companyId, null, null) });
}

export function useFiscalReceipt(companyId: string, id: string) {
  return useQuery({ queryKey: fiscalReceiptKeys.detail(companyId, id), queryFn: () => api.fiscalReceipts.get(id, companyId) });
}
