// The contacts' queries: their keys (the list of a filter, a contact, a search, all under one
// prefix) and the refresh after a contact is created, changed, deleted or imported.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";
import { api } from "../api";
import { avizKeys } from "./avize";

export const contactKeys = queryKeys.contacts;

/** After any change of a company's partners: every contact list, search and detail again, and
 *  the invoice, receipt, recurring-template, order, quote and delivery-note lists, whose rows
 *  carry their partner's name. */
export function useContactsRefresh() {
  const qc = useQueryClient();
  return async () => {
    await qc.invalidateQueries({ queryKey: contactKeys.all });
    await qc.invalidateQueries({ queryKey: [...queryKeys.invoices.all, "list"] });
    await qc.invalidateQueries({ queryKey: [...queryKeys.receipts.all, "list"] });
    await qc.invalidateQueries({ queryKey: ["recurringInvoices"] });
    await qc.invalidateQueries({ queryKey: [...queryKeys.orders.all, "list"] });
    await qc.invalidateQueries({ queryKey: [...queryKeys.quotes.all, "list"] });
    await qc.invalidateQueries({ queryKey: [...avizKeys.all, "list"] });
  };
}

/** The company's partners whose name or code holds the text, for a picker. */
export function useContactSearch(companyId: string | null, query: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: contactKeys.search(companyId, query),
    queryFn: () => api.contacts.search(query, companyId!),
    enabled,
    staleTime: 30_000,
  });
}

/** The contacts of a filter (a company's, at least), nothing asked before a company is chosen;
 *  `staleTime` for the screens that only name them. */
export function useContacts(filter: { companyId: string | null }, { staleTime }: { staleTime?: number } = {}) {
  return useQuery({
    queryKey: contactKeys.list(filter),
    queryFn: () => api.contacts.list(filter),
    enabled: filter.companyId !== null,
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}

/** One partner of the company; nothing is asked before both are known, and a failure is shown, not asked again. */
export function useContact(companyId: string | null, contactId: string | undefined) {
  return useQuery({
    queryKey: contactKeys.detail(contactId ?? ""),
    queryFn: () => api.contacts.get(contactId!, companyId!),
    enabled: contactId !== undefined && companyId !== null,
    retry: false,
  });
}
