// The declarations' query keys and their refresh: the pre-filing checks of a declaration and
// period, the Intrastat position of a year (the dashboard reads the same answer) and the
// register of filed declarations. Screens use these keys and never write one of their own.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { api } from "../api";

export const declarationKeys = {
  preflight: (kind: string, companyId: string, from: string, to: string) => ["preflight", kind.toLowerCase(), companyId, from, to] as const,
  intrastat: (companyId: string, year: number) => ["intrastatStatus", companyId, year] as const,
  /** Under the company's Intrastat prefix: every year's position of the company. */
  intrastatOf: (companyId: string) => ["intrastatStatus", companyId] as const,
  filings: (companyId: string) => ["declaration-filings", companyId] as const,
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
 *  year; the screen types the answer. Fresh for five minutes; a failure is not asked again. */
export function useIntrastatStatus<R>(companyId: string, year: number, asOf: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: declarationKeys.intrastat(companyId, year),
    queryFn: async () => (await api.declarations.intrastatStatus(companyId, asOf)) as R,
    enabled,
    staleTime: 300_000,
    retry: false,
  });
}
