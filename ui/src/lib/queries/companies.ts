// The companies' queries: the one place their keys are written and made stale. A screen
// asks for a list through `useCompanies` and refreshes through `useCompaniesRefresh`,
// never with a key of its own.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";

export const companyKeys = queryKeys.companies;

/** Every company of this installation. */
export function useCompanies() {
  return useQuery({ queryKey: companyKeys.list(), queryFn: () => api.companies.list() });
}

/** The legal name of a company of the list, once the list is loaded. */
export function useCompanyName(companyId: string | null): string | undefined {
  const companies = useCompanies();
  return companies.data?.find((c) => c.id === companyId)?.legalName;
}

/** Makes every company query stale: the list and each company's detail. */
export function useCompaniesRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: companyKeys.all });
}
