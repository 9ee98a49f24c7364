// The sales documents' queries: orders and quotes (one screen shows either), contracts and the
// recurring invoice templates. A conversion into an invoice makes the invoices stale as well.

import { useQueryClient } from "@tanstack/react-query";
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
