// The VAT rates' queries: the list (all, or only the active ones) and a rate.

import { useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";

export const vatRateKeys = queryKeys.vatRates;

/** A rate added, changed, switched on or off: every rates list. */
export function useVatRatesRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: vatRateKeys.all });
}
