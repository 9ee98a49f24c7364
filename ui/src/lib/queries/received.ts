// The received invoices' queries: their keys (the list, an invoice, its lines and VAT lines,
// all under one prefix) and the refresh after a change. Screens ask through these, never with
// a key of their own.

import { useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";

export const receivedKeys = {
  ...queryKeys.received,
  lines: (id: string) => [...queryKeys.received.detail(id), "lines"] as const,
  vatLines: (id: string) => [...queryKeys.received.detail(id), "vatLines"] as const,
};

/** After a received invoice changes: every received list and detail, or one invoice with its lines. */
export function useReceivedRefresh() {
  const qc = useQueryClient();
  return {
    all: () => qc.invalidateQueries({ queryKey: receivedKeys.all }),
    detail: (id: string) => qc.invalidateQueries({ queryKey: receivedKeys.detail(id) }),
  };
}
