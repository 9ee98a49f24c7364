// The declarations' query keys and their refresh: the pre-filing checks of a declaration and
// period, the Intrastat position of a year (the dashboard reads the same answer) and the
// register of filed declarations. Screens use these keys and never write one of their own.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";
import type { Filing } from "../api/declarations";
import type { DeclPreflightIssue } from "../api/payroll";

export const declarationKeys = {
  preflight: (kind: string, companyId: string, from: string, to: string) => ["preflight", kind.toLowerCase(), companyId, from, to] as const,
  intrastat: (companyId: string, year: number) => ["intrastatStatus", companyId, year] as const,
  /** Under the company's Intrastat prefix: every year's position of the company. */
  intrastatOf: (companyId: string) => ["intrastatStatus", companyId] as const,
  filings: (companyId: string) => ["declaration-filings", companyId] as const,
  /** The D300 of a filed period as it was filed, under the register's prefix: a filing refreshes it. */
  d300Filed: (companyId: string, from: string, to: string) => ["declaration-filings", companyId, "d300", from, to] as const,
  d390: (companyId: string, from: string, to: string) => ["d390", companyId, from, to] as const,
  d394: (companyId: string, from: string, to: string) => ["d394", companyId, from, to] as const,
  /** Under the company's D394 prefix: its D394 of every period. */
  d394Of: (companyId: string) => ["d394", companyId] as const,
};

/** After a declaration is filed or its filing deleted: the register and the Intrastat position again. */
export function useDeclarationsRefresh(companyId: string) {
  const qc = useQueryClient();
  return {
    filings: () => void qc.invalidateQueries({ queryKey: declarationKeys.filings(companyId) }),
    intrastat: () => void qc.invalidateQueries({ queryKey: declarationKeys.intrastatOf(companyId) }),
  };
}

/** The year's intra-community flows against the Intrastat thresholds, as of a day of that
 *  year; the screen types the answer. Fresh for five minutes; a failure is not asked again
 *  unless `retry` says how many times. */
export function useIntrastatStatus<R>(
  companyId: string,
  year: number,
  asOf: string,
  { enabled = true, retry = false }: { enabled?: boolean; retry?: false | number } = {},
) {
  return useQuery({
    queryKey: declarationKeys.intrastat(companyId, year),
    queryFn: async () => (await api.declarations.intrastatStatus(companyId, asOf)) as R,
    enabled,
    staleTime: 300_000,
    retry,
  });
}

// The reads of the declarations page and of the reports' declaration tabs, one hook per query.

/** A declaration's pre-filing checks for a period; `enabled` false asks nothing yet. */
export function usePreflight(kind: string, companyId: string, from: string, to: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: declarationKeys.preflight(kind, companyId, from, to),
    queryFn: async () => (await api.declarations.preflight(companyId, kind, from, to)) as DeclPreflightIssue[],
    enabled,
    staleTime: 30_000,
  });
}

/** The register of the company's filed declarations. */
export function useFilings(companyId: string) {
  return useQuery({
    queryKey: declarationKeys.filings(companyId),
    queryFn: async () => (await api.declarations.listFilings(companyId)) as Filing[],
    staleTime: 60_000,
  });
}

/** The figures a period's D300 was filed with and its result; asked only while the period is filed. */
export function useFiledD300<R>(companyId: string, from: string, to: string, { enabled }: { enabled: boolean }) {
  return useQuery({
    queryKey: declarationKeys.d300Filed(companyId, from, to),
    queryFn: async () => (await api.declarations.compute(companyId, from, to)) as R,
    enabled,
    staleTime: 60_000,
  });
}

/** The D390 statement of a period; nothing is asked before the company and both days are known. */
export function useD390(companyId: string, from: string, to: string) {
  return useQuery({
    queryKey: declarationKeys.d390(companyId, from, to),
    queryFn: () => api.d390.compute(companyId, from, to),
    enabled: companyId !== "" && from !== "" && to !== "",
    staleTime: 60_000,
  });
}

/** The D394 of a period as the books give it. */
export function useD394(companyId: string, from: string, to: string) {
  return useQuery({
    queryKey: declarationKeys.d394(companyId, from, to),
    queryFn: () => api.d394.compute(companyId, from, to),
    enabled: companyId !== "",
    staleTime: 60_000,
  });
}
