// Reads shared by the invoice lists: the company's contacts by id and its legal name.

import { useQuery } from "@tanstack/react-query";
import { useMemo } from "react";
import { api } from "../../lib/api";
import { queryKeys } from "../../lib/queryKeys";
import type { ContactInfo } from "./listLogic";

type Company = { id: string; legalName: string };

export function useContactsMap(companyId: string | null) {
  const filter = { companyId };
  const contacts = useQuery({
    queryKey: queryKeys.contacts.list(filter),
    queryFn: () => api.contacts.list<ContactInfo[]>(filter),
    enabled: companyId !== null,
  });
  return useMemo(() => new Map((contacts.data ?? []).map((c) => [c.id, c])), [contacts.data]);
}

export function useCompanyName(companyId: string | null): string {
  const companies = useQuery({ queryKey: queryKeys.companies.list(), queryFn: () => api.companies.list<Company[]>() });
  return companies.data?.find((c) => c.id === companyId)?.legalName ?? "";
}

