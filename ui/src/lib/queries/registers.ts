// The period-end registers' queries: the accruals (expenses and revenues spread over months)
// and the provisions, a list per company each.

import { useQueryClient } from "@tanstack/react-query";

export const accrualKeys = {
  list: (companyId: string) => ["accruals", companyId] as const,
};
export const provisionKeys = {
  list: (companyId: string) => ["provisions", companyId] as const,
};

/** An accrual created or deleted: the company's list. */
export function useAccrualsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: accrualKeys.list(companyId) });
}

/** A provision created, reversed or deleted: the company's list. */
export function useProvisionsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: provisionKeys.list(companyId) });
}
