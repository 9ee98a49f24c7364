// Reads shared by the invoice lists and the screens beside them: the invoices themselves, the
// company's contacts by id and its legal name.

import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { api } from "../api";
import { queryKeys } from "../queryKeys";

/** The company's invoices as the backend pages them; nothing is asked before a company is chosen. */
export function useInvoiceList(filter: { companyId: string | null; page?: { offset: number; limit: number } }) {
  return useQuery({
    queryKey: queryKeys.invoices.list(filter),
    queryFn: () => api.invoices.list(filter),
    enabled: filter.companyId !== null,
    staleTime: 30_000,
  });
}

export function useContactsMap(companyId: string | null) {
  const filter = { companyId };
  const contacts = useQuery({
    queryKey: queryKeys.contacts.list(filter),
    queryFn: () => api.contacts.list(filter),
    enabled: companyId !== null,
  });
  return useMemo(() => new Map((contacts.data ?? []).map((c) => [c.id, c])), [contacts.data]);
}

export function useCompanyName(companyId: string | null): string {
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list() });
  return companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
}

