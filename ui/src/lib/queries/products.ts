// The products' queries: the catalogue's pages, a document's few products by their ids, a search
// (the pickers of every form), and the product groups. A change of a product, or any stock
// movement (its stock shows in the catalogue), makes the products stale through here.

import { keepPreviousData, useQueries, useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import type { Product, ProductSearchKind } from "../api/products";
import { queryKeys } from "../queryKeys";
import { dezmembrareKeys } from "./avize";

export const productKeys = queryKeys.products;

export const productGroupKeys = queryKeys.productGroups;

/** After a product changes or stock moves: every products list, page and search, and the
 *  disassembly, transfer, bill-of-materials and production-order lists, whose rows carry
 *  their product's name. */
export function useProductsRefresh() {
  const qc = useQueryClient();
  return async () => {
    await qc.invalidateQueries({ queryKey: productKeys.all });
    await qc.invalidateQueries({ queryKey: [...dezmembrareKeys.all, "list"] });
    await qc.invalidateQueries({ queryKey: ["stockTransfers"] });
    await qc.invalidateQueries({ queryKey: ["bom"] });
    await qc.invalidateQueries({ queryKey: ["productie-orders"] });
  };
}

/** After a group is added, renamed or deleted: the company's groups. */
export function useProductGroupsRefresh(companyId: string) {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: productGroupKeys.list(companyId) });
}

// The reads of the catalogue and of the pickers, one hook per query.

/** The few products a document names, each read by its id (a document's detail: never the whole catalogue);
 *  those not yet read are missing from the map. */
export function useProductsById(companyId: string, ids: readonly string[]) {
  const distinct = [...new Set(ids.filter((id) => id !== ""))];
  const answers = useQueries({
    queries: distinct.map((id) => ({
      queryKey: productKeys.detail(id),
      queryFn: () => api.products.get(id, companyId),
      staleTime: 60_000,
      retry: false,
    })),
  });
  const byId = new Map<string, Product>();
  answers.forEach((a, i) => {
    if (a.data) byId.set(distinct[i], a.data);
  });
  return { byId, settled: answers.every((a) => !a.isPending) };
}

/** Keeps a product a picker found as the one read by its id: a card that names it by
 *  `useProductsById` shows it at once, without asking for it again. */
export function useRememberProduct() {
  const qc = useQueryClient();
  return (product: Product) => qc.setQueryData(productKeys.detail(product.id), product);
}

/** How many articles a picker shows of those found: the user types on to narrow them. */
export const PICKER_ROWS = 50;

/** The picker's search of the company's articles whose name or code holds the text: the first ones by name
 *  of the kind the form offers (the kind is the search's, before its page is cut; two letters match most of
 *  a large catalogue, megabytes if all were sent), and whether more match. */
export function productSearch(companyId: string, query: string, kind?: ProductSearchKind) {
  return {
    queryKey: [...productKeys.search(companyId, query), kind ?? null] as const,
    queryFn: () => api.products.search(companyId, query, { limit: PICKER_ROWS, ...(kind ? { kind } : {}) }),
  };
}

/** The picker's search (see productSearch), asked only while `enabled`. */
export function useProductSearch(companyId: string, query: string, { enabled = true, kind }: { enabled?: boolean; kind?: ProductSearchKind } = {}) {
  return useQuery({ ...productSearch(companyId, query, kind), enabled, staleTime: 30_000 });
}

/** One page of the catalogue, searched and filtered by the backend; the last page shows while the next loads. */
export function useProductPage(companyId: string, page: { query: string; tab: string; page: number }, pageSize: number) {
  return useQuery({
    queryKey: productKeys.list(companyId, page),
    queryFn: () => api.products.listPaged(companyId, page.query === "" ? null : page.query, page.tab === "active", (page.page - 1) * pageSize, pageSize),
    placeholderData: keepPreviousData,
  });
}

/** The day a new product's opening stock is dated by default: the first day of the company's books. */
export function useOpeningStockDate(companyId: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({ queryKey: productKeys.openingStockDate(companyId), queryFn: () => api.products.openingStockDate(companyId), enabled });
}

/** The company's product groups. */
export function useProductGroups(companyId: string) {
  return useQuery({ queryKey: productGroupKeys.list(companyId), queryFn: () => api.productGroups.list(companyId) });
}
