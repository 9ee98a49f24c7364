// The sales documents' queries: orders and quotes (one screen shows either), contracts and the
// recurring invoice templates. A conversion into an invoice makes the invoices stale as well.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import type { Order, OrderLine, Quote, QuoteLine } from "../api/orderTypes";
import type { RecurringInvoice } from "../api/recurringTypes";
import { queryKeys } from "../queryKeys";
import { invoicesChanged } from "./invoices";

export type SalesKind = "orders" | "quotes";

export const orderKeys = queryKeys.orders;
export const quoteKeys = queryKeys.quotes;
export const salesKeys = {
  list: (kind: SalesKind, companyId: string) => (kind === "orders" ? orderKeys.list(companyId) : quoteKeys.list(companyId)),
  detail: (kind: SalesKind, id: string) => (kind === "orders" ? orderKeys.detail(id) : quoteKeys.detail(id)),
  /** The key of a form with nothing to read (a new document): its query never runs. */
  none: ["none"] as const,
};
export const contractKeys = {
  ...queryKeys.contracts,
  /** The partner an edited contract names, read to show it in the picker. */
  partner: (companyId: string, contactId: string | null) => ["contract-partner", companyId, contactId] as const,
};
export const recurringKeys = queryKeys.recurring;

export function useSalesRefresh(kind: SalesKind, companyId: string) {
  const qc = useQueryClient();
  const list = () => qc.invalidateQueries({ queryKey: salesKeys.list(kind, companyId) });
  return {
    /** A document created, changed, its status set or deleted: the kind's list. */
    list,
    /** An edited document: its lines again. */
    detail: (id: string) => qc.invalidateQueries({ queryKey: salesKeys.detail(kind, id) }),
    /** Converted into an invoice: the list and every invoice view. */
    converted: () => {
      void list();
      void invoicesChanged(qc);
    },
  };
}

/** After a contract changes: every contract list, detail and its recurring invoices. */
export function useContractsRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: contractKeys.all });
}

/** After a template is saved, run or deleted: the company's templates. */
export function useRecurringRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: recurringKeys.list(companyId) });
}

// The reads of the sales screens, one hook per query.

/** The company's orders or quotes. */
export function useSalesDocuments(kind: SalesKind, companyId: string) {
  return useQuery({
    queryKey: salesKeys.list(kind, companyId),
    queryFn: (): Promise<(Order | Quote)[]> => (kind === "orders" ? api.orders.list(companyId) : api.quotes.list(companyId)),
  });
}

/** An edited order's or quote's lines, read fresh each time the form opens; nothing for a new one. */
export function useSalesDocumentLines(kind: SalesKind, companyId: string, id: string | null) {
  return useQuery({
    queryKey: id !== null ? salesKeys.detail(kind, id) : salesKeys.none,
    queryFn: async (): Promise<{ lines: (OrderLine | QuoteLine)[] }> =>
      kind === "quotes" ? api.quotes.get(id!, companyId) : api.orders.get(id!, companyId),
    enabled: id !== null,
    staleTime: 0,
  });
}

/** The contracts as the backend sends them; the screen types its rows. */
export function useContracts<R>(companyId: string) {
  return useQuery({ queryKey: contractKeys.list(companyId), queryFn: async () => (await api.contracts.list(companyId)) as R[] });
}

/** The recurring templates a contract made; the screen types its rows. */
export function useContractTemplates<R>(companyId: string, contractId: string) {
  return useQuery({
    queryKey: contractKeys.recurring(contractId),
    queryFn: async () => (await api.contracts.listRecurring(contractId, companyId)) as R[],
  });
}

/** The partner an edited contract names; nothing is asked while it names none. */
export function useContractPartner(companyId: string, contactId: string | null) {
  return useQuery({
    queryKey: contractKeys.partner(companyId, contactId),
    queryFn: () => api.contacts.get(contactId!, companyId),
    enabled: contactId !== null && contactId !== "",
  });
}

export function useRecurringTemplates(companyId: string) {
  return useQuery({ queryKey: recurringKeys.list(companyId), queryFn: async () => (await api.recurring.list(companyId)) as RecurringInvoice[] });
}
