// The companies' queries: the one place their keys are written and made stale. A screen
// asks for a list through `useCompanies` and refreshes through `useCompaniesRefresh`,
// never with a key of its own.

import { useQuery, useQueryClient, type QueryClient } from "@tanstack/react-query";
import { api } from "../api";
import { queryKeys } from "../queryKeys";
import type { TaxRegimeStatus } from "../api/companies";
import { builtInEurRate, ceilingEurRate, ceilingRateDay, resolveCeilingRate } from "../eurRate";

export const companyKeys = {
  ...queryKeys.companies,
  certificates: queryKeys.certificates.list,
  /** The tax regime's position worked out at a given EUR rate. */
  taxRegimeAt: (companyId: string, year: number, eurRate: string | number | undefined) => [...queryKeys.companies.taxRegimeStatus(companyId, year), eurRate] as const,
  /** The EUR rate the year's ceilings are counted at (the previous year's last one). */
  ceilingEurRate: (year: number) => ["ceilingEurRate", year] as const,
  /** The central bank's EUR rate of a day, for the dashboard's ceiling figures. */
  bnrEurRate: (day: string) => ["bnrRate", "EUR", day] as const,
};

/** Every company of this installation. */
export function useCompanies({ staleTime }: { staleTime?: number } = {}) {
  // An option left out keeps the client's default: a key given as undefined would replace it.
  return useQuery({ queryKey: companyKeys.list(), queryFn: () => api.companies.list(), ...(staleTime === undefined ? {} : { staleTime }) });
}

/** The legal name of a company of the list, once the list is loaded. */
export function useCompanyName(companyId: string | null): string | undefined {
  const companies = useCompanies();
  return companies.data?.find((c) => c.id === companyId)?.legalName;
}

/** A company changed outside the screens (the backend's event): the list and that company. */
export async function companyChanged(qc: QueryClient, companyId?: string) {
  await qc.invalidateQueries({ queryKey: companyKeys.list() });
  if (companyId) await qc.invalidateQueries({ queryKey: companyKeys.detail(companyId) });
}

/** Makes every company query stale: the list and each company's detail. */
export function useCompaniesRefresh() {
  const qc = useQueryClient();
  return () => qc.invalidateQueries({ queryKey: companyKeys.all });
}

export function useCompanyRefresh() {
  const qc = useQueryClient();
  return {
    /** A company added (the wizard's first one): the list. */
    list: () => qc.invalidateQueries({ queryKey: companyKeys.list() }),
    /** The company's certificates changed: refreshed, revoked, a new one. */
    certificates: (companyId: string) => qc.invalidateQueries({ queryKey: companyKeys.certificates(companyId) }),
    /** Connected to ANAF: the company (its SPV state) and its certificates. */
    anafConnected: (companyId: string) =>
      Promise.all([
        qc.invalidateQueries({ queryKey: companyKeys.detail(companyId) }),
        qc.invalidateQueries({ queryKey: companyKeys.certificates(companyId) }),
      ]),
  };
}

/**
 * One company as stored (its series, its SPV state); nothing is asked while `enabled` is false.
 * `refetchOnMount: "always"` reads it afresh each time a screen opens.
 */
export function useCompany(companyId: string, { enabled = true, refetchOnMount }: { enabled?: boolean; refetchOnMount?: boolean | "always" } = {}) {
  return useQuery({
    queryKey: companyKeys.detail(companyId),
    queryFn: () => api.companies.get(companyId),
    enabled,
    ...(refetchOnMount === undefined ? {} : { refetchOnMount }),
  });
}

/** The company's certificates; nothing is asked before there is a company, or while `enabled` is false. */
export function useCertificates(companyId: string | null, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({
    queryKey: companyKeys.certificates(companyId ?? ""),
    queryFn: () => api.certificates.list(companyId!),
    enabled: companyId !== null && enabled,
  });
}

// The ceilings' figures stay fresh for five minutes, so that moving between pages does not
// make the ledger sum a year again; a failure is shown, not asked again.
const CEILING_FRESH = { staleTime: 300_000, retry: false } as const;

/** The EUR rate a year's ceilings are counted at: the central bank's of 31 December of the
 *  previous year (when its feed is built, `bnrFeed`), else the program's fiscal table; when
 *  neither, the reasons, each told by `describe`. */
export function useCeilingEurRate(year: number, { bnrFeed, describe }: { bnrFeed: boolean; describe: (error: unknown) => string }) {
  return useQuery({
    queryKey: companyKeys.ceilingEurRate(year),
    queryFn: () => resolveCeilingRate(year, bnrFeed ? api.bnr.fetchRate : () => Promise.resolve(null), api.bnr.yearEndEurRate, describe),
    ...CEILING_FRESH,
  });
}

/** The central bank's EUR rate of 31 December of the year before, else (on any failure) the
 *  rate built in for the year; asked only once the feed is built. */
export function useBnrCeilingEurRate(year: number, { enabled }: { enabled: boolean }) {
  return useQuery({
    queryKey: companyKeys.bnrEurRate(ceilingRateDay(year)),
    queryFn: async () => {
      try {
        return ceilingEurRate(year, await api.bnr.fetchRate("EUR", ceilingRateDay(year)));
      } catch {
        return builtInEurRate(year);
      }
    },
    enabled,
    ...CEILING_FRESH,
  });
}

/** The company's position against the micro-enterprise and cash-VAT ceilings, worked out at
 *  the EUR rate; nothing is asked before there is a rate, or while `enabled` is false. */
export function useTaxRegimeStatus<T = TaxRegimeStatus>(
  companyId: string,
  year: number,
  eurRate: number | undefined,
  { enabled = true, select }: { enabled?: boolean; select?: (status: TaxRegimeStatus) => T } = {},
) {
  return useQuery({
    queryKey: companyKeys.taxRegimeAt(companyId, year, eurRate),
    queryFn: () => api.companies.taxRegimeStatus(companyId, year, eurRate!),
    enabled: eurRate !== undefined && enabled,
    select,
    ...CEILING_FRESH,
  });
}

/** The company's turnover against the VAT registration ceiling. */
export function useVatRegistrationStatus(companyId: string, year: number) {
  return useQuery({
    queryKey: companyKeys.vatRegistrationStatus(companyId, year),
    queryFn: () => api.companies.vatRegistrationStatus(companyId, year),
    ...CEILING_FRESH,
  });
}
