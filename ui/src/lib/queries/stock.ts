// The stock's queries: the locations (gestiuni), a product's stock ledger and quantity on
// hand, the transfers between locations, the reception notes (NIR) and the inventory counts.
// Each write of stock makes stale what it moves, the products' stock figures included.

import { useQueryClient, type QueryClient } from "@tanstack/react-query";
import { productKeys } from "./products";

export const stockKeys = {
  locationsAll: ["gestiuni"] as const,
  locations: (companyId: string) => ["gestiuni", companyId] as const,
  ledgerAll: ["stock-ledger"] as const,
  /** Under the product's prefix: its ledger in every location. */
  ledgerOf: (productId: string) => ["stock-ledger", productId] as const,
  ledger: (productId: string, locationId: string | null) => ["stock-ledger", productId, locationId ?? undefined] as const,
  onHandAll: ["stockOnHand"] as const,
  onHand: (companyId: string, productId: string, locationId: string) => ["stockOnHand", companyId, productId, locationId] as const,
  transfers: (companyId: string) => ["stockTransfers", companyId] as const,
};

export const nirKeys = {
  list: (companyId: string) => ["nir", companyId] as const,
  detail: (companyId: string, id: string) => ["nir", companyId, id] as const,
};

export const inventoryKeys = {
  sessionsAll: ["inventory-sessions"] as const,
  sessions: (companyId: string, year: number) => ["inventory-sessions", companyId, year] as const,
  lines: (sessionId: string) => ["inventory-lines", sessionId] as const,
  register: (companyId: string | null, year: number) => ["registru-inventar", companyId, year] as const,
};

/** What any movement of stock makes stale: the ledgers, the quantities on hand, the products. */
export function stockMoved(qc: QueryClient) {
  void qc.invalidateQueries({ queryKey: stockKeys.ledgerAll });
  void qc.invalidateQueries({ queryKey: stockKeys.onHandAll });
  void qc.invalidateQueries({ queryKey: productKeys.all });
}

export function useStockRefresh() {
  const qc = useQueryClient();
  return {
    /** A location added, changed or deleted; a first movement makes a company's default one. */
    locations: () => qc.invalidateQueries({ queryKey: stockKeys.locationsAll }),
    /** A movement of stock by hand or by a document. */
    moved: () => stockMoved(qc),
    /** A transfer between locations: the transfers' list and the stock it moved. */
    transferred: (companyId: string) => {
      void qc.invalidateQueries({ queryKey: stockKeys.transfers(companyId) });
      stockMoved(qc);
    },
  };
}

export function useNirRefresh(companyId: string) {
  const qc = useQueryClient();
  return {
    /** A note created: the company's list. */
    created: () => void qc.invalidateQueries({ queryKey: nirKeys.list(companyId) }),
    /** A note finalized or cancelled: the list (not every note's detail), the note, the stock it moved. */
    changed: (id: string) => {
      void qc.invalidateQueries({ queryKey: nirKeys.list(companyId), exact: true });
      void qc.invalidateQueries({ queryKey: nirKeys.detail(companyId, id) });
      stockMoved(qc);
    },
  };
}

export function useInventoryRefresh() {
  const qc = useQueryClient();
  return {
    /** A session opened, closed or cancelled: every sessions list. */
    sessions: () => void qc.invalidateQueries({ queryKey: inventoryKeys.sessionsAll }),
    /** A counted line saved: the session's lines. */
    lines: (sessionId: string) => void qc.invalidateQueries({ queryKey: inventoryKeys.lines(sessionId) }),
  };
}
