// The dividends' queries. The pattern of every domain's module here: its keys (one `all`
// prefix, and a key per query under it), a hook per query, and one refresh that makes all of
// the domain's queries stale after a change. Call sites never write a key.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";

export const dividendKeys = {
  all: ["dividends"] as const,
  list: (companyId: string) => ["dividends", companyId] as const,
};

/** The distributions of a company, as the register lists them. */
export function useDividends(companyId: string) {
  return useQuery({ queryKey: dividendKeys.list(companyId), queryFn: () => api.dividends.list(companyId) });
}

/** After a distribution is recorded, completed or deleted: every dividend list again. */
export function useDividendsRefresh() {
  const qc = useQueryClient();
  return () => void qc.invalidateQueries({ queryKey: dividendKeys.all });
}
