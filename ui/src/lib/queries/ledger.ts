// The ledger's queries: the general ledger page's tabs (journal, balance, ledger, partners,
// profit and loss, balance sheet, manual entries), the chart of accounts, the accounts the
// products post to and the locked periods. The page's tabs hold a month's figures until the
// month changes or something is posted: then they are dropped, not refreshed.

import { useQuery, useQueryClient } from "@tanstack/react-query";
import { queryKeys } from "../queryKeys";
import { api } from "../api";
import { errorText, notify } from "../invoke";

const GL = "gl";

export const ledgerKeys = {
  /** Every query of the ledger page starts with this word, so a new month or a posting drops them all. */
  all: [GL] as const,
  /** One tab's figures for a month; `refresh` counts the postings made since the page opened. */
  tab: (tab: string, companyId: string, periodFrom: string, periodTo: string, refresh: number) => [GL, tab, companyId, periodFrom, periodTo, refresh] as const,
  /** One page of a tab read a page at a time; the tab's own key is its prefix. */
  tabPage: (tab: string, companyId: string, periodFrom: string, periodTo: string, refresh: number, page: number) =>
    [GL, tab, companyId, periodFrom, periodTo, refresh, page] as const,
  /** One page of the rows a search found in a tab ("" the tab's own page); the tab's own key is its prefix. */
  tabSearchPage: (tab: string, companyId: string, periodFrom: string, periodTo: string, refresh: number, page: number, search: string) =>
    [GL, tab, companyId, periodFrom, periodTo, refresh, page, search] as const,
  partner: (companyId: string, cui: string, periodFrom: string, periodTo: string, refresh: number) => [GL, "partner", companyId, cui, periodFrom, periodTo, refresh] as const,
  periodLocks: (companyId: string) => ["periodLocks", companyId] as const,
};
export const accountKeys = queryKeys.accounts;
export const accountMappingKeys = queryKeys.accountMapping;

export function useLedgerRefresh() {
  const qc = useQueryClient();
  return {
    /** A new month, a new company or a posting: the ledger page's figures are dropped. */
    drop: () => qc.removeQueries({ queryKey: ledgerKeys.all }),
    /** The chart changed (an account added, edited, deleted, the standard chart seeded). */
    accounts: () => qc.invalidateQueries({ queryKey: accountKeys.all }),
    /** The company's chart again, before a manual entry picks from it. */
    accountsOf: (companyId: string) => qc.invalidateQueries({ queryKey: accountKeys.list(companyId) }),
    accountMapping: (companyId: string) => qc.invalidateQueries({ queryKey: accountMappingKeys.list(companyId) }),
    periodLocks: (companyId: string) => qc.invalidateQueries({ queryKey: ledgerKeys.periodLocks(companyId) }),
  };
}

/** The accounts each kind of product posts to; `enabled: false` asks nothing (no company chosen yet). */
export function useAccountMapping(companyId: string, { enabled = true }: { enabled?: boolean } = {}) {
  return useQuery({ queryKey: accountMappingKeys.list(companyId), queryFn: () => api.accountMapping.list(companyId), enabled });
}

/** The company's locked periods. */
export function usePeriodLocks(companyId: string) {
  return useQuery({ queryKey: ledgerKeys.periodLocks(companyId), queryFn: () => api.gl.listPeriodLocks(companyId) });
}

/** The company's chart of accounts; `enabled` false while it is not needed yet, `retry: false` where a failed load may just leave a list empty. */
export function useAccounts(companyId: string, { enabled = true, retry }: { enabled?: boolean; retry?: boolean } = {}) {
  return useQuery({ queryKey: accountKeys.list(companyId), queryFn: () => api.accounts.list(companyId), enabled, ...(retry === undefined ? {} : { retry }) });
}

/** The month a tab of the ledger page shows, and the postings made since the page opened. */
export type LedgerPeriod = { companyId: string; periodFrom: string; periodTo: string; refresh: number };

/**
 * The data of one tab of the ledger page: loaded when the tab is shown and holds nothing for its
 * key, never again while the key stays; a failure is said in a toast with the tab's own text.
 * The tabs' named hooks below are built on it.
 */
export function useLedgerTab<T>(
  key: readonly unknown[],
  enabled: boolean,
  load: () => Promise<T>,
  failure: string,
  /** While another page of the same tab and month loads, the one shown stays (a pager's next page). */
  keepPageOf?: (key: readonly unknown[]) => boolean,
) {
  return useQuery({
    queryKey: key,
    enabled,
    placeholderData: (previous, query) => (keepPageOf && query && keepPageOf(query.queryKey) ? previous : undefined),
    staleTime: Infinity,
    retry: false,
    refetchOnWindowFocus: false,
    queryFn: async () => {
      try {
        return await load();
      } catch (error) {
        notify.error(errorText(error, failure));
        throw error;
      }
    },
  });
}

/** The manual journal entries of the month. */
export function useManualJournals(p: LedgerPeriod, failure: string) {
  return useLedgerTab(ledgerKeys.tab("nc", p.companyId, p.periodFrom, p.periodTo, p.refresh), true, () => api.gl.listManualJournals(p.companyId, p.periodFrom, p.periodTo), failure);
}

/** The balance sheet's summary up to the month. */
export function useBilant(p: LedgerPeriod, failure: string) {
  return useLedgerTab(ledgerKeys.tab("bilant", p.companyId, p.periodFrom, p.periodTo, p.refresh), true, () => api.gl.bilant(p.companyId, p.periodFrom, p.periodTo), failure);
}
