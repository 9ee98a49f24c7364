// The delivery notes' queries, and the dismantlings' (the two lists of stock documents that
// leave the store without an invoice of their own).

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";

export const avizKeys = {
  all: ["avize"] as const,
  list: (companyId: string) => ["avize", "list", companyId] as const,
  detail: (id: string) => ["avize", "detail", id] as const,
};

export const dezmembrareKeys = {
  all: ["dezmembrari"] as const,
  list: (companyId: string) => ["dezmembrari", "list", companyId] as const,
  detail: (id: string) => ["dezmembrari", "detail", id] as const,
};

/** The list as the backend sends it; the screen types its rows. */
export function useAvize<R>(companyId: string) {
  return useQuery({ queryKey: avizKeys.list(companyId), queryFn: async () => (await api.avize.list(companyId)) as R[] });
}

export function useDezmembrari<R>(companyId: string) {
  return useQuery({ queryKey: dezmembrareKeys.list(companyId), queryFn: async () => (await api.dezmembrari.list(companyId)) as R[] });
}

/** One note with its lines, from the cache when it is fresh. */
export function fetchAviz<R>(qc: QueryClient, companyId: string, id: string): Promise<R> {
  return qc.fetchQuery({ queryKey: avizKeys.detail(id), queryFn: async () => (await api.avize.get(companyId, id)) as R, staleTime: 30_000 });
}

export function fetchDezmembrare<R>(qc: QueryClient, companyId: string, id: string): Promise<R> {
  return qc.fetchQuery({ queryKey: dezmembrareKeys.detail(id), queryFn: async () => (await api.dezmembrari.get(companyId, id)) as R, staleTime: 30_000 });
}

export function useAvizeRefresh() {
  const qc = useQueryClient();
  return () => void qc.invalidateQueries({ queryKey: avizKeys.all });
}

export function useDezmembrariRefresh() {
  const qc = useQueryClient();
  return () => void qc.invalidateQueries({ queryKey: dezmembrareKeys.all });
}
