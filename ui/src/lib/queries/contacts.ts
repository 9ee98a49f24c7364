// The contacts' queries: their keys (the list of a filter, a contact, a search, all under one
// prefix) and the refresh after a contact is created, changed, deleted or imported.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";
import { api } from "../api";
import type { ContactType } from "../api/types";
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

/** How many partners a picker shows of those found: the user types on to narrow them. */
export const CONTACT_PICKER_ROWS = 50;

export type ContactPickerFilter = { types?: readonly ContactType[]; withCode?: boolean };

/** The picker's search of the company's partners whose name or code holds the text: the first ones by name
 *  of those the filter takes (the filter is the search's, before its page is cut), and whether more match. */
export function contactSearch(companyId: string, query: string, { types, withCode = false }: ContactPickerFilter = {}) {
  return {
    queryKey: [...contactKeys.search(companyId, query), { types: types ?? null, withCode }] as const,
    queryFn: () => api.contacts.search(query, companyId, { limit: CONTACT_PICKER_ROWS, ...(types ? { types } : {}), ...(withCode ? { withCode } : {}) }),
  };
}

/** The picker's search (see contactSearch), asked only while `enabled`. */
export function useContactSearch(companyId: string | null, query: string, { enabled = true, ...filter }: { enabled?: boolean } & ContactPickerFilter = {}) {
  return useQuery({ ...contactSearch(companyId ?? "", query, filter), enabled: enabled && companyId !== null, staleTime: 30_000 });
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
