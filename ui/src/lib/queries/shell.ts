// The shell's own queries: the command palette's search over a company's records, and the
// refresh of whatever the screen shows.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { useCallback } from "react";
import { api } from "../api";
import type { Contact, Invoice, Product } from "../api/types";

export const paletteKeys = {
  search: (companyId: string | null, term: string) => ["palette", "search", companyId, term] as const,
};

/** How many of each kind the palette finds and shows. */
export const PALETTE_FOUND_LIMIT = 5;

export type PaletteFound = { invoices: Invoice[]; contacts: Contact[]; products: Product[] };

const settled = <T>(result: PromiseSettledResult<T[]>): T[] => (result.status === "fulfilled" && Array.isArray(result.value) ? result.value : []);

/** Invoices by number, partners and articles by name or code, each through the list or search
 *  command the screens use and only as many as the palette shows. A command that fails leaves its
 *  section empty; the others still answer. */
export async function searchRecords(companyId: string, query: string): Promise<PaletteFound> {
  const [invoices, contacts, products] = await Promise.allSettled([
    api.invoices.list({ companyId, query, page: { offset: 0, limit: PALETTE_FOUND_LIMIT } }).then((page) => page.items),
    api.contacts.search(query, companyId, { limit: PALETTE_FOUND_LIMIT }).then((page) => page.items),
    api.products.search(companyId, query, { limit: PALETTE_FOUND_LIMIT }).then((page) => page.items),
  ]);
  return { invoices: settled(invoices), contacts: settled(contacts), products: settled(products) };
}

/** What the palette finds for the settled text; asked only once there is a company and enough text. */
export function usePaletteSearch(companyId: string | null, term: string, { enabled }: { enabled: boolean }) {
  return useQuery({
    queryKey: paletteKeys.search(companyId, term),
    queryFn: () => searchRecords(companyId!, term),
    enabled,
    staleTime: 10_000,
  });
}

/** The refresh of the shortcut and the overview's button: every query a screen shows now is read
 *  again; true when one of them failed. */
export function useRefreshShown() {
  const qc = useQueryClient();
  return useCallback(async () => {
    await qc.refetchQueries({ type: "active" });
    return qc
      .getQueryCache()
      .findAll({ type: "active" })
      .some((q) => q.state.status === "error");
  }, [qc]);
}
