// The period-end registers' queries: the accruals (expenses and revenues spread over months)
// and the provisions, a list per company each.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { accrualsApi, provisionsApi } from "../api";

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

/** The company's accruals as the backend sends them; the screen types its rows. */
export function useAccruals<R>(companyId: string) {
  return useQuery({ queryKey: accrualKeys.list(companyId), queryFn: async () => (await accrualsApi.list(companyId)) as R[] });
}

/** The company's provisions as the backend sends them; the screen types its rows. */
export function useProvisions<R>(companyId: string) {
  return useQuery({ queryKey: provisionKeys.list(companyId), queryFn: async () => (await provisionsApi.list(companyId)) as R[] });
}
