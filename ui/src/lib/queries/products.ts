// The products' queries: the catalogue's pages, a product, a search, the short list the stock
// and production forms pick from, and the product groups. A change of a product, or any stock
// movement (its stock shows in the catalogue), makes the products stale through here.

import { keepPreviousData, useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";
import { dezmembrareKeys } from "./avize";

export const productKeys = {
  ...queryKeys.products,
  /** Every product of a company at once, for the pickers of the stock documents. */
  ofCompany: (companyId: string) => ["products", companyId] as const,
};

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

/** Every product of a company at once, for the stock documents' and production's pickers. */
export function useCompanyProducts(companyId: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({ queryKey: productKeys.ofCompany(companyId), queryFn: () => api.products.list(companyId, null), enabled });
}

/** The company's articles whose name or code holds the text, for a picker. */
export function useProductSearch(companyId: string, query: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: productKeys.search(companyId, query),
    queryFn: () => api.products.search(companyId, query),
    enabled,
    staleTime: 30_000,
  });
}

/** One page of the catalogue, searched and filtered by the backend; the last page shows while the next loads. */
export function useProductPage(companyId: string, page: { query: string; tab: string; page: number }, pageSize: number) {
  return useQuery({
    queryKey: productKeys.list(companyId, page),
    queryFn: () => api.products.listPaged(companyId, page.query === "" ? null : page.query, page.tab === "active", (page.page - 1) * pageSize, pageSize),
    placeholderData: keepPreviousData,
  });
}

/** The company's product groups. */
export function useProductGroups(companyId: string) {
  return useQuery({ queryKey: productGroupKeys.list(companyId), queryFn: () => api.productGroups.list(companyId) });
}

/** Every product of a company under the catalogue's list key, as the dismantling and received-lines pickers read it;
 *  `enabled` false while not needed. */
export function useProductsList(companyId: string, { enabled = true, staleTime }: { enabled?: boolean; staleTime?: number } = {}) {
  return useQuery({
    queryKey: productKeys.list(companyId, null),
    queryFn: () => api.products.list(companyId, null),
    enabled,
    ...(staleTime === undefined ? {} : { staleTime }),
  });
}
