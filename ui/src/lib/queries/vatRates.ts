// The VAT rates' queries: the list (all, or only the active ones) and a rate.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";

export const vatRateKeys = queryKeys.vatRates;

/** A rate added, changed, switched on or off: every rates list. */
export function useVatRatesRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: vatRateKeys.all });
}

/** Every rate, or only the active ones (what a document may pick). */
export function useVatRates(activeOnly: boolean, { retry, staleTime }: { retry?: boolean; staleTime?: number } = {}) {
  return useQuery({
    queryKey: vatRateKeys.list(activeOnly),
    queryFn: () => api.vatRates.list(activeOnly),
    ...(retry === undefined ? {} : { retry }),
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}
