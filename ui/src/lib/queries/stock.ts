// The stock's queries: the locations (gestiuni), a product's stock ledger and quantity on
// hand, the transfers between locations, the reception notes (NIR) and the inventory counts.
// Each write of stock makes stale what it moves, the products' stock figures included.

import { useInfiniteQuery, useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";
import type { Gestiune, StockCardPage, StockSettings } from "../api/stockTypes";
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

export const invoiceStockKeys = {
  of: (companyId: string, invoiceId: string) => ["invoice-stock", companyId, invoiceId] as const,
  settings: (companyId: string) => ["stock-settings", companyId] as const,
};

/**
 * A sales invoice's goods: still in stock, or the movements that took them out. Read afresh
 * whenever the page opens (its status moves in the background, a validation may discharge).
 */
export function useInvoiceStock(companyId: string, invoiceId: string, status: string, locationId: string | null = null) {
  return useQuery({
    queryKey: [...invoiceStockKeys.of(companyId, invoiceId), status, locationId ?? ""],
    queryFn: () => api.invoiceStock.get(companyId, invoiceId, locationId),
    enabled: companyId !== "",
    staleTime: 0,
  });
}

export function useInvoiceStockRefresh() {
  const qc = useQueryClient();
  return {
    /** An invoice's goods discharged: its card and every stock figure are read again. */
    discharged: (companyId: string, invoiceId: string) => {
      void qc.invalidateQueries({ queryKey: invoiceStockKeys.of(companyId, invoiceId) });
      stockMoved(qc);
    },
    settingsSaved: (companyId: string, answer: StockSettings) => qc.setQueryData(invoiceStockKeys.settings(companyId), answer),
  };
}

export function useStockSettings(companyId: string) {
  return useQuery({
    queryKey: invoiceStockKeys.settings(companyId),
    queryFn: () => api.invoiceStock.settings(companyId),
    enabled: companyId !== "",
  });
}

export const nirKeys = {
  list: (companyId: string) => ["nir", companyId] as const,
  detail: (companyId: string, id: string) => ["nir", companyId, id] as const,
  sources: (companyId: string) => ["nir-sources", companyId] as const,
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
    /** A note finalized or cancelled: the list (not every note's detail), the note, the stock it moved,
     *  and the received invoices still to receive (a finalized note may have received one whole). */
    changed: (id: string) => {
      void qc.invalidateQueries({ queryKey: nirKeys.list(companyId), exact: true });
      void qc.invalidateQueries({ queryKey: nirKeys.detail(companyId, id) });
      void qc.invalidateQueries({ queryKey: nirKeys.sources(companyId) });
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

// The reads of the stock screens, one hook per query: a key is filled by one fetch only.

/** The company's locations, as every stock screen and picker lists them; a form's field keeps them a minute. */
export function useLocations(companyId: string, { staleTime }: { staleTime?: number } = {}) {
  return useQuery({
    queryKey: stockKeys.locations(companyId),
    queryFn: async () => (await api.gestiuni.list(companyId)) as Gestiune[],
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}

/** The rows of the stock card read at a time; the next page is read as the view nears the end of those read. */
export const STOCK_CARD_PAGE = 200;

/** Where the page after `last` starts; none when the card has no more rows. */
export function nextCardOffset(last: StockCardPage): number | undefined {
  const next = last.offset + last.rows.length;
  return last.rows.length > 0 && next < last.totalRows ? next : undefined;
}

/** A product's stock card in one location, or in all of them when none is chosen, read a page at a time. */
export function useStockCard(companyId: string, productId: string, locationId: string | null) {
  return useInfiniteQuery({
    queryKey: stockKeys.ledger(productId, locationId),
    queryFn: async ({ pageParam }) =>
      (await api.stockValuation.ledgerPage(companyId, productId, locationId, pageParam, STOCK_CARD_PAGE)) as StockCardPage,
    initialPageParam: 0,
    getNextPageParam: nextCardOffset,
  });
}

/** The transfers between locations as the backend sends them; the screen types its rows. */
export function useStockTransfers<R>(companyId: string) {
  return useQuery({ queryKey: stockKeys.transfers(companyId), queryFn: async () => (await api.stockTransfer.list(companyId)) as R[] });
}

/** The reception notes of a company; the screen types its rows. */
export function useNirList<R>(companyId: string) {
  return useQuery({ queryKey: nirKeys.list(companyId), queryFn: async () => (await api.nir.list(companyId)) as R[] });
}

/** One reception note with its lines; the screen types it. */
export function useNir<R>(companyId: string, id: string) {
  return useQuery({ queryKey: nirKeys.detail(companyId, id), queryFn: async () => (await api.nir.get(companyId, id)) as R });
}

/** The inventory counts of a company's fiscal year. */
export function useInventorySessions(companyId: string, year: number) {
  return useQuery({ queryKey: inventoryKeys.sessions(companyId, year), queryFn: () => api.inventory.listSessions(companyId, year) });
}

/** The counted lines of one session. */
export function useInventoryLines(companyId: string, sessionId: string) {
  return useQuery({ queryKey: inventoryKeys.lines(sessionId), queryFn: () => api.inventory.listLines(sessionId, companyId) });
}

/** The inventory register of a year; nothing is asked before a company is chosen. */
export function useInventoryRegister(companyId: string | null, year: number) {
  return useQuery({
    queryKey: inventoryKeys.register(companyId, year),
    queryFn: () => api.inventory.listRegistru(companyId ?? "", year),
    enabled: !!companyId,
  });
}

/** A product's quantity on hand in a location, as the backend sends it; nothing is asked before both are chosen. */
export function useStockOnHand(companyId: string, productId: string, locationId: string) {
  return useQuery({
    queryKey: stockKeys.onHand(companyId, productId, locationId),
    queryFn: async () => (await api.gestiuni.stockOnHand(companyId, productId, locationId)) as unknown[],
    enabled: productId !== "" && locationId !== "",
  });
}

/** The ids of the company's received invoices with goods to receive on a reception note. */
export function useNirSourceIds(companyId: string) {
  return useQuery({
    queryKey: nirKeys.sources(companyId),
    queryFn: async () => new Set((await api.nir.sources(companyId)) as string[]),
    staleTime: 30_000,
  });
}
